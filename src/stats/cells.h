// Writing the store's counters into their cells of the processing screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "stats/processing_screen.h"
#include "stats/stats.h"

// "%3d" of a count, in `colour` (7 on monochrome); held until the screen is
// looked at. Inline: most calls name a fixed cell, so the table slot and the
// checks on it come out at compile time.
[[gnu::always_inline]] inline void show_count(Stats& s, std::int32_t value, std::int16_t colour, std::int16_t row,
                                              std::int16_t col) {
  const HeldCell cell{value, 0.0, row, col, s.attr(colour), CellFormat::Count};
  if (!s.counter_cells.hold(cell)) [[unlikely]]
    write_unheld_cell(s, cell);
}
[[gnu::always_inline]] inline void show_count(Stats& s, std::int32_t value, std::int16_t colour, ScreenCell at) {
  show_count(s, value, colour, at.row, at.col);
}
// Where a write to the processing window's status row lands, or false when
// it would write nothing (the window is not open).
inline bool status_row_of(const Stats& s, std::uint32_t& rows) {
  const WindowHandle h = s.processing_window;
  if (h < 0 || h >= kHandles || (s.win.open_mask >> h & 1u) == 0) return false;
  rows = console::Console::row_bit(s.win.descriptors[static_cast<std::size_t>(h)].top + 1 + kStatusCell.row);
  return true;
}
// show_status for a word that would leave part of the held one showing, or
// that runs past the cell (a clear would not cover it): it goes after what
// is held.
void show_status_after_held(Stats& s, std::string_view word);
// A status word in its cell, in the processing attribute; `word` is a
// literal: it is held until the screen is looked at.
inline void show_status(Stats& s, std::string_view word) {
  HeldStatus& held = s.held_status;
  if (word.size() > static_cast<std::size_t>(kStatusWidth) || word.size() < held.word.size()) [[unlikely]] {
    show_status_after_held(s, word);
    return;
  }
  std::uint32_t rows = 0;
  if (!status_row_of(s, rows)) return;
  held.word = word;
  held.word_attr = s.attr(s.colours.processing);
  s.win.con.hold_rows(rows);
}
// Holds the status cell's blanks (clear_status when they are not held yet).
void hold_status_clear(Stats& s);
// Blanks the status cell (before every line); held like the word. Most lines
// show no word: the blanks held for the line before stand (anything that
// wrote them out, or closed the window, let go of them).
inline void clear_status(Stats& s) {
  const HeldStatus& held = s.held_status;
  if (held.cleared && held.word.empty() && held.clear_attr == static_cast<std::uint8_t>(s.attr(s.colours.processing)))
    return;
  hold_status_clear(s);
}
// The four figures of a protocol row or of the totals row: bytes and seconds
// thousands-separated ("%12s", "%9s"), CPS "%6ld" and the efficiency "%5.1f";
// held until the screen is looked at.
void show_unheld_figures(Stats& s, std::int64_t bytes, std::int64_t seconds, std::int64_t cps, double efficiency,
                         std::int16_t attr, std::int16_t row);
[[gnu::always_inline]] inline void show_figures(Stats& s, std::int64_t bytes, std::int64_t seconds, std::int64_t cps,
                                                double efficiency, std::int16_t colour, std::int16_t row) {
  const std::int16_t a = s.attr(colour);
  if (!s.counter_cells.hold_figures(row, a, bytes, seconds, cps, efficiency)) [[unlikely]]
    show_unheld_figures(s, bytes, seconds, cps, efficiency, a, row);
}

// Increments a count that the log drives, stopping at its limit.
inline void count_up(std::int32_t& count) {
  if (count < INT32_MAX) ++count;
}
