// The connect-rate table: calls and connections per modem rate.
#include <cstdint>

#include "report/report_sections.h"
#include "report/report_text.h"
#include "report/row_text.h"

// "%5d  %5.1f %5d  %5.1f %6ld \n" per rate.
bool write_rate_section(const ReportInput& in, std::FILE* file) {
  ReportText out(file);
  out.text("\nCalls %Total Conns %Total Connect Rate\n");
  const RateCounters& r = in.rates;
  const std::int32_t calls = in.totals.call_count;
  // The counters and connect_rates share this index, so the three must keep the same order; 0 is
  // not printed.
  for (int i = 1; i <= 12; ++i) {
    // Each put returns the new end, which the next one continues from; commit takes the last.
    char* c = out.room(row::kRoom);
    c = row::put_int<5>(c, r.calls_by_rate[i]);
    c = row::put_raw(c, "  ");
    c = row::put_tenths<5>(c, static_cast<double>(rate_percentage(r.calls_by_rate[i], calls)));
    c = row::put_raw(c, " ");
    c = row::put_int<5>(c, r.conns_by_rate[i]);
    c = row::put_raw(c, "  ");
    // Connections too are a share of the calls.
    c = row::put_tenths<5>(c, static_cast<double>(rate_percentage(r.conns_by_rate[i], calls)));
    c = row::put_raw(c, " ");
    c = row::put_int<6>(c, connect_rates[i]);
    // Rows end in CR LF, unlike the heading's bare newline.
    out.commit(row::put_raw(c, " \r\n"));
  }
  return out.finish();
}
