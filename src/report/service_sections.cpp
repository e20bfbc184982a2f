// The Dial services and Dial numbers sections.
#include <cstdint>
#include <limits>

#include "report/report_sections.h"
#include "report/report_text.h"
#include "report/row_text.h"
#include "stats/service_time.h"

namespace {

// "%3lld:%2lld:%2lld"
char* put_duration(char* c, std::int64_t seconds) {
  // Minutes and seconds are padded with blanks, not zeros: 1 hour, 2 minutes and 5 seconds read "
  // 1: 2: 5". Hours of 1000 or more are printed whole and push the rest of the row right.
  const Duration d = split_duration(seconds);
  c = row::put_int<3>(c, d.hours);
  c = row::put_raw(c, ":");
  c = row::put_int<2>(c, d.minutes);
  c = row::put_raw(c, ":");
  return row::put_int<2>(c, d.seconds);
}

// "%3d %.18s %3d %3lld %3d %10s %3d %10s %3d %5.1f " and the connect time.
void write_service_row(const ServiceRecord& r, int index, ReportText& out) {
  // Added in 64 bits, so two large counts cannot overflow. The row shows this full sum; only the
  // divisor of the average is held to the 32-bit limit.
  const std::int64_t transfers = static_cast<std::int64_t>(r.uploads) + r.downloads;
  const std::int32_t n = transfers > std::numeric_limits<std::int32_t>::max()
                             ? std::numeric_limits<std::int32_t>::max()
                             : static_cast<std::int32_t>(transfers);
  // The mean comes back with 0.5 added: a sum of 285 over 3 transfers gives 95.5. Without
  // transfers the sum itself is returned, undivided.
  const float average = service_average(r.eff_sum, n);
  // Nothing else may be written to `out` between room and commit, as commit sets the buffer's fill
  // from the cursor alone.
  char* c = out.room(row::kRoom);
  c = row::put_int<3>(c, index + 1);
  c = row::put_raw(c, " ");
  // Cut at 18 characters but not padded: a name that ends sooner pulls the columns after it to the
  // left.
  c = row::put_text(c, r.name, 18);
  c = row::put_raw(c, " ");
  c = row::put_int<3>(c, r.connections);
  c = row::put_raw(c, " ");
  c = row::put_int<3>(c, transfers);
  c = row::put_raw(c, " ");
  c = row::put_int<3>(c, r.uploads);
  c = row::put_raw(c, " ");
  c = row::put_thousands<10>(c, r.upload_bytes);
  c = row::put_raw(c, " ");
  c = row::put_int<3>(c, r.downloads);
  c = row::put_raw(c, " ");
  c = row::put_thousands<10>(c, r.download_bytes);
  c = row::put_raw(c, " ");
  c = row::put_int<3>(c, r.aborts);
  c = row::put_raw(c, " ");
  c = row::put_tenths<5>(c, static_cast<double>(average));
  c = row::put_raw(c, " ");
  // A time service gets no connect time, so its row ends after the blank.
  if (!is_time_service(r.name)) c = put_duration(c, r.connect_seconds);
  out.commit(row::put_raw(c, "\r\n"));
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
  // A failed write shows in ok() only once the buffer has been handed to the stream, so some rows
  // may still be composed after the failure; finish() reports it in the end.
  for (std::size_t i = 0; i < in.services.size() && out.ok(); ++i) {
    const ServiceRecord& r = in.services[i];
    // A skipped service keeps its number. The numbers shown may have gaps, but they match the Con
    // column of the transfers, aborts and accessories.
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
    char* c = out.room(row::kRoom);
    c = row::put_int<3>(c, static_cast<std::int64_t>(k) + 1);
    c = row::put_raw(c, " ");
    // The name is written whole here, not cut to 18 characters as in the services table.
    if (has_service) c = row::put_field(c, in.services[static_cast<std::size_t>(r.first_service)].name);
    c = row::put_raw(c, " ");
    c = row::put_int<3>(c, r.dial_count);
    c = row::put_raw(c, "  ");
    c = row::put_int<3>(c, r.carrier_drops);
    c = row::put_raw(c, " ");
    c = put_duration(c, r.connect_seconds);
    c = row::put_raw(c, " ");
    c = row::put_field(c, r.number);
    out.commit(row::put_raw(c, "\r\n"));
  }
  return out.finish();
}
