#include "stats/cells.h"

#include <cinttypes>
#include <cstdio>
#include <limits>

void show_count(const Stats& s, std::int32_t value, std::int16_t colour, std::int16_t row, std::int16_t col) {
  char text[16];
  std::snprintf(text, sizeof text, "%3" PRId32, value);
  s.show(text, s.attr(colour), row, col);
}

void show_status(const Stats& s, const char* word) {
  s.show(word, s.attr(s.colours.processing), kStatusRow, kStatusCol);
}

void show_figures(const Stats& s, std::int64_t bytes, std::int64_t seconds, std::int64_t cps, float efficiency,
                  std::int16_t colour, std::int16_t row) {
  const std::int16_t a = s.attr(colour);
  char text[64];
  std::snprintf(text, sizeof text, "%12s", format_thousands(bytes).c_str());
  s.show(text, a, row, kBytesCol);
  std::snprintf(text, sizeof text, "%9s", format_thousands(seconds).c_str());
  s.show(text, a, row, kSecondsCol);
  std::snprintf(text, sizeof text, "%6" PRId64, cps);
  s.show(text, a, row, kCpsCol);
  std::snprintf(text, sizeof text, "%5.1f", static_cast<double>(efficiency));
  s.show(text, a, row, kEfficiencyCol);
}

void count_up(std::int32_t& count) {
  if (count < std::numeric_limits<std::int32_t>::max()) ++count;
}
