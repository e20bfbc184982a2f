// The viewer's main menu: the month line, the bar or the select box, and the
// key loop that opens the views.
#include <cstdio>

#include "stats/counter_cells.h"
#include "viewer/view_common.h"

namespace {

// The pieces stay separate literals because a hex escape takes in every hex digit that follows:
// "\xBAF1" would be read as one oversized escape, not as a bar character and "F1".
constexpr char kMenuLine[] = "\xBA" "F1=Dials" "\xBA" "F2=Files" "\xBA" "F3=Aborts" "\xBA" "F4=Accessories"
                             "\xBA" "F5=Nums" "\xBA" "F6=Graph" "\xBA" "F7=Rate" "\xBA";
// 69 columns and the terminating NUL, the same as view::kBlankLine, so the bar covers exactly the
// cells that the blank line clears.
static_assert(sizeof kMenuLine == 70);

// A piece of text already drawn, written again at the same cells in its own attribute.
struct Highlight {
  const char* text;
  std::int16_t row;
  std::int16_t col;
  std::int16_t attr;
};

// The columns are offsets into kMenuLine and must move with its wording: the bar character is at
// 0, F1 at 1, its eight characters end at 8, the next bar is at 9 and so F2 starts at 10.
constexpr Highlight kBarHighlights[] = {
    {"F1=D", 24, 1, 0x5F},  {"F2=F", 24, 10, 0x2F}, {"F3=A", 24, 19, 0x4F}, {"F4=A", 24, 29, 0x1F},
    {"F5=N", 24, 44, 0x3F}, {"F6=G", 24, 52, 0x6F}, {"F7=R", 24, 61, 0x07},
};

// Printed from window column 1, so the second entry's leading blank, at index 12 here, lands on
// column 13, where kSelectHighlights repeats it.
constexpr const char* kSelectLines[] = {
    " F1 Dials    F2 Files ",
    " F3 Aborts   F4 Acces ",
    " F5 Numbers  F6 Graph ",
    " F7 Rates (Modem)     ",
};

// Window-relative cells of the select box.
constexpr Highlight kSelectHighlights[] = {
    {" F1 D", 0, 1, 0x2F}, {" F2 F", 0, 13, 0x5F}, {" F3 A", 1, 1, 0x4F}, {" F4 A", 1, 13, 0x1F},
    {" F5 N", 2, 1, 0x6F}, {" F6 G", 2, 13, 0x0F}, {" F7 R", 3, 1, 0x3F},
};

// A waiting key goes first: the clock update is skipped, not delayed.
void show_clock_unless_key_waits(Viewer& v) {
  if (!kbd_key_waiting(v.win)) clock_tick(v.win);
}

void open_select_box(Viewer& v) {
  const std::int16_t menu = v.stats.colours.menu;
  v.select_box = win_open_at(v.win, 0, 53, 6, 26, menu);
  win_print(v.win, v.select_box, " Select ", menu, -1, 7);
  for (std::int16_t row = 0; row < 4; ++row) win_print(v.win, v.select_box, kSelectLines[row], menu, row, 1);
  // The highlights overwrite parts of the lines just printed, so they must come after them.
  if (!v.stats.mono())
    for (const Highlight& h : kSelectHighlights) win_print(v.win, v.select_box, h.text, h.attr, h.row, h.col);
  // Row 4 is the bottom border: six rows less two borders leave 0 to 3 for the text.
  win_print(v.win, v.select_box, " Esc to Main ", menu, 4, 5);
  vid_put_string(v.win, "F10 to Terminate", 7, 24, 0);
  show_clock_unless_key_waits(v);
}

// Does nothing in bar mode, where no box was opened, so every way out of main_menu can call it
// unconditionally.
void close_select_box(Viewer& v) {
  if (v.stats.opts.bar_mode != 0) return;
  win_close(v.win, v.select_box, v.stats.colours.menu);
  v.select_box = -1;
}

// The legend stays open for as long as list_view runs, and the list's result is passed on so that
// a Terminate still reaches main_menu. Seven rows by 50 columns leave five by 48 inside the
// border, which fits draw_legend's three groups of 16 columns.
MenuResult with_legend(Viewer& v, ListKind kind, int count) {
  v.legend = win_open_at(v.win, 1, 2, 7, 50, v.stats.colours.legend);
  draw_legend(v, v.legend);
  const MenuResult result = list_view(v, kind, count);
  win_close(v.win, v.legend, v.stats.colours.menu);
  v.legend = -1;
  return result;
}

enum class Action { None, Leave, Terminate, Dials, Files, Aborts, Accessories, Numbers, Chart, Rates, Print, Help };

// Letters follow the selection help, not always the bar's wording: A opens Accessories, so Aborts
// takes T. F8 has no digit or letter, so '8' gives None.
Action action_of(KeyCode key) {
  switch (key) {
    case kKeyEsc: case 'Q': case 'q': return Action::Leave;
    case kKeyF10: case 'X': case 'x': return Action::Terminate;
    case kKeyF1: case '1': case 'D': case 'd': return Action::Dials;
    case kKeyF2: case '2': case 'F': case 'f': return Action::Files;
    case kKeyF3: case '3': case 'T': case 't': return Action::Aborts;
    case kKeyF4: case '4': case 'A': case 'a': return Action::Accessories;
    case kKeyF5: case '5': case 'N': case 'n': return Action::Numbers;
    case kKeyF6: case '6': case 'C': case 'c': return Action::Chart;
    case kKeyF7: case '7': case 'R': case 'r': return Action::Rates;
    case kKeyF8: return Action::Print;
    case 'H': case 'h': return Action::Help;
    default: return Action::None;
  }
}

}  // namespace

void draw_menu_bar(Viewer& v) {
  if (v.stats.mono()) {
    vid_put_string(v.win, view::kBlankLine, 7, 24, 0);
    vid_put_string(v.win, kMenuLine, 7, 24, 0);
  } else {
    vid_put_string(v.win, view::kBlankLine, 0x70, 24, 0);
    vid_put_string(v.win, kMenuLine, 0x70, 24, 0);
    for (const Highlight& h : kBarHighlights) vid_put_string(v.win, h.text, h.attr, h.row, h.col);
  }
  show_clock_unless_key_waits(v);
}

// Runs until a key leaves the menu or a list view asks to terminate. Leaving returns Continue, so
// the caller can tell it from ending the program.
MenuResult main_menu(Viewer& v) {
  // A month number the table does not know is shown as the unknown month.
  const int month = v.current_month >= 0 && v.current_month <= 12 ? v.current_month : 0;
  char month_line[64];
  std::snprintf(month_line, sizeof month_line, "%s Completed                       ", MonthNames[month]);
  show_title(v.stats, month_line, view::attr(v, 0x0C));

  const bool bar_mode = v.stats.opts.bar_mode != 0;
  if (bar_mode)
    draw_menu_bar(v);
  else
    open_select_box(v);

  // A reference, so each key press passes the counts as they stand then.
  const MonthTotals& totals = v.stats.store.totals;
  for (;;) {
    const KeyCode key = kbd_wait(v.win);
    // advance_row_colour steps before it draws, so on a colour display starting from 1 gives a
    // list's first row colour 2, wherever the previous view stopped.
    v.row_colour = v.stats.mono() ? 7 : 1;
    // Chart, print and help return no result; this default keeps the loop going after them.
    MenuResult result = MenuResult::Continue;
    switch (action_of(key)) {
      case Action::Leave:
        vid_put_string(v.win, view::kBlankLine, 7, 24, 0);
        close_select_box(v);
        return MenuResult::Continue;
      case Action::Terminate:
        vid_put_string(v.win, view::kBlankLine, 0x70, 24, 0);
        close_select_box(v);
        return MenuResult::Terminate;
      case Action::Dials: result = list_view(v, ListKind::DialService, totals.service_count); break;
      case Action::Files: result = with_legend(v, ListKind::FileTransfers, totals.transfer_count); break;
      case Action::Aborts: result = with_legend(v, ListKind::TransferAborts, totals.abort_count); break;
      case Action::Accessories: result = list_view(v, ListKind::Accessories, totals.accessory_count); break;
      case Action::Numbers: result = list_view(v, ListKind::DialNumbers, totals.number_count); break;
      case Action::Chart: protocol_chart(v); break;
      case Action::Rates: result = list_view(v, ListKind::ConnectRates, 13); break;
      case Action::Print: print_screen_to_printer(v); break;
      case Action::Help:
        // Calling an empty std::function throws, so H does nothing until a help screen is
        // installed.
        if (v.show_help) v.show_help();
        break;
      case Action::None:
        beep(v.win);
        show_selection_help(v);
        break;
    }
    // Only the list views can set this; F10 at the menu itself has already returned above.
    if (result == MenuResult::Terminate) {
      vid_put_string(v.win, view::kShortBlank, 7, 24, 0);
      close_select_box(v);
      return MenuResult::Terminate;
    }
  }
}
