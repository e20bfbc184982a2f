#include "winlib/print_screen.h"

#include <cstdint>
#include <cstdio>

#include "console/console.h"

namespace {

constexpr int kFirstRow = 0;
constexpr int kLastRow = 23;   // row 24 holds the clock
constexpr int kFirstCol = 2;
constexpr int kLastCol = 75;
constexpr int kLineLength = kLastCol - kFirstCol + 1;  // 74 cells
constexpr unsigned kLowestShown = 0x14;  // below it a cell prints as a blank
constexpr unsigned kFrameFrom = 0x7F;    // a row starting at or above it is skipped

// Shows a notice for two seconds and takes it away again.
void show_notice(WinLib& w, const char* text) {
  const std::int16_t attr = w.display_kind == kDisplayMono ? std::int16_t{7} : std::int16_t{0x70};
  const WindowHandle notice = msg_notice(w, text, attr);
  delay_seconds(w, 2);
  win_close(w, notice, attr);
}

// Reads one screen row into `line` (NUL-terminated) with its trailing blanks
// cut; position 0 always stays, so a blank row is one blank.
void read_row(WinLib& w, int row, char (&line)[kLineLength + 1]) {
  for (int col = kFirstCol; col <= kLastCol; ++col) {
    const auto ch = static_cast<unsigned char>(
        vid_char_at(w, static_cast<std::int16_t>(row), static_cast<std::int16_t>(col)));
    line[col - kFirstCol] = static_cast<char>(ch < kLowestShown ? ' ' : ch);
  }
  int end = kLineLength;
  while (end > 1 && line[end - 1] == ' ') --end;
  line[end] = '\0';
}

// The cells are read with vid_char_at, which puts held writes in place first.
bool copy_rows(WinLib& w, std::FILE* stream) {
  char line[kLineLength + 1];
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    read_row(w, row, line);
    // A window frame passing through column 2 leaves the row out.
    if (static_cast<unsigned char>(line[0]) >= kFrameFrom) continue;
    if (!console::dos_printf(stream, "%s\n", line)) return false;
  }
  return true;
}

}  // namespace

std::string screen_copy_text(WinLib& w) {
  std::string text;
  text.reserve((kLastRow - kFirstRow + 2) * (kLineLength + 1));
  char line[kLineLength + 1];
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    read_row(w, row, line);
    if (static_cast<unsigned char>(line[0]) >= kFrameFrom) continue;
    text += line;
    text += '\n';
  }
  text += '\n';
  return text;
}

bool print_screen(WinLib& w, std::FILE* stream, PrintTarget target) {
  const bool printer = target == PrintTarget::Printer;
  // The notice is gone before the screen is read, so it is not copied.
  if (printer) show_notice(w, " Printing Screen ");
  if (!copy_rows(w, stream)) return false;
  if (!console::dos_write(stream, printer ? "\f" : "\n")) return false;
  // Flushed before " Screen Printed " so that a failed copy is not announced.
  if (std::fflush(stream) != 0) return false;
  if (printer) show_notice(w, " Screen Printed ");
  return true;
}
