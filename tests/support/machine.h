// The console every test runs on: keys from a script (or only those the test
// types), a clock that stands still, the speaker's port writes, a printer
// file, and a copy of the screen at every key read.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"

namespace test_support {

using Cells = std::array<std::uint8_t, console::kVideoBytes>;

// The KeyCodes of a key script; a bad script fails the test.
inline std::vector<std::int16_t> keys_of(const std::string& script) {
  std::string error;
  auto keys = console::parse_key_script(script, &error);
  EXPECT_TRUE(keys.has_value()) << "bad key script \"" << script << "\": " << error;
  return keys.value_or(std::vector<std::int16_t>{});
}

// `len` characters from (row, col), running on into the next rows.
inline std::string text(const Cells& cells, int row, int col, int len) {
  std::string out;
  for (int i = 0; i < len && row * console::kCols + col + i < console::kCells; ++i)
    out.push_back(static_cast<char>(cells[static_cast<std::size_t>((row * console::kCols + col + i) * 2)]));
  return out;
}
inline std::string text(const console::VideoState& v, int row, int col, int len) {
  return text(v.memory, row, col, len);
}
inline std::uint8_t attr(const Cells& cells, int row, int col) {
  return cells[static_cast<std::size_t>((row * console::kCols + col) * 2 + 1)];
}
inline std::uint8_t attr(const console::VideoState& v, int row, int col) { return attr(v.memory, row, col); }

// Whether some screen row holds `wanted`.
inline bool shows(const Cells& cells, const std::string& wanted) {
  for (int row = 0; row < console::kRows; ++row)
    if (text(cells, row, 0, console::kCols).find(wanted) != std::string::npos) return true;
  return false;
}
inline bool shows(const console::VideoState& v, const std::string& wanted) { return shows(v.memory, wanted); }

// Time stands still until set, advanced or waited on (a wait moves on one
// second); broken down as UTC so that results do not depend on TZ. With
// `watched` set, the screen is copied at every wait (delays show notices).
class TestClock final : public console::Clock {
 public:
  explicit TestClock(std::int64_t start) : t(start) {}
  std::int64_t now() override { return t; }
  std::tm local(std::int64_t when) override {
    const std::time_t tt = static_cast<std::time_t>(when);
    std::tm out{};
    gmtime_r(&tt, &out);
    return out;
  }
  void wait_next_second() override {
    if (watched) seen.push_back(watched->memory);
    ++t;
  }
  void set(std::int64_t when) { t = when; }
  void advance(std::int64_t seconds) { t += seconds; }

  std::int64_t t;
  const console::VideoState* watched = nullptr;
  std::vector<Cells> seen;
};

// Keys are typed ahead one at a time, Esc forever after the script, as in
// batch runs. The screen is copied before every key is taken.
class TestBackend final : public console::Backend {
 public:
  explicit TestBackend(std::vector<std::int16_t> keys, std::uint8_t start_mode = 3)
      : mode(start_mode), keys_(std::move(keys)) {}

  void pump(console::Console& con) override {
    if (quiet || !con.keyboard.empty()) return;
    if (++pumps < hold) return;
    con.type_key(next_ < keys_.size() ? keys_[next_++] : std::int16_t{0x1B});
  }
  void wait(console::Console& con) override {
    if (on_wait)
      on_wait(con);
    else
      pump(con);
  }
  void present(const console::VideoState&, bool force) override { presents_forced += force ? 1 : 0; }
  void before_key_read(const console::VideoState& video) override {
    screens.push_back(video);
    if (on_key_read) on_key_read(static_cast<int>(screens.size()));
  }
  std::uint8_t start_mode() const override { return mode; }
  bool shows_clock() const override { return clock_shown; }
  bool observes_key_reads() const override { return observes; }
  void beep() override { ++beeps; }

  int key_reads() const { return static_cast<int>(screens.size()); }

  bool quiet = false;  // no key arrives unless the test types it
  int hold = 0;        // the first key arrives only at this keyboard-ready test
  std::uint8_t mode;  // the console takes it when it is made
  bool clock_shown = false;
  // False: as a batch run without a trace, nothing looks at the screen at a
  // key read (the screens kept then are not the screen's).
  bool observes = true;
  int pumps = 0;
  int beeps = 0;
  int presents_forced = 0;
  std::vector<console::VideoState> screens;     // one per key read, before the key is taken
  std::function<void(int)> on_key_read;          // after the n-th screen (from 1) was kept
  std::function<void(console::Console&)> on_wait;  // instead of typing the next key

 private:
  std::vector<std::int16_t> keys_;
  std::size_t next_ = 0;
};

struct Setup {
  std::string keys = "";  // key script
  bool quiet = false;     // see TestBackend::quiet
  int hold = 0;           // see TestBackend::hold
  std::uint8_t mode = 3;  // the video mode found at start
  std::int64_t time = 0;
  std::string printer = "/dev/null";
};

struct Machine {
  explicit Machine(const Setup& setup = {})
      : be(keys_of(setup.keys), setup.mode), clk(setup.time), pr(setup.printer), con(be, clk, sp, pr) {
    be.quiet = setup.quiet;
    be.hold = setup.hold;
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  void type(std::initializer_list<std::uint8_t> bytes) { con.keyboard.insert(con.keyboard.end(), bytes); }

  TestBackend be;
  TestClock clk;
  console::RecordingSpeaker sp;
  console::FilePrinter pr;
  console::Console con;
};

}  // namespace test_support
