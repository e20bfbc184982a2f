// The back end for batch runs and tests: no terminal is touched, keys come
// from a key script, and once it is used up every key read gets Esc.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace console {

// Parses a key script: tokens separated by blanks, each one of Esc, Enter,
// F1..F10, Home, End, PgUp, PgDn, Up, Down, Left, Right, a single printable
// character, or a hexadecimal KeyCode such as 0x144 (0x100 + scan code for an
// extended key). Returns the KeyCodes, or nothing with `error` naming the bad token.
std::optional<std::vector<std::int16_t>> parse_key_script(const std::string& script, std::string* error);

// Renders the 25 screen rows as UTF-8 (each exactly 80 glyphs) followed by a
// line holding only "----", as the screen trace shows them.
std::string render_screen_text(const VideoState& video);
// The same into `out`, whose room is kept for the next screen.
void render_screen_text(const VideoState& video, std::string& out);

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(std::vector<std::int16_t> keys = {});
  ~HeadlessBackend() override;

  // Appends the screen before every key read to this file (nullptr: no trace).
  bool open_trace(const std::string& path);
  // Told the system error number once when a trace write fails; tracing
  // stops there and the run goes on.
  void on_trace_failure(std::function<void(int error)> handler) { on_trace_failure_ = std::move(handler); }
  // Tests may let the clock be drawn; batch runs never draw it.
  void set_shows_clock(bool on) { shows_clock_ = on; }
  void set_start_mode(std::uint8_t mode) { start_mode_ = mode; }

  void pump(Console& con) override;
  void wait(Console& con) override { pump(con); }
  void present(const VideoState&, bool) override {}
  void before_key_read(const VideoState& video) override;
  bool observes_key_reads() const override { return trace_ != nullptr; }
  std::uint8_t start_mode() const override { return start_mode_; }
  bool shows_clock() const override { return shows_clock_; }
  void beep() override { ++beeps_; }

  int beeps() const { return beeps_; }
  std::size_t keys_left() const { return keys_.size() - next_; }
  // Key reads so far (each extended key counts once).
  int key_reads() const { return key_reads_; }

 private:
  std::vector<std::int16_t> keys_;
  std::size_t next_ = 0;
  std::FILE* trace_ = nullptr;
  std::string trace_text_;  // the screen being written, its room kept
  std::function<void(int)> on_trace_failure_;
  bool shows_clock_ = false;
  std::uint8_t start_mode_ = 3;
  int beeps_ = 0;
  int key_reads_ = 0;
};

}  // namespace console
