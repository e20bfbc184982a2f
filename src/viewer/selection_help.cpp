// The box that an unbound menu key brings up: which key opens what.
#include "viewer/view_common.h"

namespace {

constexpr const char* kHelpLines[10] = {
    " --- Keys -- - Display/Actions    ",
    " ESC       Q - Quit               ",
    " F1    1   D - Dial Connections   ",
    " F2    2   F - File Transfers     ",
    " F3    3   T - Transfer Aborts    ",
    " F4    4   A - Accessories        ",
    " F5    5   N - Numbers Dialed     ",
    " F6    6   C - Protocol Bar Chart ",
    " F10       X - Terminate Program  ",
    "           H - Command Line Help  ",
};

}  // namespace

void show_selection_help(Viewer& v) {
  const std::int16_t attr = view::attr(v, 0x70);
  const WindowHandle box = win_open_at(v.win, 6, 22, 12, 36, attr);
  win_print(v.win, box, " Selection Help ", attr, -1, 9);
  for (std::int16_t row = 0; row < 10; ++row) win_print(v.win, box, kHelpLines[row], attr, row, 0);
  win_print(v.win, box, " Any Key To Continue ", static_cast<std::int16_t>(attr + 0x80), 10, 7);
  // kbd_wait takes an extended key whole, so none of it reaches the menu.
  kbd_wait(v.win);
  win_close(v.win, box, attr);
}
