// The File transfers, Transfer aborts and Accessories used sections.
#include <bit>
#include <cstdint>

#include "report/report_sections.h"
#include "report/report_text.h"

namespace {

const char* direction_text(std::int32_t direction) { return direction != 0 ? "Upl " : "Dnl "; }

// Services are shown counted from 1.
std::int64_t service_number(std::int32_t index) { return std::int64_t{index} + 1; }

void write_protocol_legend(const ProtocolTable& protocols, ReportText& out) {
  for (int p = 1; p < kProtocolSlots; ++p) {
    const char(&name)[14] = protocols.names[p];
    if (name[0] == '\0') continue;
    out.cell(zero_padded_cell(p, 2));
    out.raw("    = ", 6);
    out.field(name);
    out.line_end();
  }
}

// "%s %s %s%s %7s %3lld   %02d  %6s %6lld %5.1f %5.1f %3d %6lld \n"
void write_transfer_row(const TransferRecord& t, ReportText& out) {
  out.field(t.date);
  out.raw(" ", 1);
  out.field(t.time);
  out.raw(" ", 1);
  out.raw(direction_text(t.direction), 4);
  out.field(t.filename);
  out.raw(" ", 1);
  out.cell(thousands_cell(t.bytes, 7));
  out.raw(" ", 1);
  out.cell(int_cell(service_number(t.service), 3));
  out.raw("   ", 3);
  out.cell(zero_padded_cell(t.protocol, 2));
  out.raw("  ", 2);
  out.cell(thousands_cell(t.seconds, 6));
  out.raw(" ", 1);
  out.cell(int_cell(t.cps, 6));
  out.raw(" ", 1);
  const CellText reff = tenths_cell(static_cast<double>(t.reff), 5);
  out.cell(reff);
  out.raw(" ", 1);
  // The two efficiencies are one figure for every transfer the log records:
  // the same bits make the same text.
  const bool same = std::bit_cast<std::uint32_t>(t.ceff) == std::bit_cast<std::uint32_t>(t.reff);
  out.cell(same ? reff : tenths_cell(static_cast<double>(t.ceff), 5));
  out.raw(" ", 1);
  out.cell(int_cell(t.errors, 3));
  out.raw(" ", 1);
  out.cell(int_cell(t.rate, 6));
  out.raw(" \r\n", 3);
}

// "%s %s %s%3lld %s %02d %s\n"
void write_abort_row(const AbortRecord& a, ReportText& out) {
  // Any kind but 0 reads the DOS error texts.
  const char* reason = reason_text(a.reason_kind != 0 ? 1 : 0, a.reason);
  out.field(a.date);
  out.raw(" ", 1);
  out.field(a.time);
  out.raw(" ", 1);
  out.raw(direction_text(a.direction), 4);
  out.cell(int_cell(service_number(a.service), 3));
  out.raw(" ", 1);
  out.field(a.filename);
  out.raw(" ", 1);
  out.cell(zero_padded_cell(a.protocol, 2));
  out.raw(" ", 1);
  out.text(reason);
  out.line_end();
}

// "%s %s %3lld %s %s\n", or "   " for the service.
void write_accessory_row(const AccessoryRecord& a, ReportText& out) {
  out.field(a.date);
  out.raw(" ", 1);
  out.field(a.time);
  out.raw(" ", 1);
  // A run outside any service leaves the column short by one blank.
  if (a.service >= 0) {
    out.cell(int_cell(service_number(a.service), 3));
    out.raw(" ", 1);
  } else {
    out.raw("   ", 3);
  }
  out.field(a.name);
  out.raw(" ", 1);
  out.field(a.filename);
  out.line_end();
}

}  // namespace

bool write_transfer_section(const ReportInput& in, std::FILE* file) {
  if (in.totals.transfer_count <= 0) return true;
  ReportText out(file);
  write_protocol_legend(in.protocols, out);
  out.text(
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
      "  RATE\n");
  for (std::size_t i = 0; i < in.transfers.size() && out.ok(); ++i) write_transfer_row(in.transfers[i], out);
  out.line_end();
  return out.finish();
}

bool write_abort_section(const ReportInput& in, std::FILE* file) {
  if (in.totals.abort_count <= 0) return true;
  ReportText out(file);
  out.text(
      "Transfer Aborts\n"
      "Date     "
      "Time  "
      "Dir "
      "Con "
      "Filename    "
      "Prot "
      "Reason\n");
  for (std::size_t i = 0; i < in.aborts.size() && out.ok(); ++i) write_abort_row(in.aborts[i], out);
  return out.finish();
}

bool write_accessory_section(const ReportInput& in, std::FILE* file) {
  if (in.totals.accessory_count <= 0) return true;
  ReportText out(file);
  out.text(
      "Accessories Used\n"
      "Date     "
      "Time  "
      "Con "
      "Accessory Name           "
      "Filename\n");
  for (std::size_t i = 0; i < in.accessories.size() && out.ok(); ++i) write_accessory_row(in.accessories[i], out);
  out.line_end();
  return out.finish();
}
