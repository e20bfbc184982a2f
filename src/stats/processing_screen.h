// The processing screen: where each of its cells stands (rows and columns
// inside the processing window), its frame of labels, and its boxes.
#pragma once

#include <cstdint>

#include "stats/store.h"

struct Stats;

struct ScreenCell {
  std::int16_t row;
  std::int16_t col;
};

// The month title ("Processing Input For ...") and the status word of the line in hand.
inline constexpr ScreenCell kTitleCell{0, 20};
inline constexpr ScreenCell kStatusCell{1, 20};
inline constexpr int kStatusWidth = 44;  // what the clear before every line covers

// The counts of the month, three columns each ("%3d").
inline constexpr ScreenCell kServicesCell{2, 20};
inline constexpr ScreenCell kCallsCell{2, 34};
inline constexpr ScreenCell kNumbersCell{3, 20};
inline constexpr ScreenCell kAccessoriesCell{4, 20};
inline constexpr ScreenCell kDownloadsCell{5, 20};
inline constexpr ScreenCell kUploadsCell{6, 20};
inline constexpr int kCountWidth = 3;

// A protocol's row (slot 0 has none on the screen; slot 0's figures and
// the month's totals share the totals row) and the columns of every such row.
inline constexpr std::int16_t ProtocolRows[kProtocolSlots] = {21, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0};
inline constexpr std::int16_t kFirstProtocolRow = 7;
inline constexpr std::int16_t kTotalsRow = 21;
inline constexpr std::int16_t kProtocolNameCol = 2;
inline constexpr int kProtocolNameWidth = 13;
inline constexpr std::int16_t kCountCol = 20;       // transfers
inline constexpr std::int16_t kAbortCol = 25;       // aborts, "%3d"
inline constexpr std::int16_t kBytesCol = 37;       // "%12s"
inline constexpr std::int16_t kSecondsCol = 50;     // "%9s"
inline constexpr std::int16_t kCpsCol = 59;         // "%6ld"
inline constexpr std::int16_t kEfficiencyCol = 66;  // "%5.1f"

// What a month's start blanks of a protocol row: the counts, and the right
// ends of the four figures (the left ends stay as they were).
struct BlankSpan {
  std::int16_t col;
  int width;
};
inline constexpr BlankSpan kBlankedFigures[] = {{kAbortCol, 3}, {40, 9}, {53, 6}, {61, 4}, {kEfficiencyCol, 5}};

// Colour-display attributes of the counts (7 on monochrome).
inline constexpr std::int16_t kAttrServices = 5;
inline constexpr std::int16_t kAttrCalls = 14;
inline constexpr std::int16_t kAttrNumbers = 2;
inline constexpr std::int16_t kAttrAccessories = 4;
inline constexpr std::int16_t kAttrDownloads = 6;
inline constexpr std::int16_t kAttrUploads = 7;
inline constexpr std::int16_t kAttrTotals = 7;

// Opens the processing window and draws its title and labels.
void draw_processing_screen(Stats& s);

// The lists whose filling up a box tells.
enum class FullList : std::int8_t { Numbers, Transfers, Aborts, Accessories };
// The one place that tells of a full list: " Too Many ... ", waiting for a
// key; the transfer list's only the first time in a month.
void show_list_full(Stats& s, FullList list);
