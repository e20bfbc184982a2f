// The counter cells of the processing screen, written once per look at the
// screen rather than once per log line: a count or figure is held as a value
// and formatted into its cell only when something is about to show or read
// the screen (the console and the window library ask for that), or before a
// write that would cover part of a held cell.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "stats/processing_screen.h"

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
  std::uint8_t width = 0;  // the columns its text covers, once held
};

// The columns of a cell's own text ("%3d" three, and so on).
inline int width_of(CellFormat format) {
  switch (format) {
    case CellFormat::Count: return 3;
    case CellFormat::Bytes: return 12;
    case CellFormat::Seconds: return 9;
    case CellFormat::Cps: return 6;
    case CellFormat::Efficiency: return 5;
  }
  return 3;
}

// A value whose text fits its cell is held here; a wider text is held too
// (write_unheld_cell) when it reaches no other counter cell of its row,
// else written at once. Held texts then never overlap one another, so
// their order does not matter; a value held over a wider one held before
// has that one written first, as its leftover columns would show.
// The column of a counter cell in the table, or -1.
inline int column_of(std::int16_t col) {
  switch (col) {
    case kCountCol: return 0;
    case kAbortCol: return 1;
    case kBytesCol: return 2;
    case kSecondsCol: return 3;
    case kCpsCol: return 4;
    case kEfficiencyCol: return 5;
    case kCallsCell.col: return 6;
    default: return -1;
  }
}

// Whether the cell's text stays within the cell's own columns (a wider one
// runs over its neighbours, so it is written in turn, never held).
inline bool fits(const HeldCell& c) {
  switch (c.format) {
    case CellFormat::Count: return c.value > -100 && c.value < 1000;
    case CellFormat::Bytes: return c.value >= 0 && c.value <= 999999999;  // "999,999,999"
    case CellFormat::Seconds: return c.value >= 0 && c.value <= 9999999;  // "9,999,999"
    case CellFormat::Cps: return c.value > -100000 && c.value < 1000000;
    case CellFormat::Efficiency: return c.efficiency > -99.0 && c.efficiency < 999.0;
  }
  return false;
}

struct CounterCells {
  static constexpr int kRows = 22;    // window rows 0 (the last protocol's) to 21 (the totals)
  static constexpr int kColumns = 7;  // the counts, aborts, four figures, and the calls
  std::array<std::int16_t, kRows * kColumns> held_at{};  // position in `held` + 1; 0 when none is held
  std::array<HeldCell, kRows * kColumns> held{};
  int count = 0;
  // Counter cells held or written on the title's row (the last protocol's
  // row): the month title is written again after any of them.
  std::uint32_t title_row_writes = 0;

  // Holds the cell's new value when it is a counter cell whose text fits;
  // false when it must be written now (write_unheld_cell). Inline and taken
  // in parts, so that a value goes into the table straight from registers.
  [[gnu::always_inline]] bool hold(const HeldCell& cell) {
    if (cell.row == kTitleCell.row) ++title_row_writes;
    const int column = column_of(cell.col);
    if (column < 0 || cell.row < 0 || cell.row >= kRows || !fits(cell)) return false;
    std::int16_t& at = held_at[static_cast<std::size_t>(cell.row * kColumns + column)];
    const int width = width_of(cell.format);
    if (at == 0)
      at = static_cast<std::int16_t>(++count);
    else if (held[static_cast<std::size_t>(at - 1)].width > width)
      return false;  // a wider text is held there
    store(at, cell, width);
    return true;
  }
  // The four figures of a row at once, when every one of them fits and no
  // wider text is held in their cells; false, holding nothing, otherwise.
  [[gnu::always_inline]] bool hold_figures(std::int16_t row, std::int16_t attr, std::int64_t bytes, std::int64_t seconds,
                                          std::int64_t cps, double efficiency) {
    if (row < 0 || row >= kRows) return false;
    // fits() of each of the four.
    if (bytes < 0 || bytes > 999999999 || seconds < 0 || seconds > 9999999 || cps <= -100000 || cps >= 1000000 ||
        !(efficiency > -99.0 && efficiency < 999.0))
      return false;
    constexpr std::uint8_t kWidths[4] = {12, 9, 6, 5};
    std::int16_t* at = &held_at[static_cast<std::size_t>(row * kColumns + 2)];  // the bytes' column, then the others
    for (int i = 0; i < 4; ++i)
      if (at[i] != 0 && held[static_cast<std::size_t>(at[i] - 1)].width > kWidths[i]) return false;
    if (row == kTitleCell.row) title_row_writes += 4;
    const auto put = [&](int i, std::int64_t value, double eff, std::int16_t col, CellFormat format) {
      if (at[i] == 0) at[i] = static_cast<std::int16_t>(++count);
      HeldCell& slot = held[static_cast<std::size_t>(at[i] - 1)];
      slot.value = value;
      slot.efficiency = eff;
      slot.row = row;
      slot.col = col;
      slot.attr = attr;
      slot.format = format;
      slot.width = kWidths[i];
    };
    put(0, bytes, 0.0, kBytesCol, CellFormat::Bytes);
    put(1, seconds, 0.0, kSecondsCol, CellFormat::Seconds);
    put(2, cps, 0.0, kCpsCol, CellFormat::Cps);
    put(3, 0, efficiency, kEfficiencyCol, CellFormat::Efficiency);
    return true;
  }
  void store(std::int16_t at, const HeldCell& cell, int width) {
    HeldCell& slot = held[static_cast<std::size_t>(at - 1)];
    slot.value = cell.value;
    slot.efficiency = cell.efficiency;
    slot.row = cell.row;
    slot.col = cell.col;
    slot.attr = cell.attr;
    slot.format = cell.format;
    slot.width = static_cast<std::uint8_t>(width);
  }
};

// The status cell as the next look at the screen must find it: the clear
// before every line and the word of the line in hand are held here, not
// written, until something shows, reads or writes over the status row.
struct HeldStatus {
  bool cleared = false;         // the cell's blanks, in clear_attr
  std::uint8_t clear_attr = 0;
  std::string_view word;        // over the blanks from the cell's start; a literal
  std::int16_t word_attr = 0;
  bool any() const { return cleared || !word.empty(); }
};

struct Stats;

// A cell that hold() did not take: held over a wider held text once that
// is written; a wider text held when it reaches no other counter cell of
// its row, else written now after the held cells of its row that it
// reaches; any other written after every held cell.
void write_unheld_cell(Stats& s, const HeldCell& cell);
// Writes every held cell into the processing window and holds none. The
// console calls it (Console::flush_held_writes) before the screen is shown,
// read or covered; nothing else needs to.
void apply_held_cells(Stats& s);
// Writes what is held of the status cell and holds nothing of it.
void apply_held_status(Stats& s);
// The month's title in its cell (kTitleCell), for the month's start and for
// the viewer's month line. Its row is the last protocol slot's: what is held
// there is written first, so that the title stands over those figures.
void show_title(Stats& s, std::string_view text, std::int16_t attr);
