#include <cstring>

#include "stats/cells.h"
#include "stats/stats.h"

namespace {

void blank_counter_cells(const Stats& s) {
  const std::int16_t a = s.attr(s.colours.processing);
  for (std::int16_t row = 2; row <= 21; ++row) s.show("   ", a, row, kCountCol);
  // call_count shares row 2 with service_count; blanking it too keeps a
  // month without any CONNECT: line from showing the previous month's calls.
  s.show("   ", a, 2, 34);
  for (std::int16_t row = 7; row <= 21; ++row) {
    s.show("   ", a, row, 25);
    s.show("         ", a, row, 40);
    s.show("      ", a, row, 53);
    s.show("    ", a, row, 61);
    s.show("     ", a, row, 66);
  }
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

  blank_counter_cells(s);

  if (s.protocols.protocols_from_file) {
    for (int slot = 1; slot < kProtocolSlots; ++slot) {
      s.show("             ", 7, ProtocolRows[slot], 2);
      std::memset(s.protocols.names[slot], 0, sizeof s.protocols.names[slot]);
    }
  }
}
