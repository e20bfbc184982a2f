// Centred message boxes: a notice that stays while the program goes on, and
// a box that waits for a key.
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

KeyCode msg_box(WinLib& w, const char* text) {
  const std::int16_t attr = w.display_kind == kDisplayMono ? 0x07 : 0x4F;
  const WindowHandle h = open_box(w, text == nullptr ? "" : text, attr);
  const KeyCode key = kbd_wait(w);
  win_close(w, h, 0);
  return key;
}
