// Text in windows: positioned strings and the laid-out (wrapped) text of a
// window's interior, kept in the images of its stack slot.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "winlib/window_layout.h"
#include "winlib/winlib.h"

namespace {

constexpr int kLastRow = console::kRows - 1;
constexpr int kLastCol = console::kCols - 1;

bool is_line_break(char c) { return c == '\r' || c == '\n'; }

// `bytes` (an even count) of cells of one character and attribute, stored
// from one pattern held in a register, sixteen bytes at a time where the
// processor allows: the status clear before every log line is such a fill,
// and stores of a register wait on no load.
void fill_cell_bytes(std::uint8_t* to, std::uint8_t ch, std::uint8_t attr, std::size_t bytes) {
#if defined(__SSE2__)
  if (bytes >= 16) {
    // x86 is little-endian: the character is the low byte of each pair.
    const __m128i pattern = _mm_set1_epi16(static_cast<short>(ch | attr << 8));
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), pattern);
    // The last group may overlap the one before: an even offset keeps the pairs.
    if (i < bytes) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + bytes - 16), pattern);
    return;
  }
#endif
  for (std::size_t i = 0; i + 1 < bytes; i += 2) {
    to[i] = ch;
    to[i + 1] = attr;
  }
}

// A text without line breaks that ends on the line where it starts: the
// word wrap would lay it character by character, and so does this.
bool lay_one_line(Layout& l, const char* text, int start) {
  const std::size_t length = std::strcspn(text, "\r\n");
  if (text[length] != '\0' || start % l.width + static_cast<int>(length) > l.width ||
      start + static_cast<int>(length) > l.limit)
    return false;
  for (std::size_t i = 0; i < length; ++i) l.put(start + static_cast<int>(i), static_cast<std::uint8_t>(text[i]));
  l.end_mark(start + static_cast<int>(length));
  return true;
}

}  // namespace

void Layout::put(int p, std::uint8_t ch) {
  if (p < 0 || p >= kImageCells) return;
  chars[p] = ch;
  attrs[p] = attr;
  if (p > last_placed) last_placed = p;
}

void Layout::end_mark(int p) {
  if (p >= 0 && p < kImageCells) chars[p] = 0;
}

void Layout::blank(int p) {
  if (p < 0 || p >= kImageCells) return;
  chars[p] = 0x20;
  attrs[p] = attr;
}

namespace {

// A line break fills the rest of the interior line; at a line start it does nothing.
int next_line_start(Layout& l, int p) {
  if (p % l.width == 0) return p;
  const int next = (p / l.width + 1) * l.width;
  for (; p < next; ++p) l.blank(p);
  return p;
}

}  // namespace

void layout_plain(Layout& l, const char* text) {
  for (int p = 0; text[p] != '\0' && p < l.limit; ++p) l.put(p, static_cast<std::uint8_t>(text[p]));
}

void layout_lines(Layout& l, const char* text, int start) {
  int p = start;
  for (; *text != '\0' && p < l.limit; ++text) {
    if (is_line_break(*text)) {
      p = next_line_start(l, p);
      continue;
    }
    l.put(p++, static_cast<std::uint8_t>(*text));
    l.end_mark(p);
  }
}

void layout_wrap(Layout& l, const char* text, int start) {
  const int w = l.width;
  int p = start;
  bool continuing = false;
  int i = 0;
  while (p <= l.limit && text[i] != '\0') {
    if (p != 0 && p % w == 0 && continuing) {
      continuing = false;
      if (text[i] == ' ') {  // a blank on a line end is dropped
        ++i;
        continue;
      }
      // A word runs across the line end: find the blank before it.
      int j = i;
      while (j > 0 && text[j] != ' ') --j;
      if (text[j] != ' ') {
        // The whole text so far is one word: the walk back has blanked every
        // cell it passed, then the text is laid plainly over them.
        for (int k = i, q = p; k >= 0; --k, --q) l.blank(q);
        layout_plain(l, text);
        return;
      }
      // A word too long for one line is broken here; laying it again on the
      // next line would only erase it there too.
      const int laid = i - (j + 1);
      if (laid < w) {
        for (int k = i, q = p; k >= j; --k, --q) l.blank(q);
        i = j + 1;
        continue;
      }
    }
    const char c = text[i++];
    if (is_line_break(c)) {
      p = next_line_start(l, p);
      continuing = false;
      continue;
    }
    l.put(p++, static_cast<std::uint8_t>(c));
    l.end_mark(p);
    continuing = true;
  }
}

std::int16_t win_print(WinLib& w, WindowHandle h, const char* text, std::int16_t attr, std::int16_t row,
                       std::int16_t col) {
  if (h < 0 || h >= kHandles || (w.open_mask >> h & 1u) == 0) return 0;
  return win_print_at(w, w.descriptors[static_cast<std::size_t>(h)], text, attr, row, col);
}

std::int16_t win_print(WinLib& w, WindowHandle h, std::string_view text, std::int16_t attr, std::int16_t row,
                       std::int16_t col) {
  if (h < 0 || h >= kHandles || (w.open_mask >> h & 1u) == 0) return 0;
  const WindowDescriptor& d = w.descriptors[static_cast<std::size_t>(h)];
  vid_put_string(w, text, attr, static_cast<std::int16_t>(d.top + row + 1), static_cast<std::int16_t>(d.left + col + 1));
  return 1;
}

std::int16_t win_fill_cells(WinLib& w, WindowHandle h, std::uint8_t ch, std::uint8_t attr, std::size_t n,
                            std::int16_t row, std::int16_t col) {
  if (h < 0 || h >= kHandles || (w.open_mask >> h & 1u) == 0) return 0;
  const WindowDescriptor& d = w.descriptors[static_cast<std::size_t>(h)];
  const int r = d.top + row + 1, c = d.left + col + 1;
  if (r < 0 || r >= w.rows || c < 0 || c >= w.cols || r >= console::kRows || c >= console::kCols) return 1;
  const auto at = static_cast<std::size_t>((r * console::kCols + c) * 2);
  const std::size_t bytes = std::min(2 * n, console::kVideoBytes - at);
  if (bytes != 0)
    w.con.before_writing_rows(console::Console::row_bits(r, static_cast<int>((at + bytes - 1) / 2 / console::kCols)));
  fill_cell_bytes(w.con.video.memory.data() + at, ch, attr, bytes);
  return 1;
}

std::int16_t win_print_at(WinLib& w, const WindowDescriptor& d, const char* text, std::int16_t attr,
                          std::int16_t row, std::int16_t col) {
  vid_put_string(w, text, attr, static_cast<std::int16_t>(d.top + row + 1), static_cast<std::int16_t>(d.left + col + 1));
  return 1;
}

std::int16_t win_text(WinLib& w, WindowHandle h, int flags, std::int16_t attr, std::int16_t row, std::int16_t col,
                      const char* text) {
  const int abs_row = std::abs(int{row});
  const int abs_col = std::abs(int{col});
  if (h < 0) return 0;

  WindowSlot* slot = nullptr;
  for (int i = 0; i < w.depth && slot == nullptr; ++i)
    if (w.slots[static_cast<std::size_t>(i)].handle == h) slot = &w.slots[static_cast<std::size_t>(i)];
  if (slot == nullptr && w.opening_slot >= 0 && w.opening_slot < kSlots &&
      w.slots[static_cast<std::size_t>(w.opening_slot)].handle == h)
    slot = &w.slots[static_cast<std::size_t>(w.opening_slot)];
  if (slot == nullptr || slot->chars == nullptr || slot->attrs == nullptr) return 0;

  const int top = slot->top, left = slot->left;
  const int bottom = slot->bottom > kLastRow ? kLastRow : slot->bottom;
  const int right = slot->right > kLastCol ? kLastCol : slot->right;
  if (top > bottom || left > right) return 0;

  Layout l{slot->chars, slot->attrs, static_cast<std::uint8_t>(attr), right - left - 1,
           (bottom - top + 1) * (right - left + 1)};
  // Rows and columns are at most 32768 and the width at most 78: no overflow.
  // Past the end of the layout a start position lays nothing.
  const int start = std::min(abs_row * std::max(l.width, 0) + abs_col, kImageCells);

  // What the image holds is read unless the clear empties it from the first cell.
  if (!(flags & kTextClear) || start > 0) expect_current_image(*slot);
  for (int p = 0; p < start; ++p)
    if (l.chars[p] < 0x20 || l.chars[p] > 0x7E) l.blank(p);
  if (flags & kTextClear) {
    // Of the image only the cells of the window's rectangle are ever read
    // (shown here, or laid again when a window under it closes): a box's
    // few cells are cleared, not the whole screen's.
    const auto cleared = static_cast<std::size_t>(std::min(l.limit, kImageCells));
    std::memset(l.chars, 0, cleared);
    std::memset(l.attrs, l.attr, cleared);
  }
  if (text == nullptr || *text == '\0' || (top == bottom && left == right)) return 1;
  // A window without interior columns shows nothing of its layout.
  if (l.width <= 0) return 1;

  if (flags & kTextWrap) {
    if (!lay_one_line(l, text, start)) layout_wrap(l, text, start);
  } else if (flags & kTextLines) {
    layout_lines(l, text, start);
  } else if (flags & kTextPlain) {
    layout_plain(l, text);
  }

  // The interior shows the layout up to its first zero character (and its
  // attributes up to their first zero), zeros after that: the layout's
  // cells in turn, row by row over the interior, and nothing beyond it.
  const int interior = std::max(bottom - top - 1, 0) * l.width;
  const auto* chars_end = static_cast<const std::uint8_t*>(std::memchr(l.chars, 0, static_cast<std::size_t>(interior)));
  const auto* attrs_end = static_cast<const std::uint8_t*>(std::memchr(l.attrs, 0, static_cast<std::size_t>(interior)));
  const int chars_shown = chars_end ? static_cast<int>(chars_end - l.chars) : interior;
  const int attrs_shown = attrs_end ? static_cast<int>(attrs_end - l.attrs) : interior;
  if (top + 1 <= bottom - 1) w.con.before_writing_rows(console::Console::row_bits(top + 1, bottom - 1));
  int k = 0;
  for (int r = top + 1; r <= bottom - 1; ++r)
    for (int c = left + 1; c <= right - 1; ++c, ++k) {
      w.con.video.ch(r, c) = k < chars_shown ? l.chars[k] : 0;
      w.con.video.attr(r, c) = k < attrs_shown ? l.attrs[k] : 0;
    }
  return 1;
}
