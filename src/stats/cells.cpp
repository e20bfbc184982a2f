#include "stats/cells.h"

#include <limits>

namespace {

// Holds the cell, or writes it at once when it cannot be held. The cell is
// made here from its parts, so that it reaches the table from registers.
void hold_cell(Stats& s, std::int64_t value, double efficiency, std::int16_t row, std::int16_t col,
               std::int16_t attr, CellFormat format) {
  if (!s.counter_cells.hold(HeldCell{value, efficiency, row, col, attr, format}))
    write_unheld_cell(s, HeldCell{value, efficiency, row, col, attr, format});
}

}  // namespace

void show_count(Stats& s, std::int32_t value, std::int16_t colour, std::int16_t row, std::int16_t col) {
  hold_cell(s, value, 0.0, row, col, s.attr(colour), CellFormat::Count);
}

void show_status(const Stats& s, std::string_view word) {
  s.show(word, s.attr(s.colours.processing), kStatusCell.row, kStatusCell.col);
}

void clear_status(Stats& s) {
  win_fill_cells(s.win, s.processing_window, ' ', static_cast<std::uint8_t>(s.attr(s.colours.processing)),
                 kStatusWidth, kStatusCell.row, kStatusCell.col);
}

void show_figures(Stats& s, std::int64_t bytes, std::int64_t seconds, std::int64_t cps, double efficiency,
                  std::int16_t colour, std::int16_t row) {
  const std::int16_t a = s.attr(colour);
  hold_cell(s, bytes, 0.0, row, kBytesCol, a, CellFormat::Bytes);
  hold_cell(s, seconds, 0.0, row, kSecondsCol, a, CellFormat::Seconds);
  hold_cell(s, cps, 0.0, row, kCpsCol, a, CellFormat::Cps);
  hold_cell(s, 0, efficiency, row, kEfficiencyCol, a, CellFormat::Efficiency);
}

void count_up(std::int32_t& count) {
  if (count < std::numeric_limits<std::int32_t>::max()) ++count;
}
