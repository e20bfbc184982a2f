// The paged list window below the processing screen, shared by the six lists.
#include <algorithm>

#include "viewer/view_common.h"

namespace {

// The title is printed at window row -1 and the header at row 0. Entry 0 of the table below is
// blank, so that a ListKind value can be the index without an offset.
struct ViewTexts {
  const char* title;
  const char* header;
};

// Indexed by ListKind.
constexpr ViewTexts kViews[7] = {
    {"", ""},
    {" Dial Service ", "Con Service Name   No. FTS Upl      Bytes Dnl      Bytes Abt  AEFF  HH:MM:SS"},
    {" File Transfers ", "Date     Time  Dir  Filename         Bytes Con Prot  SECS    CPS  CEFF ERRS"},
    {" Transfer Aborts ", "Date     Time  Dir Con Filename    Prot Reason"},
    {" Accessories ", "Date     Time  Con Accessory Name           Filename"},
    {" Dial Numbers ", "Con Service Name         Nbr Cxrd  HH:MM:SS Number"},
    {" Connect Rates ", "Conns %Total   Rate 0....1....2....3....4....5....6....7....8....9....100%"},
};

// The literals are split after each hex escape because an escape takes in all hex digits that
// follow: "\xBAEnd" would read the E as part of the number.
constexpr char kPagingLine[] = "\xBA" "PgUp/\x18" "\xBA" "Home" "\xBA" "PgDn/\x19" "\xBA" "End" "\xBA" "        "
                               "\xBA" "ESC=Main  " "\xBA" "          " "\xBA" "F10=Terminate" "\xBA";
// 69 characters and the terminator, the same width as kBlankLine, so one bottom line fully covers
// another.
static_assert(sizeof kPagingLine == 70);
constexpr char kPlainLine[] = "\xBA" "      " "\xBA" "    " "\xBA" "      " "\xBA" "   " "\xBA" "        "
                              "\xBA" "ESC=Main  " "\xBA" "          " "\xBA" "F10=Terminate" "\xBA";
static_assert(sizeof kPlainLine == 70);

constexpr const char* kPagingTexts[3] = {"PgUp/\x18 - Page Up  ", "Home-Top/End-Bottom", "PgDn/\x19 - Page Down"};

// Keeps a paging key that cannot move, such as PgDn on the last page, apart from an unbound key:
// only the unbound one beeps.
bool is_paging_key(KeyCode key) {
  return key == kKeyHome || key == kKeyUp || key == kKeyPgUp || key == kKeyDown || key == kKeyPgDn ||
         key == kKeyEnd;
}

// The new first entry of the page, or the old one when the key changes nothing.
int paged_top(KeyCode key, int top, int count) {
  // With 30 entries, PgDn goes 0, 12, 24 and then stays, since 36 is past the end. End goes from 0
  // to 18, which fills the last page. PgUp needs a full page above: from 18 it goes to 6, and from
  // there Home leads to 0.
  constexpr int page = view::kPageRows;
  switch (key) {
    case kKeyHome: return 0;
    case kKeyUp:
    case kKeyPgUp: return top >= page && count > page ? top - page : top;
    case kKeyDown:
    case kKeyPgDn: return count > page && top + page < count ? top + page : top;
    case kKeyEnd: return count > page && top < count - page ? count - page : top;
    default: return top;
  }
}

// In bar mode this writes row 24. Otherwise it opens paging_box, except for Connect Rates, and
// list_view must close that box under the same conditions.
void draw_bottom_line(Viewer& v, ListKind kind, int count) {
  const std::int16_t select = v.stats.colours.select;
  if (v.stats.opts.bar_mode != 0) {
    if (count <= view::kPageRows || kind == ListKind::ConnectRates) {
      vid_put_string(v.win, kPlainLine, view::attr(v, 0x17), 24, 0);
    } else {
      vid_put_string(v.win, view::kBlankLine, 7, 24, 0);
      vid_put_string(v.win, kPagingLine, view::attr(v, 0x17), 24, 0);
    }
    if (!kbd_key_waiting(v.win)) clock_tick(v.win);
  } else if (kind != ListKind::ConnectRates) {
    // Same position and size as the main menu's select box, which it covers until the list is
    // left.
    v.paging_box = win_open_at(v.win, 0, 53, 6, 26, select);
    win_print(v.win, v.paging_box, " Select ", select, -1, 7);
    win_print(v.win, v.paging_box, " Esc to Main ", select, 3, 5);
    if (count > view::kPageRows)
      for (std::int16_t row = 0; row < 3; ++row) win_print(v.win, v.paging_box, kPagingTexts[row], select, row, 1);
  }
}

void draw_page(Viewer& v, ListKind kind, int top, int count) {
  const std::int16_t list = v.stats.colours.list;
  // All twelve rows are blanked first because the last page may be short: with 30 entries and top
  // 24, only six rows are drawn again.
  for (int row = 1; row <= view::kPageRows; ++row) view::list_print(v, view::kInteriorBlank, list, row, 0);
  for (int j = 0; j < view::kPageRows && top + j < count; ++j) {
    // Rate indices start at 1, so the rate row gets top + j + 1 where the other lists get top + j.
    if (kind == ListKind::ConnectRates)
      draw_rate_row(v, top + j + 1, j + 1);
    else
      draw_list_row(v, kind, top + j, j + 1);
  }
}

}  // namespace

// Opens the windows, runs the key loop and closes them in reverse order. Returns Terminate only
// for F10; Esc and Q return to the menu.
MenuResult list_view(Viewer& v, ListKind kind, int count) {
  // Entries beyond the table do not exist, whatever count says.
  count = std::clamp(count, 0, view::list_capacity(kind));

  const std::int16_t header_attr = view::attr(v, 0x70);
  if (v.stats.mono()) v.row_colour = 7;
  draw_bottom_line(v, kind, count);

  const std::int16_t list = v.stats.colours.list;
  // The handle must be stored before the first list_print, which writes to v.list_window.
  v.list_window = win_open_at(v.win, 8, 1, 15, 78, list);
  view::list_print(v, view::kInteriorBlank, header_attr, 0, 0);
  view::list_print(v, kViews[static_cast<int>(kind)].title, view::attr(v, 0x0E), -1, 2);
  view::list_print(v, kViews[static_cast<int>(kind)].header, header_attr, 0, 0);

  int top = 0;
  bool redraw = true;
  KeyCode key = 0;
  for (;;) {
    if (redraw) draw_page(v, kind, top, count);
    // A redraw is assumed after each key, and the branches below cancel it when the page stays the
    // same. Drawing again would also step the row colours.
    redraw = true;
    key = kbd_wait(v.win);
    if (key == kKeyEsc || key == 'Q' || key == 'q' || key == kKeyF10) break;
    if (key == kKeyF8) {
      print_screen_to_printer(v);
      redraw = false;
    } else if (is_paging_key(key)) {
      // The Connect Rates list takes the paging keys but always shows rates 1 to 12.
      const int next = kind == ListKind::ConnectRates ? top : paged_top(key, top, count);
      redraw = next != top;
      top = next;
    } else {
      beep(v.win);
      redraw = false;
    }
  }

  win_close(v.win, v.list_window, list);
  v.list_window = -1;
  // The view has written its own text on row 24, so in bar mode the menu line is put back.
  if (v.stats.opts.bar_mode != 0) {
    draw_menu_bar(v);
  } else if (kind != ListKind::ConnectRates) {
    win_close(v.win, v.paging_box, v.stats.colours.select);
    v.paging_box = -1;
  }
  return key == kKeyF10 ? MenuResult::Terminate : MenuResult::Continue;
}
