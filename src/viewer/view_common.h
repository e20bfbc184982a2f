// Texts and small helpers that the menu, the list views and the charts share.
#pragma once

#include <cstdint>

#include "viewer/viewer.h"

namespace view {

// Row 24 is cleared with this (69 blanks).
inline constexpr char kBlankLine[] =
    "                                                                     ";
static_assert(sizeof kBlankLine == 70);
// What a view that ends the program leaves on row 24.
inline constexpr char kShortBlank[] = "                        ";
static_assert(sizeof kShortBlank == 25);
// The band behind a list's header and the blank rows of a page (76 blanks).
inline constexpr char kInteriorBlank[] =
    "                                                                            ";
static_assert(sizeof kInteriorBlank == 77);

// Window-relative rows of the list window: header, then one page.
inline constexpr int kPageRows = 12;

// Entries that a list of this kind can hold (Connect Rates: rate indices 1 to 13).
inline int list_capacity(ListKind kind) {
  switch (kind) {
    case ListKind::DialService: return kMaxServices;
    case ListKind::FileTransfers: return kMaxTransfers;
    case ListKind::TransferAborts: return kMaxAborts;
    case ListKind::Accessories: return kMaxAccessories;
    case ListKind::DialNumbers: return kMaxNumbers;
    case ListKind::ConnectRates: return kRateSlots - 1;
  }
  return 0;
}

// 7 on a monochrome display, else the colour.
inline std::int16_t attr(const Viewer& v, std::int16_t colour) { return v.stats.attr(colour); }

// Before every list row: 7 on monochrome; on colour 2, 3, .., 7, 2, ..
inline void advance_row_colour(Viewer& v) {
  if (v.stats.mono()) {
    v.row_colour = 7;
    return;
  }
  v.row_colour = static_cast<std::int16_t>(v.row_colour + 1);
  if (v.row_colour > 7) v.row_colour = 2;
}

// Writes a text at a window-relative cell of the list window.
inline void list_print(Viewer& v, const char* text, std::int16_t attr, int row, int col) {
  win_print(v.win, v.list_window, text, attr, static_cast<std::int16_t>(row), static_cast<std::int16_t>(col));
}

}  // namespace view
