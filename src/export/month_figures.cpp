/*
 * Turns a store's records into plain rows and totals, only reading the store. month_figures copies
 * the stored totals first, then passes the same result to one helper per section, each appending
 * its rows. The lists are walked up to their count or their array limit, whichever is smaller;
 * protocols and rates go over a fixed range. The service and transfer helpers also build sums that
 * start from zero. Text fields lose trailing blanks and pass through utf8_from_cp437. The report_
 * counts, capped and complete keep their defaults here.
 */
#include "export/month_figures.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "console/cp437.h"
#include "stats/service_time.h"
#include "stats/stats.h"

namespace {

// A text field of a record, trailing blanks removed, in UTF-8.
template <std::size_t N>
std::string field_text(const char (&field)[N]) {
  // A field filled to its last byte has no NUL, so the search is bounded by N and N becomes the
  // length. "AB  " followed by a NUL gives 4, then 2 once the blanks are dropped.
  const void* nul = std::memchr(field, '\0', N);
  std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : N;
  while (n > 0 && field[n - 1] == ' ') --n;
  return utf8_from_cp437(field, n);
}

// Services are shown counted from 1.
int service_number(std::int32_t index) { return index < std::numeric_limits<int>::max() ? index + 1 : index; }

// Holds a 64-bit sum at the 32-bit maximum: 2147483650 becomes 2147483647 where a bare cast would
// wrap to a negative number.
std::int32_t clamp_to_int32(std::int64_t value) {
  return value > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(value);
}

void add_services(const StatisticsStore& store, MonthFigures& out) {
  const std::int32_t count = store.totals.service_count;
  for (int i = 0; i < count && i < kMaxServices; ++i) {
    const ServiceRecord& r = store.services[static_cast<std::size_t>(i)];
    // Added in 64 bits and then clamped, so this total stops at 2147483647 although its field is
    // wider.
    out.connections = clamp_to_int32(std::int64_t{out.connections} + r.connections);
    out.connect_seconds = add_sat(out.connect_seconds, r.connect_seconds);
    // Comes after the sums, so a service without connections still counts towards them and only
    // its row is left out.
    if (r.connections <= 0) continue;
    ServiceFigures row;
    // The place in the list, not in the rows: if only indexes 0 and 2 have connections, the rows
    // are numbered 1 and 3, which keeps them in step with the service numbers of transfers and
    // aborts.
    row.number = i + 1;
    row.name = field_text(r.name);
    row.connections = r.connections;
    row.transfers = std::int64_t{r.uploads} + r.downloads;
    row.uploads = r.uploads;
    row.upload_bytes = r.upload_bytes;
    row.downloads = r.downloads;
    row.download_bytes = r.download_bytes;
    row.aborts = r.aborts;
    // The divisor is uploads plus downloads; aborts are not part of it.
    row.efficiency = service_average(r.eff_sum, clamp_to_int32(row.transfers));
    row.connect_seconds = r.connect_seconds;
    row.time_service = is_time_service(r.name);
    out.service_rows.push_back(std::move(row));
  }
}

void add_numbers(const StatisticsStore& store, MonthFigures& out) {
  const std::int32_t count = store.totals.number_count;
  const std::int32_t services = store.totals.service_count;
  for (int k = 0; k < count && k < kMaxNumbers; ++k) {
    const NumberRecord& r = store.numbers[static_cast<std::size_t>(k)];
    NumberFigures row;
    row.number = k + 1;
    // The index must lie within both the count and the array, as the count may be larger than the
    // array. Otherwise the service name stays empty and the row is still written.
    if (r.first_service >= 0 && r.first_service < services && r.first_service < kMaxServices)
      row.service = field_text(store.services[static_cast<std::size_t>(r.first_service)].name);
    row.dials = r.dial_count;
    row.carrier_drops = r.carrier_drops;
    row.connect_seconds = r.connect_seconds;
    row.dial_number = field_text(r.number);
    out.number_rows.push_back(std::move(row));
  }
}

void add_transfers(const StatisticsStore& store, MonthFigures& out) {
  const std::int32_t count = store.totals.transfer_count;
  for (int i = 0; i < count && i < kMaxTransfers; ++i) {
    const TransferRecord& t = store.transfers[static_cast<std::size_t>(i)];
    TransferFigures row;
    row.date = field_text(t.date);
    row.time = field_text(t.time);
    row.upload = t.direction != 0;
    row.filename = field_text(t.filename);
    row.bytes = t.bytes;
    // Index 0 becomes 1 and -1 becomes 0; the largest int is left as it is, since adding 1 would
    // overflow.
    row.service = service_number(t.service);
    row.protocol = t.protocol;
    row.seconds = t.seconds;
    row.cps = t.cps;
    row.reff = t.reff;
    row.ceff = t.ceff;
    row.errors = t.errors;
    row.rate = t.rate;
    // These sums cover the records walked here, at most kMaxTransfers, while out.bytes and
    // out.seconds come from the store's own totals.
    if (row.upload) {
      out.upload_bytes = add_sat(out.upload_bytes, t.bytes);
      out.upload_seconds = add_sat(out.upload_seconds, t.seconds);
    } else {
      out.download_bytes = add_sat(out.download_bytes, t.bytes);
      out.download_seconds = add_sat(out.download_seconds, t.seconds);
    }
    out.transfer_rows.push_back(std::move(row));
  }
}

void add_aborts(const StatisticsStore& store, MonthFigures& out) {
  const std::int32_t count = store.totals.abort_count;
  for (int i = 0; i < count && i < kMaxAborts; ++i) {
    const AbortRecord& a = store.aborts[static_cast<std::size_t>(i)];
    AbortFigures row;
    row.date = field_text(a.date);
    row.time = field_text(a.time);
    row.upload = a.direction != 0;
    row.service = service_number(a.service);
    row.filename = field_text(a.filename);
    row.protocol = a.protocol;
    // Any kind but 0 reads the DOS error texts, as in the report.
    row.reason = reason_text(a.reason_kind != 0 ? 1 : 0, a.reason);
    out.abort_rows.push_back(std::move(row));
  }
}

void add_accessories(const StatisticsStore& store, MonthFigures& out) {
  const std::int32_t count = store.totals.accessory_count;
  for (int i = 0; i < count && i < kMaxAccessories; ++i) {
    const AccessoryRecord& a = store.accessories[static_cast<std::size_t>(i)];
    AccessoryFigures row;
    row.date = field_text(a.date);
    row.time = field_text(a.time);
    // Any negative index becomes 0, which no listed service can have because they start at 1.
    row.service = a.service >= 0 ? service_number(a.service) : 0;
    row.name = field_text(a.name);
    row.filename = field_text(a.filename);
    out.accessory_rows.push_back(std::move(row));
  }
}

void add_protocols(const StatisticsStore& store, const ProtocolTable& protocols, MonthFigures& out) {
  for (int slot = 0; slot < kProtocolSlots; ++slot) {
    const ProtocolRecord& p = store.protocols[static_cast<std::size_t>(slot)];
    const bool used = p.transfers > 0 || p.aborts > 0;
    // Slot 0 needs a transfer or an abort to get a row; the other slots need only a name, so a
    // named protocol that was never used gets a row of zeros.
    if (slot == 0 ? !used : protocols.names[slot][0] == '\0') continue;
    ProtocolFigures row;
    row.slot = slot;
    row.name = field_text(protocols.names[slot]);
    row.transfers = p.transfers;
    row.aborts = p.aborts;
    row.bytes = p.bytes;
    row.seconds = p.seconds;
    // Whole-number division, so 1000 bytes in 3 seconds give 333; the test keeps a zero time from
    // being divided by.
    row.cps = p.seconds > 0 ? p.bytes / p.seconds : 0;
    // With one transfer the sum already is the average; with none it is passed on undivided.
    row.efficiency = p.transfers > 1 ? shown_average(p.eff_sum, p.transfers) : static_cast<double>(p.eff_sum);
    out.protocol_rows.push_back(std::move(row));
  }
}

void add_rates(const StatisticsStore& store, MonthFigures& out) {
  const RateCounters& r = store.rates;
  // Index 0 is passed over, and the twelve rows are written even where their counts are zero.
  for (int i = 1; i <= 12; ++i) {
    RateFigures row;
    row.rate = connect_rates[i];
    row.calls = r.calls_by_rate[i];
    row.calls_percent = rate_percentage(r.calls_by_rate[i], store.totals.call_count);
    row.connections = r.conns_by_rate[i];
    // Measured against the calls, as the line for calls is, not against the connections.
    row.connections_percent = rate_percentage(r.conns_by_rate[i], store.totals.call_count);
    out.rate_rows.push_back(row);
  }
}

}  // namespace

MonthFigures month_figures(const StatisticsStore& store, const ProtocolTable& protocols, int year, int month) {
  const MonthTotals& t = store.totals;
  MonthFigures out;
  out.year = year;
  out.month = month;
  out.services = t.service_count;
  out.numbers = t.number_count;
  out.calls = t.call_count;
  out.transfers = t.transfer_count;
  out.uploads = t.upload_count;
  out.downloads = t.download_count;
  out.bytes = t.total_bytes;
  out.seconds = t.total_seconds;
  out.aborts = t.abort_count;
  out.accessories = t.accessory_count;
  out.cps = t.overall_cps;
  out.efficiency = shown_average(t.eff_sum, t.eff_count);
  add_services(store, out);
  add_numbers(store, out);
  add_transfers(store, out);
  add_aborts(store, out);
  add_accessories(store, out);
  add_protocols(store, protocols, out);
  add_rates(store, out);
  return out;
}

double shown_tenths(double value) {
  // printf's rounding, in any locale.
  char text[400];
  // The longest double in this form has a sign, 309 digits, a point and one decimal, which fits in
  // 400. No NUL is written, so the end pointer bounds the reading back: 12.34 becomes "12.3" and
  // then 12.3.
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  double shown = 0.0;
  std::from_chars(text, written.ptr, shown);
  return shown;
}

std::string utf8_from_cp437(const char* text, std::size_t limit) {
  // Printable ASCII is itself, and most names are nothing else: taken whole.
  std::size_t plain = 0;
  while (plain < limit && text[plain] >= 0x20 && text[plain] < 0x7F) ++plain;
  // Plain up to the limit or the NUL means there is nothing to convert; otherwise the plain start
  // is kept and conversion goes on from the byte that stopped the scan.
  if (plain == limit || text[plain] == '\0') return std::string(text, plain);
  std::string out(text, plain);
  for (std::size_t i = plain; i < limit && text[i] != '\0'; ++i) {
    // Four bytes are the most one character takes in UTF-8; 0x81, a u with diaeresis, takes two.
    char bytes[4];
    const int n = console::cp437_to_utf8(static_cast<std::uint8_t>(text[i]), bytes);
    out.append(bytes, static_cast<std::size_t>(n));
  }
  return out;
}
