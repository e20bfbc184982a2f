// The File transfers, Transfer aborts and Accessories used sections.
#include <cstdint>

#include "console/console.h"
#include "report/report_sections.h"

namespace {

using console::dos_printf;
using console::dos_write;

const char* direction_text(std::int32_t direction) { return direction != 0 ? "Upl " : "Dnl "; }

// Services are shown counted from 1.
long long service_number(std::int32_t index) { return static_cast<long long>(index) + 1; }

bool write_protocol_legend(const ProtocolTable& protocols, std::FILE* file) {
  for (int p = 1; p < kProtocolSlots; ++p) {
    const char* name = protocols.names[p];
    if (name[0] == '\0') continue;
    if (!dos_printf(file, "%02d    = %s\n", p, name)) return false;
  }
  return true;
}

bool write_transfer_row(const TransferRecord& t, std::FILE* file) {
  return dos_printf(file, "%s %s %s%s %7s %3lld   %02d  %6s %6lld %5.1f %5.1f %3d %6lld \n", t.date, t.time,
                    direction_text(t.direction), t.filename, format_thousands(t.bytes).c_str(),
                    service_number(t.service), t.protocol, format_thousands(t.seconds).c_str(),
                    static_cast<long long>(t.cps), static_cast<double>(t.reff), static_cast<double>(t.ceff), t.errors,
                    static_cast<long long>(t.rate));
}

bool write_abort_row(const AbortRecord& a, std::FILE* file) {
  // Any kind but 0 reads the DOS error texts.
  const char* reason = reason_text(a.reason_kind != 0 ? 1 : 0, a.reason);
  return dos_printf(file, "%s %s %s%3lld %s %02d %s\n", a.date, a.time, direction_text(a.direction),
                    service_number(a.service), a.filename, a.protocol, reason);
}

bool write_accessory_row(const AccessoryRecord& a, std::FILE* file) {
  if (!dos_printf(file, "%s %s ", a.date, a.time)) return false;
  // A run outside any service leaves the column short by one blank.
  const bool ok = a.service >= 0 ? dos_printf(file, "%3lld ", service_number(a.service)) : dos_write(file, "   ");
  return ok && dos_printf(file, "%s %s\n", a.name, a.filename);
}

}  // namespace

bool write_transfer_section(const Stats& s, std::FILE* file) {
  const std::int32_t count = s.store.totals.transfer_count;
  if (count <= 0) return true;
  if (!write_protocol_legend(s.protocols, file)) return false;
  if (!dos_write(file,
                 "Date     "
                 "Time  "
                 "Dir "
                 "Filename      "
                 "  Bytes "
                 "Con "
                 "Prot "
                 "   SECS "
                 "   CPS "
                 " REFF "
                 " CEFF "
                 "ERR "
                 "  RATE\n")) {
    return false;
  }
  for (int i = 0; i < count && i < kMaxTransfers; ++i) {
    if (!write_transfer_row(s.store.transfers[static_cast<std::size_t>(i)], file)) return false;
  }
  return dos_write(file, "\n");
}

bool write_abort_section(const Stats& s, std::FILE* file) {
  const std::int32_t count = s.store.totals.abort_count;
  if (count <= 0) return true;
  if (!dos_write(file,
                 "Transfer Aborts\n"
                 "Date     "
                 "Time  "
                 "Dir "
                 "Con "
                 "Filename    "
                 "Prot "
                 "Reason\n")) {
    return false;
  }
  for (int i = 0; i < count && i < kMaxAborts; ++i) {
    if (!write_abort_row(s.store.aborts[static_cast<std::size_t>(i)], file)) return false;
  }
  return true;
}

bool write_accessory_section(const Stats& s, std::FILE* file) {
  const std::int32_t count = s.store.totals.accessory_count;
  if (count <= 0) return true;
  if (!dos_write(file,
                 "Accessories Used\n"
                 "Date     "
                 "Time  "
                 "Con "
                 "Accessory Name           "
                 "Filename\n")) {
    return false;
  }
  for (int i = 0; i < count && i < kMaxAccessories; ++i) {
    if (!write_accessory_row(s.store.accessories[static_cast<std::size_t>(i)], file)) return false;
  }
  return dos_write(file, "\n");
}
