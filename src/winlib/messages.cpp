// Centred message boxes: a notice that stays while the program goes on, and
// a box that waits for a key.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "winlib/window_layout.h"
#include "winlib/winlib.h"

namespace {

struct BoxGeometry {
  std::int16_t top, left, height, width;
};

constexpr int kBoxTop = 3;
constexpr int kBoxMaxHeight = console::kRows - kBoxTop;

// Interior lines that the word wrap needs for the text at the given width.
int wrapped_lines(const char* text, int interior_width) {
  std::uint8_t chars[kImageCells] = {};
  std::uint8_t attrs[kImageCells] = {};
  Layout l{chars, attrs, 0x07, interior_width, kImageCells - 1};
  layout_wrap(l, text, 0);
  return l.last_placed < 0 ? 1 : l.last_placed / interior_width + 1;
}

// One line for up to 58 characters, else 58-character lines; the box grows
// to hold every wrapped line but never beyond the screen's last row.
BoxGeometry box_geometry(const char* text) {
  const std::size_t length = std::strlen(text);
  const int n = length > 10000 ? 10000 : static_cast<int>(length);
  const int width = n <= 58 ? n + 2 : 60;
  int height = n / width + 3;
  // A text of one line without line breaks wraps to that one line.
  const bool one_line = n <= 58 && std::strpbrk(text, "\r\n") == nullptr;
  if (width > 2 && !one_line) {
    const int needed = wrapped_lines(text, width - 2) + 2;
    if (needed > height) height = needed;
  }
  if (height > kBoxMaxHeight) height = kBoxMaxHeight;
  return {static_cast<std::int16_t>(kBoxTop), static_cast<std::int16_t>(40 - width / 2),
          static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
}

WindowHandle open_box(WinLib& w, const char* text, std::int16_t attr) {
  const BoxGeometry g = box_geometry(text);
  const WindowHandle h = win_open_at(w, g.top, g.left, g.height, g.width, attr);
  win_text(w, h, kTextClear | kTextWrap, attr, 0, 0, text);
  return h;
}

}  // namespace

WindowHandle msg_notice(WinLib& w, const char* text, std::int16_t attr) {
  return open_box(w, text == nullptr ? "" : text, attr == 0 ? std::int16_t{0x74} : attr);
}

namespace {

KeyCode drawn_box(WinLib& w, const char* text, std::int16_t attr) {
  const WindowHandle h = open_box(w, text, attr);
  const KeyCode key = kbd_wait(w);
  win_close(w, h, 0);
  return key;
}

#if defined(TALLEX_CHECK_UNSEEN)
// The checking build draws the box that would pass unseen and stops the run
// when the screen after it is not the screen before it, which is all the
// unseen box leaves.
KeyCode checked_box(WinLib& w, const char* text, std::int16_t attr) {
  w.con.flush_held_writes();  // as the open does first
  const auto before = w.con.video.memory;
  const KeyCode key = drawn_box(w, text, attr);
  w.con.flush_held_writes();
  if (w.con.video.memory != before) {
    int cell = 0;
    while (w.con.video.memory[static_cast<std::size_t>(cell)] == before[static_cast<std::size_t>(cell)]) ++cell;
    std::fprintf(stderr, "unseen box \"%s\" would change the screen at row %d column %d\n", text, cell / 2 / console::kCols,
                 cell / 2 % console::kCols);
    std::abort();
  }
  return key;
}
#endif

}  // namespace

KeyCode msg_box(WinLib& w, const char* text) {
  const std::int16_t attr = w.display_kind == kDisplayMono ? 0x07 : 0x4F;
  if (text == nullptr) text = "";
  // A box whose key is already typed and whose screen no one sees until it
  // is gone again costs only its bookkeeping and the key read.
  if (w.con.key_read_unobserved()) {
    const BoxGeometry g = box_geometry(text);
#if defined(TALLEX_CHECK_UNSEEN)
    // Only where the box would pass unseen: the same test, nothing changed by it.
    const auto slots = w.slots;
    const auto descriptors = w.descriptors;
    const auto changes = w.stack_changes;
    if (win_pass_unseen(w, g.top, g.left, g.height, g.width, [] {})) {
      w.slots = slots;
      w.descriptors = descriptors;
      w.stack_changes = changes;
      return checked_box(w, text, attr);
    }
#else
    KeyCode key = 0;
    if (win_pass_unseen(w, g.top, g.left, g.height, g.width, [&] { key = kbd_take_typed(w); })) return key;
#endif
  }
  return drawn_box(w, text, attr);
}
