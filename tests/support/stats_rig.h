// A processing window on the test console, and log lines laid out by column.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "stats/stats.h"
#include "support/window_machine.h"

namespace test_support {

struct StatsRig : WindowMachine {
  explicit StatsRig(bool mono = false, const Setup& setup = {}) : WindowMachine(setup) {
    if (mono) {
      w.display_kind = kDisplayMono;
      s.colours.processing = 7;
    }
    s.processing_window = win_open_at(w, 0, 0, 24, 79, s.colours.processing);
  }

  // `len` characters of the window's row `row` from column `col` (held
  // counter cells written first, as for any look at the screen).
  std::string text(int row, int col, int len) {
    con.flush_held_writes();
    return test_support::text(con.video, row + 1, col + 1, len);
  }
  int attr(int row, int col) {
    con.flush_held_writes();
    return test_support::attr(con.video, row + 1, col + 1);
  }

  Stats s{w};
};

// The line the handlers see: every piece laid at its column, blanks between
// pieces, then the punctuation blanked as the classifier does it.
inline LogLine log_line(std::initializer_list<std::pair<int, const char*>> pieces) {
  LogLine line;
  int end = 0;
  for (const auto& [col, piece] : pieces) {
    const int n = static_cast<int>(std::strlen(piece));
    std::memcpy(line.text + col, piece, static_cast<std::size_t>(n));
    if (col + n > end) end = col + n;
  }
  for (int i = 0; i < end; ++i) {
    char& c = line.text[i];
    if (c == '\0' || std::strchr("%(),/:;", c)) c = ' ';
  }
  return line;
}

// A whole log line written as it stands in the log, sanitised.
inline LogLine log_line(const char* line) { return log_line({{0, line}}); }

}  // namespace test_support
