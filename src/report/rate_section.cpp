// The connect-rate table: calls and connections per modem rate.
#include <cstdint>

#include "console/console.h"
#include "report/report_sections.h"

float rate_percentage(std::int32_t count, std::int32_t call_count) {
  // A month without calls (the -E filter can empty one) shows 0.0.
  if (call_count == 0) return 0.0f;
  return static_cast<float>(static_cast<double>(count) / static_cast<double>(call_count) * 100.0);
}

bool write_rate_section(const Stats& s, std::FILE* file) {
  if (!console::dos_printf(file, "\nCalls %%Total Conns %%Total Connect Rate\n")) return false;
  const RateCounters& r = s.store.rates;
  const std::int32_t calls = s.store.totals.call_count;
  for (int i = 1; i <= 12; ++i) {
    const float call_share = rate_percentage(r.calls_by_rate[i], calls);
    const float conn_share = rate_percentage(r.conns_by_rate[i], calls);
    if (!console::dos_printf(file, "%5d  %5.1f %5d  %5.1f %6ld \n", r.calls_by_rate[i],
                             static_cast<double>(call_share), r.conns_by_rate[i], static_cast<double>(conn_share),
                             static_cast<long>(connect_rates[i]))) {
      return false;
    }
  }
  return true;
}
