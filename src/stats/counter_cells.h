// The counter cells of the processing screen, written once per look at the
// screen rather than once per log line: a count or figure is held as a value
// and formatted into its cell only when something is about to show or read
// the screen (the console and the window library ask for that), or before a
// write that would cover part of a held cell.
#pragma once

#include <array>
#include <cstdint>

enum class CellFormat : std::uint8_t {
  Count,        // "%3d"
  Bytes,        // thousands-separated, "%12s"
  Seconds,      // thousands-separated, "%9s"
  Cps,          // "%6ld"
  Efficiency,   // "%5.1f"
};

struct HeldCell {
  std::int64_t value = 0;
  double efficiency = 0.0;
  std::int16_t row = 0, col = 0, attr = 0;
  CellFormat format = CellFormat::Count;
};

// Only a value whose text fits its cell is held: every held cell then has
// its cell's span, so a later value replaces the held one whole, and held
// cells do not overlap one another, so their order does not matter. A wider
// text is written at once, after the held cells.
struct CounterCells {
  static constexpr int kRows = 22;    // window rows 0 (the last protocol's) to 21 (the totals)
  static constexpr int kColumns = 7;  // the counts, aborts, four figures, and the calls
  std::array<std::int16_t, kRows * kColumns> held_at{};  // position in `held` + 1; 0 when none is held
  std::array<HeldCell, kRows * kColumns> held{};
  int count = 0;
  // Counter cells held or written on the title's row (the last protocol's
  // row): the month title is written again after any of them.
  std::uint32_t title_row_writes = 0;
};

struct Stats;

// Holds the cell's new value; a cell outside the counter cells is written at once.
void hold_cell(Stats& s, const HeldCell& cell);
// Writes every held cell into the processing window and holds none.
void apply_held_cells(Stats& s);
// Writes the held cells of one window row (before a write over that row).
void apply_held_row(Stats& s, std::int16_t row);
