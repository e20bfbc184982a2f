// A whole viewer on a scripted console that keeps a copy of the screen at
// every key read, so that tests can look at a view while it is open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"
#include "viewer/viewer.h"
#include "winlib/winlib.h"

namespace viewer_test {

using Screen = std::array<std::uint8_t, console::kVideoBytes>;

// Keys typed ahead one at a time, Esc forever after the script, as in batch
// runs; the screen is copied before every key is taken.
class SnapshotBackend final : public console::Backend {
 public:
  explicit SnapshotBackend(std::vector<std::int16_t> keys) : keys_(std::move(keys)) {}
  void pump(console::Console& con) override {
    if (!con.keyboard.empty()) return;
    const std::int16_t code = next_ < keys_.size() ? keys_[next_++] : std::int16_t{0x1B};
    con.type_key(code);
  }
  void wait(console::Console& con) override { pump(con); }
  void present(const console::VideoState&, bool) override {}
  void before_key_read(const console::VideoState& video) override { screens.push_back(video.memory); }
  bool shows_clock() const override { return false; }
  void beep() override { ++beeps; }

  std::vector<Screen> screens;  // one per key read, before the key is taken
  int beeps = 0;

 private:
  std::vector<std::int16_t> keys_;
  std::size_t next_ = 0;
};

inline std::vector<std::int16_t> keys_of(const std::string& script) {
  std::string error;
  auto keys = console::parse_key_script(script, &error);
  EXPECT_TRUE(keys.has_value()) << error;
  return keys.value_or(std::vector<std::int16_t>{});
}

inline std::string scratch_path(const std::string& name) {
  const auto dir = std::filesystem::path(TALLEX_BINARY_DIR) / "viewer-test-files";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

struct Rig {
  explicit Rig(const std::string& keys, const std::string& printer_path = scratch_path("printer.prn"))
      : be(keys_of(keys)), pr(printer_path), con(be, clk, sp, pr), w(con), s(w), v(s) {
    vid_init(w);
  }
  void set_mono() {
    w.display_kind = kDisplayMono;
    s.colours = ColourScheme{7, 7, 7, 7, 7};
  }
  void set_window_mode() { s.opts.bar_mode = 0; }

  // Cells of a screen copy (or of the screen now when `screen` is null).
  const std::uint8_t* cells(const Screen* screen) const {
    return screen ? screen->data() : con.video.memory.data();
  }
  std::string text(int row, int col, int n, const Screen* screen = nullptr) const {
    std::string out;
    for (int c = col; c < col + n && c < console::kCols; ++c)
      out.push_back(static_cast<char>(cells(screen)[(row * console::kCols + c) * 2]));
    return out;
  }
  std::uint8_t attr(int row, int col, const Screen* screen = nullptr) const {
    return cells(screen)[(row * console::kCols + col) * 2 + 1];
  }
  // The screen as the key with this number (from 0) was about to be read.
  const Screen* at_key(std::size_t n) const {
    EXPECT_LT(n, be.screens.size());
    return n < be.screens.size() ? &be.screens[n] : nullptr;
  }

  SnapshotBackend be;
  console::FakeClock clk{0};
  console::RecordingSpeaker sp;
  console::FilePrinter pr;
  console::Console con;
  WinLib w;
  Stats s;
  Viewer v;
};

inline void set_text(char* dest, std::size_t size, const char* text) {
  std::snprintf(dest, size, "%s", text);
}
template <std::size_t N>
void set_text(char (&dest)[N], const char* text) {
  set_text(dest, N, text);
}

}  // namespace viewer_test
