/*
 * Draws the fixed part of the processing screen: it opens a window over rows 0 to 24 and columns 0
 * to 79, keeps its handle in Stats, and then writes the title, the captions from a table and the
 * protocol names.
 */
#include <cstdio>

#include "analyser/tallex.h"

namespace {

struct Label {
  const char* text;
  std::int16_t row;
  std::int16_t col;
  std::int16_t colour;  // attribute on a colour display
};

constexpr Label kLabels[] = {
    {"Dialnames", 2, 2, 5},  {"Calls", 2, 25, 14},  {"Dialnumbers", 3, 2, 2}, {"Accessories", 4, 2, 4},
    {"Downloads", 5, 2, 6},  {"Total", 5, 44, 2},   {"Total", 5, 54, 9},      {"AVG", 5, 62, 5},
    {"AVG", 5, 67, 14},      {"Uploads", 6, 2, 7},  {"Aborts", 6, 25, 4},     {"Bytes", 6, 44, 2},
    {"Secs", 6, 54, 9},      {"CPS", 6, 62, 5},     {"EFF", 6, 67, 14},
};

}  // namespace

void draw_processing_screen(Tallex& t) {
  Stats& s = t.stats;
  const std::int16_t processing = s.colours.processing;
  s.processing_window = win_open_at(t.win, 0, 0, 24, 79, processing);

  char title[32];
  std::snprintf(title, sizeof title, " %s %s ", "TALLEX", "2.6");
  s.show(title, s.attr(14), -1, 2);
  // On a monochrome display the processing colour is already 7.
  s.show("Processing Input", static_cast<std::int16_t>(processing + 0x80), 0, 20);
  s.show("Found", processing, 1, 2);
  // The table holds colours for a colour display, so each passes through s.attr; the processing
  // attribute is used as it stands.
  for (const Label& label : kLabels) s.show(label.text, s.attr(label.colour), label.row, label.col);
  // Slot 0 is skipped. One index picks a protocol's name, colour and row, so the three tables must
  // keep the same order.
  for (int p = 1; p < kProtocolSlots; ++p)
    s.show(s.protocols.names[p], s.attr(s.protocols.colours[p]), ProtocolRows[p], 2);
  s.show("File Transfers", 7, 21, 2);
}
