// A processing window on the headless console, and log lines laid out by column.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "console/console.h"
#include "console/headless.h"
#include "stats/stats.h"
#include "winlib/winlib.h"

namespace stats_test {

struct Rig {
  console::HeadlessBackend be;
  console::FakeClock clk{0};
  console::RecordingSpeaker sp;
  console::FilePrinter pr{"/dev/null"};
  console::Console con{be, clk, sp, pr};
  WinLib w{con};
  Stats s{w};

  explicit Rig(bool mono = false) {
    vid_init(w);
    if (mono) {
      w.display_kind = kDisplayMono;
      s.colours.processing = 7;
    }
    s.processing_window = win_open_at(w, 0, 0, 24, 79, s.colours.processing);
  }

  // `len` characters of the window's row `row` from column `col`.
  std::string text(int row, int col, int len) {
    std::string out;
    for (int i = 0; i < len; ++i) out += static_cast<char>(w.con.video.ch(row + 1, col + 1 + i));
    return out;
  }
  int attr(int row, int col) { return w.con.video.attr(row + 1, col + 1); }
};

// The line the handlers see: every piece laid at its column, blanks between
// pieces, then the punctuation blanked as the classifier does it.
inline LogLine log_line(std::initializer_list<std::pair<int, const char*>> pieces) {
  LogLine line;
  int end = 0;
  for (const auto& [col, text] : pieces) {
    const int n = static_cast<int>(std::strlen(text));
    std::memcpy(line.text + col, text, static_cast<std::size_t>(n));
    if (col + n > end) end = col + n;
  }
  for (int i = 0; i < end; ++i) {
    char& c = line.text[i];
    if (c == '\0' || std::strchr("%(),/:;", c)) c = ' ';
  }
  return line;
}

// A whole log line written as it stands in the log, sanitised.
inline LogLine log_line(const char* text) { return log_line({{0, text}}); }

}  // namespace stats_test
