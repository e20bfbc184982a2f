// The Dial services and Dial numbers sections.
#include <cstdint>
#include <cstring>
#include <limits>

#include "console/console.h"
#include "report/report_sections.h"

namespace {

using console::dos_printf;
using console::dos_write;

// Its connections take no time in the report.
constexpr char kTimeService[] = "USNAVAL OBSERVATORY";

bool is_time_service(const char* name) { return std::strncmp(name, kTimeService, sizeof kTimeService - 1) == 0; }

bool write_service_row(const ServiceRecord& r, int index, std::FILE* file) {
  const std::int64_t transfers = static_cast<std::int64_t>(r.uploads) + r.downloads;
  const std::int32_t n = transfers > std::numeric_limits<std::int32_t>::max()
                             ? std::numeric_limits<std::int32_t>::max()
                             : static_cast<std::int32_t>(transfers);
  const float average = service_average(r.eff_sum, n);
  if (!dos_printf(file, "%3d %.18s %3d %3lld %3d %10s %3d %10s %3d %5.1f ", index + 1, r.name, r.connections,
                  static_cast<long long>(transfers), r.uploads, format_thousands(r.upload_bytes).c_str(),
                  r.downloads, format_thousands(r.download_bytes).c_str(), r.aborts, static_cast<double>(average))) {
    return false;
  }
  if (!is_time_service(r.name)) {
    const Duration d = split_duration(r.connect_seconds);
    if (!dos_printf(file, "%3lld:%2lld:%2lld", d.hours, d.minutes, d.seconds)) return false;
  }
  return dos_write(file, "\n");
}

}  // namespace

bool write_service_section(const Stats& s, std::FILE* file) {
  const std::int32_t count = s.store.totals.service_count;
  if (count <= 0) return true;
  if (!dos_write(file,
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
                 " HH:MM:SS\n")) {
    return false;
  }
  for (int i = 0; i < count && i < kMaxServices; ++i) {
    const ServiceRecord& r = s.store.services[static_cast<std::size_t>(i)];
    if (r.connections <= 0) continue;
    if (!write_service_row(r, i, file)) return false;
  }
  return dos_write(file, "\n");
}

bool write_number_section(const Stats& s, std::FILE* file) {
  const std::int32_t count = s.store.totals.number_count;
  if (count <= 0) return true;
  if (!dos_write(file, "Con Service Name         Nbr Cxrd  HH:MM:SS Number\n")) return false;
  const std::int32_t services = s.store.totals.service_count;
  for (int k = 0; k < count && k < kMaxNumbers; ++k) {
    const NumberRecord& r = s.store.numbers[static_cast<std::size_t>(k)];
    // A number is given its service at its first connection; should it have
    // none, its name column stays empty rather than reading outside the list.
    const bool has_service = r.first_service >= 0 && r.first_service < services && r.first_service < kMaxServices;
    const char* name = has_service ? s.store.services[static_cast<std::size_t>(r.first_service)].name : "";
    const Duration d = split_duration(r.connect_seconds);
    if (!dos_printf(file, "%3d %s %3d  %3d %3lld:%2lld:%2lld %s\n", k + 1, name, r.dial_count, r.carrier_drops,
                    d.hours, d.minutes, d.seconds, r.number)) {
      return false;
    }
  }
  return true;
}
