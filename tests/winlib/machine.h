// A console on test back ends with a window library over it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "winlib/winlib.h"

namespace winlib_test {

// Keys arrive only when a test puts them into the keyboard buffer; the
// screen is kept as it was before every key read.
class QuietBackend final : public console::Backend {
 public:
  void pump(console::Console&) override {}
  void wait(console::Console&) override {}
  void present(const console::VideoState&, bool force) override { presents_forced += force ? 1 : 0; }
  void before_key_read(const console::VideoState& video) override { screens.push_back(video.memory); }
  bool shows_clock() const override { return clock_shown; }
  void beep() override { ++beeps; }

  bool clock_shown = false;
  int presents_forced = 0;
  int beeps = 0;
  std::vector<std::array<std::uint8_t, console::kVideoBytes>> screens;
};

struct Machine {
  explicit Machine(std::int64_t time = 0) : clk(time) { vid_init(w); }

  QuietBackend be;
  console::FakeClock clk;
  console::RecordingSpeaker sp;
  console::FilePrinter pr{"/dev/null"};
  console::Console con{be, clk, sp, pr};
  WinLib w{con};

  void type(std::initializer_list<std::uint8_t> bytes) { con.keyboard.insert(con.keyboard.end(), bytes); }

  // Characters of one row from column `from` to `to` inclusive.
  std::string row(int r, int from = 0, int to = console::kCols - 1) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(con.video.ch(r, c));
    return s;
  }
  std::uint8_t attr(int r, int c) { return con.video.attr(r, c); }

  // Every cell gets a character and attribute of its own, so that any cell
  // put back from the wrong place shows.
  void pattern() {
    for (int r = 0; r < console::kRows; ++r)
      for (int c = 0; c < console::kCols; ++c) {
        con.video.ch(r, c) = static_cast<std::uint8_t>('A' + (r * 7 + c) % 26);
        con.video.attr(r, c) = static_cast<std::uint8_t>(1 + (r + c) % 15);
      }
  }
};

}  // namespace winlib_test
