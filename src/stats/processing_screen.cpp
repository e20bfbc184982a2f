/*
 * Draws the fixed part of the processing screen and raises the boxes for full lists.
 * draw_processing_screen has to run before counts are written, because show prints through the
 * window handle stored here. Label and protocol colours pass through attr, which makes them 7 on a
 * monochrome display.
 */
#include "stats/processing_screen.h"

#include <cstdio>

#include "stats/stats.h"

namespace {

struct Label {
  const char* text;
  ScreenCell at;
  std::int16_t colour;  // attribute on a colour display
};

// Positions are relative to the window and have to agree with the figure columns in the header:
// "Bytes" fills columns 44 to 48, ending where the 12-character figure that starts at 37 ends.
constexpr Label kLabels[] = {
    {"Dialnames", {2, 2}, 5},  {"Calls", {2, 25}, 14}, {"Dialnumbers", {3, 2}, 2}, {"Accessories", {4, 2}, 4},
    {"Downloads", {5, 2}, 6},  {"Total", {5, 44}, 2},  {"Total", {5, 54}, 9},      {"AVG", {5, 62}, 5},
    {"AVG", {5, 67}, 14},      {"Uploads", {6, 2}, 7}, {"Aborts", {6, 25}, 4},     {"Bytes", {6, 44}, 2},
    {"Secs", {6, 54}, 9},      {"CPS", {6, 62}, 5},    {"EFF", {6, 67}, 14},
};

}  // namespace

void draw_processing_screen(Stats& s) {
  const std::int16_t processing = s.colours.processing;
  s.processing_window = win_open_at(s.win, 0, 0, 24, 79, processing);

  char title[32];
  std::snprintf(title, sizeof title, " %s %s ", "TALLEX", "2.6");
  s.show(title, s.attr(14), -1, 2);
  // On a monochrome display the processing colour is already 7.
  s.show("Processing Input", static_cast<std::int16_t>(processing + 0x80), kTitleCell.row, kTitleCell.col);
  s.show("Found", processing, kStatusCell.row, 2);
  for (const Label& label : kLabels) s.show(label.text, s.attr(label.colour), label.at.row, label.at.col);
  // Slot 0 is left out because its row is the totals row, labelled below instead.
  for (int p = 1; p < kProtocolSlots; ++p)
    s.show(s.protocols.names[p], s.attr(s.protocols.colours[p]), ProtocolRows[p], kProtocolNameCol);
  s.show("File Transfers", 7, kTotalsRow, kProtocolNameCol);
}

void show_list_full(Stats& s, FullList list) {
  switch (list) {
    case FullList::Numbers:
      msg_box(s.win, " Too Many Dial Numbers ");
      break;
    case FullList::Transfers:
      // Reading goes on; one box a month says the list is full.
      if (s.store.transfers_full_reported) break;
      // store_reset clears this, so the box can appear again after a reset.
      s.store.transfers_full_reported = true;
      msg_box(s.win, " Too Many Transfers ");
      break;
    case FullList::Aborts:
      msg_box(s.win, " Too Many Aborts ");
      break;
    case FullList::Accessories:
      msg_box(s.win, " Too Many Accessories ");
      break;
  }
}
