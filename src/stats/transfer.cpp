/*
 * Books one transfer line into the month's store and redraws the figures it changes. The line's
 * numbers are told to the listener, if there is one, then added to the protocol, direction,
 * service and month sums, and a record is put at the end of the transfer list. Rate and service
 * are not on the line: they come from the connection state as it stands.
 */
#include "stats/cells.h"
#include "stats/log_columns.h"
#include "stats/service_time.h"
#include "stats/stats.h"

namespace {

constexpr int kFileCol = log_columns::kFile;
constexpr int kBytesFieldCol = log_columns::kBytes;
constexpr int kHoursCol = log_columns::kHours;  // then minutes and seconds, "hh:mm:ss"
constexpr int kErrorsCol = log_columns::kErrors;

std::int64_t transfer_seconds(const LogLine& line) {
  const std::int64_t t = read_duration(line, kHoursCol);
  // At least one second, so no division by this value, or by a sum that includes it, meets zero.
  return t < 1 ? 1 : t;
}

void tell_transfer(Stats& s, const LogLine& line, int slot, Direction dir, std::int64_t bytes, std::int64_t seconds,
                   std::int32_t errors) {
  TransferEvent e;
  // The event points into this local buffer, so a listener that keeps the name must copy it.
  char file[kFileEventChars + 1] = {};
  describe_file_event(e, s, line, slot, dir, file);
  e.bytes = bytes;
  e.seconds = seconds;
  e.cps = e.bytes / e.seconds;
  e.rate = s.store.conn.current_rate;
  e.errors = errors;
  e.efficiency = transfer_efficiency(e.cps, e.rate);
  s.events->transferred(e);
}

}  // namespace

Recorded on_transfer(Stats& s, const LogLine& line, int slot, Direction dir) {
  StatisticsStore& st = s.store;
  MonthTotals& t = st.totals;
  // Read once for the event and the record.
  const std::int64_t bytes = read_number(line, kBytesFieldCol);
  const std::int64_t seconds = transfer_seconds(line);
  const std::int32_t errors = read_number(line, kErrorsCol);
  // Told before the full-list check, so the listener also hears of transfers the store has no room
  // for.
  if (s.events) [[unlikely]]
    tell_transfer(s, line, slot, dir, bytes, seconds, errors);
  // The month's list is full: this transfer is not recorded, reading goes on.
  if (t.transfer_count >= kMaxTransfers) return Recorded::ListFull;
  if (slot < 0 || slot >= kProtocolSlots) slot = 0;
  const bool shown = slot > 0;
  const std::int16_t colour = s.protocols.colours[slot];
  const std::int16_t row = ProtocolRows[slot];
  ProtocolRecord& proto = st.protocols[static_cast<std::size_t>(slot)];

  count_up(proto.transfers);
  if (shown) show_count(s, proto.transfers, colour, row, kCountCol);

  proto.bytes = add_sat(proto.bytes, bytes);
  proto.seconds = add_sat(proto.seconds, seconds);
  // The rate of the sums, not a mean of rates: 1000 bytes in 10 s and 9000 in 30 s give 250, not
  // 200.
  const std::int64_t proto_cps = proto.bytes / proto.seconds;

  const std::int64_t cps = bytes / seconds;
  const float efficiency = transfer_efficiency(cps, st.conn.current_rate);
  proto.eff_sum = add_efficiency(proto.eff_sum, efficiency);
  // A lone transfer shows its own efficiency without the added 0.5; 90 and 95 together show 185 /
  // 2 + 0.5 = 93.0.
  const double proto_average =
      proto.transfers > 1 ? shown_average(proto.eff_sum, proto.transfers) : static_cast<double>(efficiency);

  if (dir == Direction::Upload) {
    count_up(t.upload_count);
    show_count(s, t.upload_count, kAttrUploads, kUploadsCell);
    show_status(s, "Upl           ");
  } else {
    count_up(t.download_count);
    show_count(s, t.download_count, kAttrDownloads, kDownloadsCell);
    show_status(s, "Dnl           ");
  }
  if (shown) show_figures(s, proto.bytes, proto.seconds, proto_cps, proto_average, colour, row);

  TransferRecord& r = st.transfers[static_cast<std::size_t>(t.transfer_count)];
  // store_reset leaves old transfers in place, so a reused record is cleared first.
  r = TransferRecord{};
  take_field<kFileCol>(line, r.filename);
  copy_date(line, r.date);
  copy_time(line, r.time);
  r.protocol = slot;
  r.service = st.conn.current_service;
  r.rate = st.conn.current_rate;
  r.cps = cps;
  r.direction = dir == Direction::Upload ? 1 : 0;
  r.bytes = bytes;
  r.seconds = seconds;
  r.reff = efficiency;
  r.ceff = efficiency;
  r.errors = errors;

  ServiceRecord& service = st.services[static_cast<std::size_t>(st.conn.current_service)];
  if (dir == Direction::Upload) {
    service.upload_bytes = add_sat(service.upload_bytes, bytes);
    count_up(service.uploads);
  } else {
    service.download_bytes = add_sat(service.download_bytes, bytes);
    count_up(service.downloads);
  }
  service.eff_sum = add_efficiency(service.eff_sum, efficiency);

  t.total_bytes = add_sat(t.total_bytes, bytes);
  t.total_seconds = add_sat(t.total_seconds, seconds);
  t.eff_sum = add_efficiency(t.eff_sum, efficiency);
  count_up(t.eff_count);
  t.overall_cps = t.total_bytes / t.total_seconds;
  show_figures(s, t.total_bytes, t.total_seconds, t.overall_cps, shown_average(t.eff_sum, t.eff_count), kAttrTotals,
               kTotalsRow);

  // Raised last, as it is the index of the record filled above; after index 699 the next transfer
  // gets ListFull.
  ++t.transfer_count;
  show_count(s, t.transfer_count, kAttrTotals, kTotalsRow, kCountCol);
  return Recorded::Yes;
}
