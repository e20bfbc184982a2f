#include "stats/cells.h"

#include <limits>

#include "stats/fast_format.h"

namespace {

// The formatter knows the length: the screen need not measure it again.
std::string_view view_of(const CellText& cell) { return {cell.text, cell.length}; }

}  // namespace

void show_count(const Stats& s, std::int32_t value, std::int16_t colour, std::int16_t row, std::int16_t col) {
  s.show(view_of(int_cell(value, 3)), s.attr(colour), row, col);
}

void show_status(const Stats& s, std::string_view word) {
  s.show(word, s.attr(s.colours.processing), kStatusCell.row, kStatusCell.col);
}

void show_figures(const Stats& s, std::int64_t bytes, std::int64_t seconds, std::int64_t cps, float efficiency,
                  std::int16_t colour, std::int16_t row) {
  const std::int16_t a = s.attr(colour);
  s.show(view_of(thousands_cell(bytes, 12)), a, row, kBytesCol);
  s.show(view_of(thousands_cell(seconds, 9)), a, row, kSecondsCol);
  s.show(view_of(int_cell(cps, 6)), a, row, kCpsCol);
  s.show(view_of(tenths_cell(static_cast<double>(efficiency), 5)), a, row, kEfficiencyCol);
}

void count_up(std::int32_t& count) {
  if (count < std::numeric_limits<std::int32_t>::max()) ++count;
}
