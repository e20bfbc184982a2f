// The File transfers, Transfer aborts and Accessories used sections.
#include <bit>
#include <cstdint>
#include <cstring>

#include "report/report_sections.h"
#include "report/report_text.h"
#include "report/row_text.h"

namespace {

const char* direction_text(std::int32_t direction) { return direction != 0 ? "Upl " : "Dnl "; }

// Services are shown counted from 1.
std::int64_t service_number(std::int32_t index) { return std::int64_t{index} + 1; }

void write_protocol_legend(const ProtocolTable& protocols, ReportText& out) {
  for (int p = 1; p < kProtocolSlots; ++p) {
    const char(&name)[14] = protocols.names[p];
    if (name[0] == '\0') continue;
    char* c = out.room(row::kRoom);
    c = row::put_zero_padded2(c, p);
    c = row::put_raw(c, "    = ");
    c = row::put_field(c, name);
    out.commit(row::put_raw(c, "\r\n"));
  }
}

// "%s %s %s": the date, the time and the direction that begin a transfer's
// row and an abort's.
template <std::size_t D, std::size_t T>
char* put_when(char* c, const char (&date)[D], const char (&time)[T], std::int32_t direction) {
  c = row::put_field(c, date);
  c = row::put_raw(c, " ");
  c = row::put_field(c, time);
  c = row::put_raw(c, " ");
  std::memcpy(c, direction_text(direction), 4);
  return c + 4;
}

// "%s %s %s%s %7s %3lld   %02d  %6s %6lld %5.1f %5.1f %3d %6lld \n"
void write_transfer_row(const TransferRecord& t, ReportText& out) {
  char* c = put_when(out.room(row::kRoom), t.date, t.time, t.direction);
  c = row::put_field(c, t.filename);
  c = row::put_raw(c, " ");
  c = row::put_thousands<7>(c, t.bytes);
  c = row::put_raw(c, " ");
  c = row::put_int<3>(c, service_number(t.service));
  c = row::put_raw(c, "   ");
  c = row::put_zero_padded2(c, t.protocol);
  c = row::put_raw(c, "  ");
  c = row::put_thousands<6>(c, t.seconds);
  c = row::put_raw(c, " ");
  c = row::put_int<6>(c, t.cps);
  c = row::put_raw(c, " ");
  char* const reff = c;
  c = row::put_tenths<5>(c, static_cast<double>(t.reff));
  const auto reff_length = static_cast<std::size_t>(c - reff);
  c = row::put_raw(c, " ");
  // The two efficiencies are one figure for every transfer the log records:
  // the same bits make the same text.
  if (std::bit_cast<std::uint32_t>(t.ceff) == std::bit_cast<std::uint32_t>(t.reff)) {
    std::memcpy(c, reff, reff_length);
    c += reff_length;
  } else {
    c = row::put_tenths<5>(c, static_cast<double>(t.ceff));
  }
  c = row::put_raw(c, " ");
  c = row::put_int<3>(c, t.errors);
  c = row::put_raw(c, " ");
  c = row::put_int<6>(c, t.rate);
  out.commit(row::put_raw(c, " \r\n"));
}

// "%s %s %s%3lld %s %02d %s\n"
void write_abort_row(const AbortRecord& a, ReportText& out) {
  // Any kind but 0 reads the DOS error texts.
  const char* reason = reason_text(a.reason_kind != 0 ? 1 : 0, a.reason);
  char* c = put_when(out.room(row::kRoom), a.date, a.time, a.direction);
  c = row::put_int<3>(c, service_number(a.service));
  c = row::put_raw(c, " ");
  c = row::put_field(c, a.filename);
  c = row::put_raw(c, " ");
  c = row::put_zero_padded2(c, a.protocol);
  out.commit(row::put_raw(c, " "));
  out.text(reason);
  out.line_end();
}

// "%s %s %3lld %s %s\n", or "   " for the service.
void write_accessory_row(const AccessoryRecord& a, ReportText& out) {
  char* c = out.room(row::kRoom);
  c = row::put_field(c, a.date);
  c = row::put_raw(c, " ");
  c = row::put_field(c, a.time);
  c = row::put_raw(c, " ");
  // A run outside any service leaves the column short by one blank.
  if (a.service >= 0) {
    c = row::put_int<3>(c, service_number(a.service));
    c = row::put_raw(c, " ");
  } else {
    c = row::put_raw(c, "   ");
  }
  c = row::put_field(c, a.name);
  c = row::put_raw(c, " ");
  c = row::put_field(c, a.filename);
  out.commit(row::put_raw(c, "\r\n"));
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
