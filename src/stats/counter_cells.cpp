#include "stats/counter_cells.h"

#include <string_view>

#include "stats/fast_format.h"
#include "stats/processing_screen.h"
#include "stats/stats.h"

namespace {

CellText text_of(const HeldCell& c) {
  switch (c.format) {
    case CellFormat::Count: return int_cell(c.value, 3);
    case CellFormat::Bytes: return thousands_cell(c.value, 12);
    case CellFormat::Seconds: return thousands_cell(c.value, 9);
    case CellFormat::Cps: return int_cell(c.value, 6);
    case CellFormat::Efficiency: return tenths_cell(c.efficiency, 5);
  }
  return int_cell(c.value, 3);
}

int decimal_digits(std::uint64_t magnitude) {
  int n = 1;
  for (; magnitude >= 10; magnitude /= 10) ++n;
  return n;
}

// The length of text_of(c), found without making the text: a count past its
// cell's width is mostly held, not written, and needs only its length.
std::size_t text_length(const HeldCell& c) {
  const std::uint64_t magnitude =
      c.value < 0 ? 0 - static_cast<std::uint64_t>(c.value) : static_cast<std::uint64_t>(c.value);
  int n = decimal_digits(magnitude);
  switch (c.format) {
    case CellFormat::Bytes:
    case CellFormat::Seconds:
      if (c.value >= 1000) n += (n - 1) / 3;  // the commas
      break;
    case CellFormat::Count:
    case CellFormat::Cps:
      break;
    case CellFormat::Efficiency:
      return text_of(c).length;
  }
  if (c.value < 0) ++n;
  return static_cast<std::size_t>(n > width_of(c.format) ? n : width_of(c.format));
}

// The last window column that a counter cell's own columns reach.
constexpr int kLastCounterColumn = kEfficiencyCol + 5 - 1;

void write_cell(const Stats& s, const HeldCell& c) {
  const CellText text = text_of(c);
  s.show(std::string_view(text.text, text.length), c.attr, c.row, c.col);
}

std::int16_t& held_at(CounterCells& cells, std::int16_t row, int column) {
  return cells.held_at[static_cast<std::size_t>(row * CounterCells::kColumns + column)];
}

// Holds nothing more for the cell at `at` (its place in `held` + 1).
void release(CounterCells& cells, std::int16_t& at) {
  const int i = at - 1;
  at = 0;
  // Held cells are written in any order: the last one takes the free place.
  const int last = --cells.count;
  if (i == last) return;
  const HeldCell& moved = cells.held[static_cast<std::size_t>(i)] = cells.held[static_cast<std::size_t>(last)];
  held_at(cells, moved.row, column_of(moved.col)) = static_cast<std::int16_t>(i + 1);
}

// A text wider than its cell, written now over the columns [first, end) of
// its row: a held cell there that it covers whole would be covered anyway
// and is dropped; one it covers in part is written first, as it came first.
// Held cells elsewhere stay held: it does not meet them.
void write_wide_cell(Stats& s, const HeldCell& cell, std::size_t length) {
  CounterCells& cells = s.counter_cells;
  const int first = cell.col, end = cell.col + static_cast<int>(length);
  for (int column = 0; column < CounterCells::kColumns; ++column) {
    std::int16_t& at = held_at(cells, cell.row, column);
    if (at == 0) continue;
    const HeldCell& held = cells.held[static_cast<std::size_t>(at - 1)];
    const int held_end = held.col + held.width;
    if (held_end <= first || held.col >= end) continue;
    if (held.col < first || held_end > end) write_cell(s, held);
    release(cells, at);
  }
  write_cell(s, cell);
}

// The own columns of the counter cells of a row: a text in none of them but
// its own meets nothing that another cell writes (the labels between them
// are written once, before any count).
struct CellSpan {
  std::int16_t col;
  CellFormat format;
};
constexpr CellSpan kProtocolRowSpans[] = {{kCountCol, CellFormat::Count},  {kAbortCol, CellFormat::Count},
                                          {kBytesCol, CellFormat::Bytes},  {kSecondsCol, CellFormat::Seconds},
                                          {kCpsCol, CellFormat::Cps},      {kEfficiencyCol, CellFormat::Efficiency}};
constexpr CellSpan kServicesRowSpans[] = {{kServicesCell.col, CellFormat::Count}, {kCallsCell.col, CellFormat::Count}};
constexpr CellSpan kCountRowSpans[] = {{kCountCol, CellFormat::Count}};

bool meets_another_cell(std::int16_t row, std::int16_t col, int end) {
  const auto meets = [&](const auto& spans) {
    for (const CellSpan& span : spans)
      if (span.col != col && span.col < end && span.col + width_of(span.format) > col) return true;
    return false;
  };
  if (row == kServicesCell.row) return meets(kServicesRowSpans);
  if (row > kServicesCell.row && row < kFirstProtocolRow) return meets(kCountRowSpans);
  return meets(kProtocolRowSpans);  // and any other row, as if it had them all
}

}  // namespace

void write_unheld_cell(Stats& s, const HeldCell& cell) {
  CounterCells& cells = s.counter_cells;
  const int column = column_of(cell.col);
  if (column >= 0 && cell.row >= 0 && cell.row < CounterCells::kRows) {
    std::int16_t& at = held_at(cells, cell.row, column);
    if (fits(cell) && at != 0) {
      // hold() found a wider text held in the cell: it shows first.
      write_cell(s, cells.held[static_cast<std::size_t>(at - 1)]);
      cells.store(at, cell, width_of(cell.format));
      return;
    }
    const std::size_t length = text_length(cell);
    const int end = cell.col + static_cast<int>(length);
    if (end - 1 <= kLastCounterColumn) {
      if (meets_another_cell(cell.row, cell.col, end)) {
        write_wide_cell(s, cell, length);
        return;
      }
      if (at == 0)
        at = static_cast<std::int16_t>(++cells.count);
      else if (cells.held[static_cast<std::size_t>(at - 1)].width > length)
        write_cell(s, cells.held[static_cast<std::size_t>(at - 1)]);
      // Its text reaches columns between the cells, which only the month's
      // blanks write over, and they put the held cells in place first.
      cells.store(at, cell, static_cast<int>(length));
      return;
    }
  }
  // Outside the counter cells, or past them: whatever it reaches is written first.
  apply_held_cells(s);
  write_cell(s, cell);
}

namespace {

// Writes the held cells of one window row (before a write over that row).
void apply_held_row(Stats& s, std::int16_t row) {
  CounterCells& cells = s.counter_cells;
  if (row < 0 || row >= CounterCells::kRows) return;
  for (int column = 0; column < CounterCells::kColumns; ++column) {
    std::int16_t& at = held_at(cells, row, column);
    if (at == 0) continue;
    write_cell(s, cells.held[static_cast<std::size_t>(at - 1)]);
    release(cells, at);
  }
}

}  // namespace

void show_title(Stats& s, std::string_view text, std::int16_t attr) {
  apply_held_row(s, kTitleCell.row);
  s.show(text, attr, kTitleCell.row, kTitleCell.col);
}

void apply_held_cells(Stats& s) {
  CounterCells& cells = s.counter_cells;
  if (cells.count == 0) return;
  for (int i = 0; i < cells.count; ++i) {
    const HeldCell& c = cells.held[static_cast<std::size_t>(i)];
    write_cell(s, c);
    cells.held_at[static_cast<std::size_t>(c.row * CounterCells::kColumns + column_of(c.col))] = 0;
  }
  cells.count = 0;
}
