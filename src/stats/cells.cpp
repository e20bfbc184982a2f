#include "stats/cells.h"

#include <limits>

#include "stats/fast_format.h"

void show_count(const Stats& s, std::int32_t value, std::int16_t colour, std::int16_t row, std::int16_t col) {
  s.show(int_cell(value, 3).c_str(), s.attr(colour), row, col);
}

void show_status(const Stats& s, const char* word) {
  s.show(word, s.attr(s.colours.processing), kStatusRow, kStatusCol);
}

void show_figures(const Stats& s, std::int64_t bytes, std::int64_t seconds, std::int64_t cps, float efficiency,
                  std::int16_t colour, std::int16_t row) {
  const std::int16_t a = s.attr(colour);
  s.show(thousands_cell(bytes, 12).c_str(), a, row, kBytesCol);
  s.show(thousands_cell(seconds, 9).c_str(), a, row, kSecondsCol);
  s.show(int_cell(cps, 6).c_str(), a, row, kCpsCol);
  s.show(tenths_cell(static_cast<double>(efficiency), 5).c_str(), a, row, kEfficiencyCol);
}

void count_up(std::int32_t& count) {
  if (count < std::numeric_limits<std::int32_t>::max()) ++count;
}
