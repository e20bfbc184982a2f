// The window stack: framed windows that keep an image of their contents so
// that any of them, not only the top one, can be closed.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "winlib/cell_rows.h"
#include "winlib/winlib.h"

namespace {

constexpr int kLastRow = console::kRows - 1;
constexpr int kLastCol = console::kCols - 1;

// Handles 0 to 15 index the descriptors and number the bits of the 16-bit open_mask, so the range
// is checked before a handle is used for either.
bool valid_handle(WindowHandle h) { return h >= 0 && h < kHandles; }

bool is_open(const WinLib& w, WindowHandle h) { return valid_handle(h) && (w.open_mask >> h & 1u) != 0; }

void report_pool_failure(WinLib& w, const char* format) {
  format_message(w.message, sizeof w.message, format, kImageCells);
  // A nothrow allocation need not set errno, so a zero becomes ENOMEM and the line handed to
  // report_failure still names an error.
  if (errno == 0) errno = ENOMEM;
  // Copied first, because building the string below may itself change errno.
  const int error = errno;
  if (w.report_failure) w.report_failure(std::string(w.message) + ": " + std::strerror(error));
}

// The trailing () zeroes the image, and nothrow turns a failed allocation into the null that
// obtain_pool tests for. With fail_pool_from at 3, slots 0 to 2 get images and slot 3 fails.
std::unique_ptr<std::uint8_t[]> new_image(WinLib& w, int slot) {
  if (w.fail_pool_from >= 0 && slot >= w.fail_pool_from) return nullptr;
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[kImageCells]());
}

// The 20 images, once for the run; a failure leaves the pool to be obtained
// again from slot 0 at the next request.
bool obtain_pool(WinLib& w) {
  if (w.pool_obtained) return true;
  for (int i = 0; i < kSlots; ++i) {
    auto& chars = w.pool[static_cast<std::size_t>(2 * i)];
    auto& attrs = w.pool[static_cast<std::size_t>(2 * i + 1)];
    // Images obtained by an earlier, failed call are kept: if slot 3 failed at its attributes, the
    // next call allocates those and goes on with slot 4.
    if (!chars) chars = new_image(w, i);
    if (!chars) {
      report_pool_failure(w, "Could not malloc (%d) bytes for window");
      return false;
    }
    if (!attrs) attrs = new_image(w, i);
    if (!attrs) {
      report_pool_failure(w, "Could not malloc (%d) bytes for att");
      return false;
    }
    // Slots hold plain pointers while the pool owns the memory, so a pool entry must not be
    // replaced while its slot is in use.
    w.slots[static_cast<std::size_t>(i)].chars = chars.get();
    w.slots[static_cast<std::size_t>(i)].attrs = attrs.get();
  }
  w.pool_obtained = true;
  return true;
}

std::size_t screen_index(int row, int col) { return static_cast<std::size_t>(row * console::kCols + col); }

struct Rect {
  int top, bottom, left, right;
};

// Lays a slot's images over the composition buffers where its rectangle
// meets `area` (which lies on the screen). Image cell k stands at the k-th
// cell of the slot's rectangle, row by row; an image holds 2000 cells, so
// the cells of a larger rectangle after them are not laid.
void compose_slot(WinLib& w, const WindowSlot& s, const Rect& area) {
  const int top = std::max(int{s.top}, area.top), bottom = std::min(int{s.bottom}, area.bottom);
  const int left = std::max(int{s.left}, area.left), right = std::min(int{s.right}, area.right);
  if (top > bottom || left > right) return;
  const int width = s.right - s.left + 1;
  for (int r = top; r <= bottom; ++r) {
    const int k = (r - s.top) * width + (left - s.left);
    if (k >= kImageCells) return;
    const auto n = static_cast<std::size_t>(std::min(right - left + 1, kImageCells - k));
    const std::size_t at = screen_index(r, left);
    expect_current_image(s);
    copy_row(w.comp_chars.data() + at, s.chars + k, n);
    copy_row(w.comp_attrs.data() + at, s.attrs + k, n);
  }
}

// The base is the lowest layer when close_window composes. It is taken while no window is stacked,
// so it holds the screen without any window on it.
void take_base_snapshot(WinLib& w) {
  split_cells(w.con.video.memory.data(), kImageCells, w.base_chars.data(), w.base_attrs.data());
}

// Brings the top window's image up to date with the screen before that window is covered or the
// area is recomposed. Passing store as false leaves the slot's handle and rectangle as they were.
void capture_top(WinLib& w) {
  if (w.depth <= 0) return;
  const WindowSlot& s = w.slots[static_cast<std::size_t>(w.depth - 1)];
  win_capture(w, static_cast<std::int16_t>(w.depth - 1), s.top, s.bottom, s.left, s.right, s.handle, false);
}

Rect normalise(std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right) {
  // Widening to int first keeps std::abs defined even for -32768. Negative edges are mirrored, so
  // -3 becomes 3. Top and left have no upper limit: top 30 with bottom cut to 24 gives an empty
  // rectangle, which open_window refuses and close_window does not paint.
  Rect r{std::abs(int{top}), std::abs(int{bottom}), std::abs(int{left}), std::abs(int{right})};
  if (r.bottom > kLastRow) r.bottom = kLastRow;
  if (r.right > kLastCol) r.right = kLastCol;
  return r;
}

std::int16_t open_window(WinLib& w, WindowHandle h, const Rect& r, std::int16_t attr, const char* title) {
  if (r.top > r.bottom || r.left > r.right) return 0;
  if (w.depth == 0) take_base_snapshot(w);
  if (w.depth >= kMaxStacked) return 0;
  // This has to come before any drawing, or the covered window's image would take in parts of the
  // new one.
  capture_top(w);
  const auto top = static_cast<std::int16_t>(r.top), bottom = static_cast<std::int16_t>(r.bottom);
  const auto left = static_cast<std::int16_t>(r.left), right = static_cast<std::int16_t>(r.right);
  // Records the handle and rectangle in the slot above the top. Its image starts as what lay under
  // the window; capture_top replaces that with the window's own contents at the next open or
  // close.
  win_capture(w, w.depth, top, bottom, left, right, h, true);
  vid_fill(w, top, bottom, left, right, 0x20, static_cast<std::uint8_t>(attr));
  win_draw_frame(w, top, bottom, left, right, attr);
  if (title != nullptr) {
    // The new slot is not stacked yet; win_text finds it through opening_slot.
    w.opening_slot = w.depth;
    win_text(w, h, kTextClear | kTextWrap, attr, 0, 0, title);
    w.opening_slot = -1;
  }
  ++w.depth;
  ++w.stack_changes;
  return 1;
}

std::int16_t close_window(WinLib& w, WindowHandle h, const Rect& r) {
  ++w.stack_changes;
  int found = -1;
  for (int i = 0; i < w.depth; ++i)
    if (w.slots[static_cast<std::size_t>(i)].handle == h) {
      found = i;
      break;
    }
  capture_top(w);
  // Only the closed area is repainted, so only it is composed: the base,
  // then every other window's image in stack order. The rectangle lies on
  // the screen (or is empty) after normalise.
  if (r.top <= r.bottom && r.left <= r.right) {
    const auto n = static_cast<std::size_t>(r.right - r.left + 1);
    for (int row = r.top; row <= r.bottom; ++row) {
      const std::size_t at = screen_index(row, r.left);
      copy_row(w.comp_chars.data() + at, w.base_chars.data() + at, n);
      copy_row(w.comp_attrs.data() + at, w.base_attrs.data() + at, n);
    }
    for (int i = 0; i < w.depth; ++i)
      if (i != found) compose_slot(w, w.slots[static_cast<std::size_t>(i)], r);
    for (int row = r.top; row <= r.bottom; ++row) {
      const std::size_t at = screen_index(row, r.left);
      join_cells(w.comp_chars.data() + at, w.comp_attrs.data() + at, n, w.con.video.memory.data() + 2 * at);
    }
  }
  if (found < 0) return 1;
  for (int i = found; i + 1 < w.depth; ++i) {
    WindowSlot& to = w.slots[static_cast<std::size_t>(i)];
    const WindowSlot& from = w.slots[static_cast<std::size_t>(i + 1)];
    to.handle = from.handle;
    to.top = from.top;
    to.bottom = from.bottom;
    to.left = from.left;
    to.right = from.right;
    to.stale = from.stale;
    mem_copy(to.chars, from.chars, kImageCells);
    mem_copy(to.attrs, from.attrs, kImageCells);
  }
  --w.depth;
  return 1;
}

}  // namespace

// Gives the lowest free handle, or kHandles when none is free; callers must test for that before
// using it as an index.
WindowHandle win_free_handle(WinLib& w) {
  WindowHandle h = 0;
  while (h < kHandles && is_open(w, h)) ++h;
  return h;
}

// With all 16 handles open there is no descriptor to fill: -1, nothing drawn.
WindowHandle win_open_at(WinLib& w, std::int16_t top, std::int16_t left, std::int16_t height, std::int16_t width,
                         std::int16_t attr) {
  const WindowHandle h = win_free_handle(w);
  if (h >= kHandles) return -1;
  // The initialiser is positional and follows the struct's order: height, width, left, top, unlike
  // this function's parameters.
  w.descriptors[static_cast<std::size_t>(h)] = WindowDescriptor{height, width, left, top};
  win_open(w, h, attr);
  return h;
}

// A window that the stack refuses is not marked open, so the handle stays
// free and win_print/win_close on it do nothing; the result is then 0.
std::int16_t win_open(WinLib& w, WindowHandle h, std::int16_t attr) {
  if (!valid_handle(h) || is_open(w, h)) return 0;
  const WindowDescriptor& d = w.descriptors[static_cast<std::size_t>(h)];
  // Edges are inclusive: top 5 with height 3 gives bottom 7.
  const auto bottom = static_cast<std::int16_t>(d.top + d.height - 1);
  const auto right = static_cast<std::int16_t>(d.left + d.width - 1);
  if (!win_stack_op(w, h, d.top, bottom, d.left, right, attr, 1, "")) return 0;
  win_mark_open(w, h);
  return 1;
}

std::int16_t win_close(WinLib& w, WindowHandle h, std::int16_t attr) {
  if (!is_open(w, h)) return 0;
  win_mark_closed(w, h);
  // The area to repaint comes from the descriptor, not the slot, so a descriptor must not change
  // while its window is open.
  const WindowDescriptor& d = w.descriptors[static_cast<std::size_t>(h)];
  const auto bottom = static_cast<std::int16_t>(d.top + d.height - 1);
  const auto right = static_cast<std::int16_t>(d.left + d.width - 1);
  win_stack_op(w, h, d.top, bottom, d.left, right, attr, 0, nullptr);
  return 1;
}

std::int16_t win_set_cursor(WinLib& w, WindowHandle h, std::int16_t row, std::int16_t col) {
  if (!valid_handle(h)) return 0;
  const WindowDescriptor& d = w.descriptors[static_cast<std::size_t>(h)];
  // The added 1 steps over the frame: row 0, column 0 of a window at top 5, left 10 is screen cell
  // 6, 11.
  vid_set_cursor(w, static_cast<std::int16_t>(d.top + row + 1), static_cast<std::int16_t>(d.left + col + 1), 0);
  return 1;
}

std::int16_t win_stack_op(WinLib& w, WindowHandle h, std::int16_t top, std::int16_t bottom, std::int16_t left,
                          std::int16_t right, std::int16_t attr, std::int16_t mode, const char* title) {
  w.con.flush_held_writes();  // the stack captures and covers the screen
  if (!obtain_pool(w)) return 0;
  const Rect r = normalise(top, bottom, left, right);
  switch (mode) {
    case 1:
      return open_window(w, h, r, attr, title);
    case 0:
      return close_window(w, h, r);
    case 2:
      win_capture(w, w.depth, static_cast<std::int16_t>(r.top), static_cast<std::int16_t>(r.bottom),
                  static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.right), h, false);
      return 1;
    default:
      return 0;
  }
}

void win_capture(WinLib& w, std::int16_t slot, std::int16_t top, std::int16_t bottom, std::int16_t left,
                 std::int16_t right, WindowHandle h, bool store) {
  if (slot < 0 || slot >= kSlots) return;
  WindowSlot& s = w.slots[static_cast<std::size_t>(slot)];
  if (store) {
    s.handle = h;
    s.top = top;
    s.bottom = bottom;
    s.left = left;
    s.right = right;
  }
  if (s.chars == nullptr || s.attrs == nullptr) return;
  s.stale = false;
  if (top >= 0 && bottom <= kLastRow && left >= 0 && right <= kLastCol && top <= bottom && left <= right) {
    // On the screen: whole rows at a time, up to the image's 2000 cells.
    const int width = right - left + 1;
    for (int r = top, k = 0; r <= bottom && k < kImageCells; ++r, k += width) {
      const auto n = static_cast<std::size_t>(std::min(width, kImageCells - k));
      split_cells(w.con.video.memory.data() + 2 * screen_index(r, left), n, s.chars + k, s.attrs + k);
    }
    return;
  }
  int k = 0;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c, ++k) {
      if (k >= kImageCells) return;
      const bool on = r >= 0 && r <= kLastRow && c >= 0 && c <= kLastCol;
      s.chars[k] = on ? w.con.video.ch(r, c) : 0;
      s.attrs[k] = on ? w.con.video.attr(r, c) : 0;
    }
}

bool win_pass_unseen(WinLib& w, std::int16_t top, std::int16_t left, std::int16_t height, std::int16_t width,
                     const std::function<void()>& between) {
  const WindowHandle h = win_free_handle(w);
  if (h >= kHandles || !w.pool_obtained || w.depth <= 0 || w.depth >= kMaxStacked) return false;
  const Rect r = normalise(top, static_cast<std::int16_t>(top + height - 1), left,
                           static_cast<std::int16_t>(left + width - 1));
  if (r.top > r.bottom || r.left > r.right) return false;
  // The frame is drawn inside the area only when its limits do not move it out.
  if (r.left < w.frame_left_limit || r.right < w.frame_right_limit) return false;
  // The top window's image, captured at the open, is what the close lays
  // over the area last: it must hold every cell of it.
  const WindowSlot& under = w.slots[static_cast<std::size_t>(w.depth - 1)];
  if (under.top < 0 || under.left < 0 || under.bottom > kLastRow || under.right > kLastCol) return false;
  if (under.top > r.top || under.bottom < r.bottom || under.left > r.left || under.right < r.right) return false;
  const int under_width = under.right - under.left + 1;
  if ((r.bottom - under.top) * under_width + (r.right - under.left) >= kImageCells) return false;

  w.descriptors[static_cast<std::size_t>(h)] = WindowDescriptor{height, width, left, top};
  WindowSlot& s = w.slots[static_cast<std::size_t>(w.depth)];
  s.handle = h;
  s.top = static_cast<std::int16_t>(r.top);
  s.bottom = static_cast<std::int16_t>(r.bottom);
  s.left = static_cast<std::int16_t>(r.left);
  s.right = static_cast<std::int16_t>(r.right);
  s.stale = true;  // it would hold the window's own cells
  w.slots[static_cast<std::size_t>(w.depth - 1)].stale = true;  // it would hold the screen at the open
  ++w.stack_changes;
  win_mark_open(w, h);
  between();
  win_mark_closed(w, h);
  ++w.stack_changes;
  return true;
}

void expect_current_image([[maybe_unused]] const WindowSlot& s) {
#if !defined(NDEBUG) || defined(TALLEX_CHECK_UNSEEN)
  if (!s.stale) return;
  std::fprintf(stderr, "window image of handle %d read while stale\n", int{s.handle});
  std::abort();
#endif
}

void win_draw_frame(WinLib& w, std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right,
                    std::int16_t attr) {
  if (right > kLastCol) right = kLastCol;
  if (bottom > kLastRow) bottom = kLastRow;
  // The limits are applied after the screen edges and can move left and right further right; with
  // both at 0 they only lift negative values.
  if (left < w.frame_left_limit) left = w.frame_left_limit;
  if (right < w.frame_right_limit) right = w.frame_right_limit;
  const int width = right - left + 1;
  // w.message serves as the line buffer, so its earlier text is lost. The width must stay below
  // its size to leave room for the NUL.
  if (width >= 1 && width < static_cast<int>(sizeof w.message)) {
    char* line = w.message;
    std::memset(line, 0xCD, static_cast<std::size_t>(width));
    line[width] = '\0';
    line[0] = static_cast<char>(0xC8);
    line[width - 1] = static_cast<char>(0xBC);
    vid_put_string(w, line, attr, bottom, left);
    // Only the corners differ between the two lines, so the middle is reused. The top line is
    // written last and wins when top equals bottom.
    line[0] = static_cast<char>(0xC9);
    line[width - 1] = static_cast<char>(0xBB);
    vid_put_string(w, line, attr, top, left);
  }
  const char side[2] = {static_cast<char>(0xBA), '\0'};
  // The sides fill the rows strictly between the two lines, so a window of height 2 has none.
  for (int r = top + 1; r < bottom; ++r) vid_put_string(w, side, attr, static_cast<std::int16_t>(r), left);
  for (int r = top + 1; r < bottom; ++r) vid_put_string(w, side, attr, static_cast<std::int16_t>(r), right);
}

void win_mark_open(WinLib& w, WindowHandle h) {
  // Opening handle 3 turns a mask of 0x0001 into 0x0009; the cast brings the int-sized result back
  // to 16 bits.
  if (valid_handle(h)) w.open_mask = static_cast<std::uint16_t>(w.open_mask | (1u << h));
}

void win_mark_closed(WinLib& w, WindowHandle h) {
  if (valid_handle(h)) w.open_mask = static_cast<std::uint16_t>(w.open_mask & ~(1u << h));
}

void* mem_copy(void* dest, const void* src, std::size_t n) {
  // memmove allows the two ranges to overlap, and the test lets null pointers through when n is 0.
  if (n != 0) std::memmove(dest, src, n);
  return dest;
}

// The format takes at most two int conversions.
int format_message(char* out, std::size_t out_size, const char* format, int a, int b) {
  char work[512];
  int n = std::snprintf(work, sizeof work, format, a, b);
  if (n < 0) n = 0;
  // snprintf returns the length the whole text would need: 600 is cut here to 511, and then to 9
  // if out_size is 10. The result is the length actually stored.
  if (n >= static_cast<int>(sizeof work)) n = static_cast<int>(sizeof work) - 1;
  // Must come before out_size - 1 is computed, which would wrap round for 0.
  if (out_size == 0) return 0;
  if (static_cast<std::size_t>(n) >= out_size) n = static_cast<int>(out_size - 1);
  std::memcpy(out, work, static_cast<std::size_t>(n));
  out[n] = '\0';
  return n;
}
