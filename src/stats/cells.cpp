#include "stats/cells.h"

namespace {

// Holds the cell, or writes it at once when it cannot be held. The cell is
// made here from its parts, so that it reaches the table from registers.
void hold_cell(Stats& s, std::int64_t value, double efficiency, std::int16_t row, std::int16_t col,
               std::int16_t attr, CellFormat format) {
  if (!s.counter_cells.hold(HeldCell{value, efficiency, row, col, attr, format}))
    write_unheld_cell(s, HeldCell{value, efficiency, row, col, attr, format});
}

}  // namespace

void show_status_after_held(Stats& s, std::string_view word) {
  std::uint32_t rows = 0;
  if (!status_row_of(s, rows)) return;
  HeldStatus& held = s.held_status;
  const std::int16_t attr = s.attr(s.colours.processing);
  // A word that would leave part of the held one showing, or that runs past
  // the cell (a clear would not cover it), goes after what is held.
  if (word.size() > static_cast<std::size_t>(kStatusWidth) || word.size() < held.word.size()) {
    s.win.con.flush_held_writes();
    if (word.size() > static_cast<std::size_t>(kStatusWidth)) {
      s.show(word, attr, kStatusCell.row, kStatusCell.col);
      return;
    }
  }
  held.word = word;
  held.word_attr = attr;
  s.win.con.hold_rows(rows);
}

void hold_status_clear(Stats& s) {
  std::uint32_t rows = 0;
  if (!status_row_of(s, rows)) return;
  // The blanks cover every held word.
  s.held_status = HeldStatus{true, static_cast<std::uint8_t>(s.attr(s.colours.processing)), {}, 0};
  s.win.con.hold_rows(rows);
}

void apply_held_status(Stats& s) {
  HeldStatus& held = s.held_status;
  if (!held.any()) return;
  const HeldStatus now = held;
  held = HeldStatus{};
  if (now.cleared) win_fill_cells(s.win, s.processing_window, ' ', now.clear_attr, kStatusWidth, kStatusCell.row, kStatusCell.col);
  if (!now.word.empty()) s.show(now.word, now.word_attr, kStatusCell.row, kStatusCell.col);
}

void show_unheld_figures(Stats& s, std::int64_t bytes, std::int64_t seconds, std::int64_t cps, double efficiency,
                         std::int16_t a, std::int16_t row) {
  hold_cell(s, bytes, 0.0, row, kBytesCol, a, CellFormat::Bytes);
  hold_cell(s, seconds, 0.0, row, kSecondsCol, a, CellFormat::Seconds);
  hold_cell(s, cps, 0.0, row, kCpsCol, a, CellFormat::Cps);
  hold_cell(s, 0, efficiency, row, kEfficiencyCol, a, CellFormat::Efficiency);
}
