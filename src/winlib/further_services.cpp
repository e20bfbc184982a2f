// The window library's further services, which TALLEX itself does not call:
// the display page, the border colour, cursor moves, a character at the
// cursor, the word under a cell, an overlay writer, a writer into a caller's
// cell buffer, and a line writer. They complete the set beside the per-line
// paths of video.cpp and window_text.cpp without weighing on them.
#include "winlib/further_services.h"

#include <string.h>  // strnlen

#include <algorithm>
#include <cstring>

namespace {

bool on_screen(const WinLib& w, int row, int col) { return row >= 0 && row < w.rows && col >= 0 && col < w.cols; }

std::size_t cell_offset(int row, int col) { return static_cast<std::size_t>((row * console::kCols + col) * 2); }

}  // namespace

void vid_set_page(WinLib& w, std::int16_t page) { w.con.video.page = static_cast<std::uint8_t>(page); }

void vid_set_border(WinLib& w, std::int16_t colour) { w.con.video.border = static_cast<std::uint8_t>(colour); }

void vid_cursor_home(WinLib& w) { vid_set_cursor(w, 0, 0, vid_get_page(w)); }

void vid_cursor_up(WinLib& w) {
  if (w.con.video.cursor_row > 0) --w.con.video.cursor_row;
}

void vid_cursor_down(WinLib& w) {
  if (w.con.video.cursor_row < w.rows - 1) ++w.con.video.cursor_row;
}

void vid_cursor_left(WinLib& w) {
  if (w.con.video.cursor_col > 0) --w.con.video.cursor_col;
}

void vid_cursor_right(WinLib& w) {
  if (w.con.video.cursor_col < w.cols - 1) ++w.con.video.cursor_col;
}

void vid_write_char(WinLib& w, std::uint8_t ch, std::uint8_t attr) {
  w.con.flush_held_writes();  // rare: no need to tell which row it lands on
  auto& v = w.con.video;
  if (on_screen(w, v.cursor_row, v.cursor_col)) {
    v.ch(v.cursor_row, v.cursor_col) = ch;
    v.attr(v.cursor_row, v.cursor_col) = attr;
  }
  int row = v.cursor_row;
  int col = v.cursor_col + 1;
  if (col >= w.cols) {
    col = 0;
    ++row;
  }
  if (row >= w.rows) row = 0, col = 0;
  v.cursor_row = static_cast<std::uint8_t>(row);
  v.cursor_col = static_cast<std::uint8_t>(col);
}

const char* vid_word_at(WinLib& w, std::int16_t row, std::int16_t col, std::int16_t top, std::int16_t bottom,
                        std::int16_t left, std::int16_t right) {
  w.con.flush_held_writes();
  char* out = w.word_buffer.data();
  out[0] = '\0';
  auto in_word = [&](int c) {
    const std::uint8_t ch = w.con.video.ch(row, c);
    return ch >= 0x21 && ch <= 0x7A;
  };
  if (row < top || row > bottom || col < left || col > right || !on_screen(w, row, col)) return out;
  if (!in_word(col)) return out;
  const int lo_limit = left < 0 ? 0 : left;
  const int hi_limit = right >= w.cols ? w.cols - 1 : right;
  int first = col, last = col;
  while (first > lo_limit && in_word(first - 1)) --first;
  while (last < hi_limit && in_word(last + 1)) ++last;
  int n = 0;
  for (int c = first; c <= last; ++c) out[n++] = static_cast<char>(w.con.video.ch(row, c));
  out[n] = '\0';
  return out;
}

std::int16_t vid_overlay_string(WinLib& w, const char* text, std::int16_t attr, std::int16_t row, std::int16_t col) {
  if (!on_screen(w, row, col)) return 0;
  if (text == nullptr) return 1;
  w.con.flush_held_writes();  // it reads the cells it lands on
  auto& mem = w.con.video.memory;
  const auto a = static_cast<std::uint8_t>(attr);
  for (std::size_t at = cell_offset(row, col); *text != '\0' && at < console::kVideoBytes; at += 2, ++text) {
    // An empty cell is character 0, a blank or a full stop, each with attribute 0;
    // anything else already there makes the new character blink.
    const std::uint8_t old_ch = mem[at];
    const bool empty = (old_ch == 0 || old_ch == 0x20 || old_ch == 0x2E) && mem[at + 1] == 0;
    mem[at] = static_cast<std::uint8_t>(*text);
    mem[at + 1] = empty ? a : static_cast<std::uint8_t>(a | 0x80);
  }
  return 1;
}

std::int16_t buf_put_string(std::uint8_t* cells, const char* text, std::int16_t attr, std::int16_t row,
                            std::int16_t col) {
  if (row < 0 || row >= console::kRows || col < 0 || col >= console::kCols) return 0;
  if (text == nullptr) return 1;
  const std::size_t at = cell_offset(row, col);
  const std::size_t room = (console::kVideoBytes - at) / 2;  // cells up to the last one
  const std::size_t n = ::strnlen(text, room);
  for (std::size_t i = 0; i < n; ++i) {
    cells[at + 2 * i] = static_cast<std::uint8_t>(text[i]);
    cells[at + 2 * i + 1] = static_cast<std::uint8_t>(attr);
  }
  return 1;
}

void win_write_lines(WinLib& w, char* text, std::int16_t attr, std::int16_t top, std::int16_t bottom,
                     std::int16_t left, std::int16_t right) {
  if (text == nullptr) return;
  const int room = right - left - 1;
  char piece[console::kCols + 1];
  int row = top + 1;
  char* p = text;
  while (*p != '\0' && row < bottom) {
    while (*p == '\t' || *p == '\n' || *p == '\r') *p++ = '\0';
    if (*p == '\0') break;
    char* begin = p;
    while (*p != '\0' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
    if (*p != '\0') *p++ = '\0';
    const std::size_t length = std::strlen(begin);
    const std::size_t keep = room <= 0 ? 0 : std::min<std::size_t>({length, static_cast<std::size_t>(room), console::kCols});
    std::memcpy(piece, begin, keep);
    piece[keep] = '\0';
    vid_put_string(w, piece, attr, static_cast<std::int16_t>(row), static_cast<std::int16_t>(left + 1));
    ++row;
  }
}
