// The Dial services and Dial numbers sections.
#include <cstdint>
#include <limits>

#include "report/report_sections.h"
#include "report/report_text.h"
#include "stats/service_time.h"

namespace {

// "%3lld:%2lld:%2lld"
void write_duration(std::int64_t seconds, ReportText& out) {
  const Duration d = split_duration(seconds);
  out.cell(int_cell(d.hours, 3));
  out.raw(":", 1);
  out.cell(int_cell(d.minutes, 2));
  out.raw(":", 1);
  out.cell(int_cell(d.seconds, 2));
}

// "%3d %.18s %3d %3lld %3d %10s %3d %10s %3d %5.1f " and the connect time.
void write_service_row(const ServiceRecord& r, int index, ReportText& out) {
  const std::int64_t transfers = static_cast<std::int64_t>(r.uploads) + r.downloads;
  const std::int32_t n = transfers > std::numeric_limits<std::int32_t>::max()
                             ? std::numeric_limits<std::int32_t>::max()
                             : static_cast<std::int32_t>(transfers);
  const float average = service_average(r.eff_sum, n);
  out.cell(int_cell(index + 1, 3));
  out.raw(" ", 1);
  out.text(r.name, ReportText::bounded_length(r.name, 18));
  out.raw(" ", 1);
  out.cell(int_cell(r.connections, 3));
  out.raw(" ", 1);
  out.cell(int_cell(transfers, 3));
  out.raw(" ", 1);
  out.cell(int_cell(r.uploads, 3));
  out.raw(" ", 1);
  out.cell(thousands_cell(r.upload_bytes, 10));
  out.raw(" ", 1);
  out.cell(int_cell(r.downloads, 3));
  out.raw(" ", 1);
  out.cell(thousands_cell(r.download_bytes, 10));
  out.raw(" ", 1);
  out.cell(int_cell(r.aborts, 3));
  out.raw(" ", 1);
  out.cell(tenths_cell(static_cast<double>(average), 5));
  out.raw(" ", 1);
  if (!is_time_service(r.name)) write_duration(r.connect_seconds, out);
  out.line_end();
}

}  // namespace

bool write_service_section(const ReportInput& in, std::FILE* file) {
  if (in.totals.service_count <= 0) return true;
  ReportText out(file);
  out.text(
      "\n"
      "Con Service Name       "
      "No. "
      "FTS "
      "Upl "
      "   Uploads "
      "Dnl "
      " Downloads "
      "Abt  "
      "AEFF "
      " HH:MM:SS\n");
  for (std::size_t i = 0; i < in.services.size() && out.ok(); ++i) {
    const ServiceRecord& r = in.services[i];
    if (r.connections <= 0) continue;
    write_service_row(r, static_cast<int>(i), out);
  }
  out.line_end();
  return out.finish();
}

// "%3d %s %3d  %3d %3lld:%2lld:%2lld %s\n"
bool write_number_section(const ReportInput& in, std::FILE* file) {
  if (in.totals.number_count <= 0) return true;
  ReportText out(file);
  out.text("Con Service Name         Nbr Cxrd  HH:MM:SS Number\n");
  for (std::size_t k = 0; k < in.numbers.size() && out.ok(); ++k) {
    const NumberRecord& r = in.numbers[k];
    // A number is given its service at its first connection; should it have
    // none, its name column stays empty rather than reading outside the list.
    const bool has_service =
        r.first_service >= 0 && static_cast<std::size_t>(r.first_service) < in.services.size();
    out.cell(int_cell(static_cast<std::int64_t>(k) + 1, 3));
    out.raw(" ", 1);
    if (has_service) out.field(in.services[static_cast<std::size_t>(r.first_service)].name);
    out.raw(" ", 1);
    out.cell(int_cell(r.dial_count, 3));
    out.raw("  ", 2);
    out.cell(int_cell(r.carrier_drops, 3));
    out.raw(" ", 1);
    write_duration(r.connect_seconds, out);
    out.raw(" ", 1);
    out.field(r.number);
    out.line_end();
  }
  return out.finish();
}
