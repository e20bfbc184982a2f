// The connect-rate table: calls and connections per modem rate.
#include <cstdint>

#include "report/report_sections.h"
#include "report/report_text.h"

// "%5d  %5.1f %5d  %5.1f %6ld \n" per rate.
bool write_rate_section(const ReportInput& in, std::FILE* file) {
  ReportText out(file);
  out.text("\nCalls %Total Conns %Total Connect Rate\n");
  const RateCounters& r = in.rates;
  const std::int32_t calls = in.totals.call_count;
  for (int i = 1; i <= 12; ++i) {
    out.cell(int_cell(r.calls_by_rate[i], 5));
    out.raw("  ", 2);
    out.cell(tenths_cell(static_cast<double>(rate_percentage(r.calls_by_rate[i], calls)), 5));
    out.raw(" ", 1);
    out.cell(int_cell(r.conns_by_rate[i], 5));
    out.raw("  ", 2);
    out.cell(tenths_cell(static_cast<double>(rate_percentage(r.conns_by_rate[i], calls)), 5));
    out.raw(" ", 1);
    out.cell(int_cell(connect_rates[i], 6));
    out.raw(" \r\n", 3);
  }
  return out.finish();
}
