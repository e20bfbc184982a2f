// Writing the store's counters into their cells of the processing screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "stats/stats.h"

// Cells of the processing screen (window rows and columns).
inline constexpr std::int16_t kStatusRow = 1, kStatusCol = 20;
inline constexpr std::int16_t kCountCol = 20;
inline constexpr std::int16_t kAbortCol = 25;
inline constexpr std::int16_t kBytesCol = 37;
inline constexpr std::int16_t kSecondsCol = 50;
inline constexpr std::int16_t kCpsCol = 59;
inline constexpr std::int16_t kEfficiencyCol = 66;
inline constexpr std::int16_t kTotalsRow = 21;

inline constexpr std::int16_t kAttrServices = 5;
inline constexpr std::int16_t kAttrCalls = 14;
inline constexpr std::int16_t kAttrNumbers = 2;
inline constexpr std::int16_t kAttrAccessories = 4;
inline constexpr std::int16_t kAttrDownloads = 6;
inline constexpr std::int16_t kAttrUploads = 7;
inline constexpr std::int16_t kAttrTotals = 7;

// "%3d" of a count, in `colour` (7 on monochrome).
void show_count(const Stats& s, std::int32_t value, std::int16_t colour, std::int16_t row, std::int16_t col);
// One of the status words at row 1, column 20, in the processing attribute.
void show_status(const Stats& s, std::string_view word);
// The four figures of a protocol row or of the totals row: bytes and seconds
// thousands-separated ("%12s", "%9s"), CPS "%6ld" and the efficiency "%5.1f".
void show_figures(const Stats& s, std::int64_t bytes, std::int64_t seconds, std::int64_t cps, float efficiency,
                  std::int16_t colour, std::int16_t row);

// Increments a count that the log drives, stopping at its limit.
void count_up(std::int32_t& count);
