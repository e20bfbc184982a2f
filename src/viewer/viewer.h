// The interactive viewer: main menu, list views, charts, protocol legend,
// F8 printing. It reads the store and never changes it.
#pragma once

#include <cstdint>
#include <functional>

#include "stats/stats.h"
#include "winlib/winlib.h"

enum class MenuResult : std::int16_t { Continue = 0, Terminate = 1 };

// "Unknown", "Jan" .. "Dec", and at index 13 a text of 69 blanks.
extern const char* const MonthNames[14];

struct Viewer {
  explicit Viewer(Stats& s) : stats(s), win(s.win) {}
  Stats& stats;
  WinLib& win;
  // Month shown by the menu's month line (the driver's current_month).
  std::int16_t current_month = 0;
  // Shows the command-line help screen (the H key); installed by the driver.
  std::function<void()> show_help;

  WindowHandle select_box = -1;
  WindowHandle legend = -1;
  WindowHandle list_window = -1;
  WindowHandle paging_box = -1;
  std::int16_t row_colour = 1;
  // Bar character cycle positions; they live for the whole run.
  std::int16_t rate_cycle = 0;
  std::int16_t chart_cycle = 0;
};

MenuResult main_menu(Viewer& v);
void draw_menu_bar(Viewer& v);
void show_selection_help(Viewer& v);

// The six lists, numbered as the menu's keys F1..F5 and F7 open them.
enum class ListKind : int {
  DialService = 1,
  FileTransfers = 2,
  TransferAborts = 3,
  Accessories = 4,
  DialNumbers = 5,
  ConnectRates = 6,  // always shown with count 13
};
MenuResult list_view(Viewer& v, ListKind kind, int count);
// Advances row_colour and draws one row of a list (not Connect Rates).
void draw_list_row(Viewer& v, ListKind kind, int index, int window_row);

void draw_rate_row(Viewer& v, int rate_index, int window_row);
void protocol_chart(Viewer& v);
void draw_legend(Viewer& v, WindowHandle legend);

// F8: prints to the console's printer; when it cannot be opened, a message
// box says so instead.
void print_screen_to_printer(Viewer& v);
