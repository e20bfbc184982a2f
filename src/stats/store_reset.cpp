#include <cstring>
#include <string_view>

#include "stats/cells.h"
#include "stats/stats.h"

namespace {

constexpr std::string_view kBlanks = "                    ";

void blank(const Stats& s, std::int16_t attr, std::int16_t row, std::int16_t col, int width) {
  s.show(kBlanks.substr(0, static_cast<std::size_t>(width)), attr, row, col);
}

void blank_counter_cells(const Stats& s) {
  const std::int16_t a = s.attr(s.colours.processing);
  // The counts' column, from the services count down to the totals row.
  for (std::int16_t row = kServicesCell.row; row <= kTotalsRow; ++row) blank(s, a, row, kCountCol, kCountWidth);
  // The calls share the services' row; blanking them too keeps a month
  // without any CONNECT: line from showing the previous month's calls.
  blank(s, a, kCallsCell.row, kCallsCell.col, kCountWidth);
  for (std::int16_t row = kFirstProtocolRow; row <= kTotalsRow; ++row)
    for (const BlankSpan& span : kBlankedFigures) blank(s, a, row, span.col, span.width);
}

}  // namespace

void store_reset(Stats& s) {
  StatisticsStore& st = s.store;
  st.services.fill(ServiceRecord{});
  st.rates = RateCounters{};
  st.numbers.fill(NumberRecord{});
  // Transfers past transfer_count are never read, so the list needs no clearing.
  st.protocols.fill(ProtocolRecord{});
  st.aborts.fill(AbortRecord{});
  st.accessories.fill(AccessoryRecord{});

  ConnectionState& c = st.conn;
  c.current_rate = 0;
  c.current_number = 0;
  c.current_service = 0;
  st.totals = MonthTotals{};
  st.transfers_full_reported = false;
  st.report_head.clear();

  s.win.con.flush_held_writes();  // the blanks cover only part of some cells
  blank_counter_cells(s);

  if (s.protocols.protocols_from_file) {
    for (int slot = 1; slot < kProtocolSlots; ++slot) {
      blank(s, 7, ProtocolRows[slot], kProtocolNameCol, kProtocolNameWidth);
      std::memset(s.protocols.names[slot], 0, sizeof s.protocols.names[slot]);
    }
  }
}
