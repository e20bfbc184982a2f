// The window library over the test console.
#pragma once

#include <string>

#include "support/machine.h"
#include "winlib/winlib.h"

namespace test_support {

struct WindowMachine : Machine {
  explicit WindowMachine(const Setup& setup = {}) : Machine(setup) { vid_init(w); }

  // Characters of one row from column `from` to `to` inclusive.
  std::string row(int r, int from = 0, int to = console::kCols - 1) const {
    return text(con.video, r, from, to - from + 1);
  }
  std::uint8_t attr(int r, int c) const { return test_support::attr(con.video, r, c); }

  // Every cell gets a character and attribute of its own, so that any cell
  // put back from the wrong place shows.
  void pattern() {
    for (int r = 0; r < console::kRows; ++r)
      for (int c = 0; c < console::kCols; ++c) {
        con.video.ch(r, c) = static_cast<std::uint8_t>('A' + (r * 7 + c) % 26);
        con.video.attr(r, c) = static_cast<std::uint8_t>(1 + (r + c) % 15);
      }
  }

  WinLib w{con};
};

// No key arrives unless the test types it.
struct QuietWindowMachine : WindowMachine {
  explicit QuietWindowMachine(std::int64_t time = 0) : WindowMachine(Setup{.quiet = true, .time = time}) {}
};

}  // namespace test_support
