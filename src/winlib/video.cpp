// Screen cells and the BIOS video services, on the console's video state.
#include <string.h>  // strnlen

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "winlib/winlib.h"

namespace {

bool on_screen(const WinLib& w, int row, int col) { return row >= 0 && row < w.rows && col >= 0 && col < w.cols; }

std::size_t cell_offset(int row, int col) { return static_cast<std::size_t>((row * console::kCols + col) * 2); }

// Held writes on the rows that `n` cells from (row, col) reach go in first.
void guard_cells(WinLib& w, int row, int col, std::size_t n) {
  if (n == 0) return;
  const int last = static_cast<int>((static_cast<std::size_t>(row * console::kCols + col) + n - 1) / console::kCols);
  w.con.before_writing_rows(console::Console::row_bits(row, last));
}

#if defined(__SSE2__)
// Eight characters, each paired with the attribute, into eight cells.
void put_eight(std::uint8_t* cells, const char* text, __m128i attrs) {
  const __m128i chars = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), _mm_unpacklo_epi8(chars, attrs));
}

void put_sixteen(std::uint8_t* cells, const char* text, __m128i attrs) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), _mm_unpacklo_epi8(chars, attrs));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 16), _mm_unpackhi_epi8(chars, attrs));
}
#endif

// `n` characters and their attribute into consecutive cells. The processing
// screen writes a few short texts for every log line (a 44-blank clear among
// them), so where the processor has it they go sixteen or eight at a time; a
// last group that would run past the text is laid over the end of the one
// before instead.
void put_cells(std::uint8_t* cells, const char* text, std::size_t n, std::uint8_t attr) {
#if defined(__SSE2__)
  if (n >= 8) {
    const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) put_sixteen(cells + 2 * i, text + i, attrs);
    if (i + 8 <= n) {
      put_eight(cells + 2 * i, text + i, attrs);
      i += 8;
    }
    if (i < n) put_eight(cells + 2 * (n - 8), text + n - 8, attrs);
    return;
  }
#endif
  for (std::size_t i = 0; i < n; ++i) {
    cells[2 * i] = static_cast<std::uint8_t>(text[i]);
    cells[2 * i + 1] = attr;
  }
}

}  // namespace

void vid_init(WinLib& w) {
  w.rows = console::kRows;
  w.cols = console::kCols;
  w.frame_left_limit = 1;
  w.frame_right_limit = 1;
  // Only chooses the adapter segment on the PC; the cells live in the console either way.
  w.mono_segment = std::getenv("MONO") != nullptr;
}

std::int16_t vid_get_page(WinLib& w) { return w.con.video.page; }

std::int16_t vid_get_mode(WinLib& w) { return w.con.video.mode; }

void vid_set_mode(WinLib& w, std::int16_t mode) {
  w.con.flush_held_writes();  // the mode set blanks every cell
  w.con.video.set_mode(static_cast<std::uint8_t>(mode));
  // A BIOS mode set also homes the cursor and selects page 0.
  w.con.video.page = 0;
  w.con.video.cursor_row = 0;
  w.con.video.cursor_col = 0;
}

// One cursor is kept: the page argument names the only page there is.
void vid_get_cursor(WinLib& w, std::int16_t& row, std::int16_t& col, std::int16_t /*page*/) {
  row = w.con.video.cursor_row;
  col = w.con.video.cursor_col;
}

void vid_set_cursor(WinLib& w, std::int16_t row, std::int16_t col, std::int16_t /*page*/) {
  w.con.video.cursor_row = static_cast<std::uint8_t>(row);
  w.con.video.cursor_col = static_cast<std::uint8_t>(col);
}

void vid_get_cursor_shape(WinLib& w, std::int16_t& start, std::int16_t& end, std::int16_t /*page*/) {
  start = w.con.video.cursor_start;
  end = w.con.video.cursor_end;
}

void vid_set_cursor_shape(WinLib& w, std::int16_t start, std::int16_t end) {
  // Scan lines 1..0 alone do not hide the cursor everywhere; parking it
  // below the last row does.
  if (start == 1 && end == 0) vid_set_cursor(w, 26, 0, vid_get_page(w));
  w.con.video.cursor_start = static_cast<std::uint8_t>(start);
  w.con.video.cursor_end = static_cast<std::uint8_t>(end);
}

void vid_clear_screen(WinLib& w) {
  w.con.flush_held_writes();
  w.con.video.memory.fill(0);
}

std::int16_t vid_char_at(WinLib& w, std::int16_t row, std::int16_t col) {
  w.con.flush_held_writes();
  if (!on_screen(w, row, col)) return 0;
  return static_cast<std::int8_t>(w.con.video.ch(row, col));
}

std::int16_t vid_attr_at(WinLib& w, std::int16_t row, std::int16_t col) {
  w.con.flush_held_writes();
  if (!on_screen(w, row, col)) return 0;
  return static_cast<std::int8_t>(w.con.video.attr(row, col));
}

std::int16_t vid_put_string(WinLib& w, const char* text, std::int16_t attr, std::int16_t row, std::int16_t col) {
  if (!on_screen(w, row, col)) return 0;
  if (text == nullptr) return 1;
  const std::size_t at = cell_offset(row, col);
  const std::size_t room = (console::kVideoBytes - at) / 2;  // cells up to the last one
  const std::size_t n = ::strnlen(text, room);
  guard_cells(w, row, col, n);
  put_cells(w.con.video.memory.data() + at, text, n, static_cast<std::uint8_t>(attr));
  return 1;
}

std::int16_t vid_put_string(WinLib& w, std::string_view text, std::int16_t attr, std::int16_t row,
                            std::int16_t col) {
  if (!on_screen(w, row, col) || row >= console::kRows || col >= console::kCols) return 0;
  const std::size_t at = cell_offset(row, col);
  const std::size_t room = (console::kVideoBytes - at) / 2;  // cells up to the last one
  const std::size_t n = std::min(text.size(), room);
  guard_cells(w, row, col, n);
  put_cells(w.con.video.memory.data() + at, text.data(), n, static_cast<std::uint8_t>(attr));
  return 1;
}

void vid_fill(WinLib& w, std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right,
              std::uint8_t ch, std::uint8_t attr) {
  const int r0 = top < 0 ? 0 : top;
  const int r1 = bottom >= w.rows ? w.rows - 1 : bottom;
  const int c0 = left < 0 ? 0 : left;
  const int c1 = right >= w.cols ? w.cols - 1 : right;
  if (r0 <= r1 && c0 <= c1) w.con.before_writing_rows(console::Console::row_bits(r0, r1));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      w.con.video.ch(r, c) = ch;
      w.con.video.attr(r, c) = attr;
    }
}

void screen_startup(WinLib& w) {
  vid_init(w);
  std::memcpy(w.startup.screen.data(), w.con.video.memory.data(), console::kVideoBytes);
  w.startup.page = vid_get_page(w);
  vid_get_cursor(w, w.startup.cursor_row, w.startup.cursor_col, w.startup.page);
  vid_get_cursor_shape(w, w.startup.cursor_start, w.startup.cursor_end, w.startup.page);
  vid_clear_screen(w);
  vid_set_cursor_shape(w, 1, 0);
  w.startup.mode = vid_get_mode(w);
}

void screen_shutdown(WinLib& w, bool no_restore) {
  w.con.flush_held_writes();  // nothing held may land on the restored screen
  vid_set_mode(w, w.startup.mode);
  if (!no_restore) {
    std::memcpy(w.con.video.memory.data(), w.startup.screen.data(), console::kVideoBytes);
    vid_set_cursor(w, w.startup.cursor_row, w.startup.cursor_col, w.startup.page);
  }
  vid_set_cursor_shape(w, w.startup.cursor_start, w.startup.cursor_end);
  w.con.present(true);
}
