/*
 * Keeps exact per-month sums of calls, transfers, aborts and accessory runs, by service, number,
 * protocol and connect rate, and passes each event with a row to a LedgerRows sink as it comes.
 * The event methods add to the open month's totals and to the named tables, and tell() sends the
 * row on, or holds it until begin() gives the first month its label. finish() sets the sums beside
 * the report's own counts, turns them into MonthFigures and empties the tables. The service and
 * number of the last connection outlive finish(), so events that follow are still counted under
 * them.
 */
#include "export/exact_month.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "stats/service_time.h"
#include "stats/stats.h"

namespace {

// The average and percentage helpers are given 32-bit counts, so a larger count is held at the
// limit instead of wrapping: 3,000,000,000 becomes 2,147,483,647.
std::int32_t clamp_to_int32(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// add_sat(v, 1), made here where every event counts several.
std::int64_t plus_one(std::int64_t v) { return v == std::numeric_limits<std::int64_t>::max() ? v : v + 1; }

// The slot is an index into connect_rates, shared by both rate arrays of the totals; -1 means the
// rate is not in the table, and callers must test for it before indexing.
int rate_slot_of(std::int64_t rate) {
  for (int i = 0; i < kRateSlots; ++i)
    if (connect_rates[i] == rate) return i;
  return -1;
}

// The protocol table pads its names.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Still a view into the caller's text, so it lives no longer than that text; a name of blanks
  // only comes back empty.
  return text;
}

// Names are a dozen bytes or so, hashed eight at a time (a name's place
// in its table decides no order: the list keeps the order they came in).
std::size_t name_hash(std::string_view name) {
  // The length goes into the seed because the tail is padded with zeros: without it, a name and
  // the same name with a zero byte after it would hash alike.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
  const char* p = name.data();
  std::size_t n = name.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    // Copied rather than read through a cast pointer, as a name may start at any address.
    std::memcpy(&w, p, sizeof w);
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  // The last 0 to 7 bytes, lowest first; a six-byte name skips the loop above and is hashed from
  // here alone.
  std::uint64_t tail = 0;
  for (std::size_t i = 0; i < n; ++i) tail |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  h = (h ^ tail) * 0xc4ceb9fe1a85ec53ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// Names stay in code page 437 in the tables and in the rows told; they are converted only when
// finish() builds the month's figures.
std::string utf8(std::string_view text) { return utf8_from_cp437(text.data(), text.size()); }

using stamp_text::two_digits;

}  // namespace

// Reads month, day and two-digit year at offsets 0, 3 and 6, without looking at the separators.
// The day is checked against 31 whatever the month, so 02/31 passes. On false `out` is untouched;
// on true it holds ten characters with no terminator.
bool iso_date(const char* date, char (&out)[10]) {
  int month = 0, day = 0, year = 0;
  if (!two_digits(date, month) || !two_digits(date + 3, day) || !two_digits(date + 6, year)) return false;
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  const int full = full_year(year);
  out[0] = static_cast<char>('0' + full / 1000);
  out[1] = static_cast<char>('0' + full / 100 % 10);
  out[2] = static_cast<char>('0' + full / 10 % 10);
  out[3] = static_cast<char>('0' + full % 10);
  out[4] = '-';
  // A blank in the tens place becomes '0', so that the field keeps its two digits.
  out[5] = date[0] == ' ' ? '0' : date[0];
  out[6] = date[1];
  out[7] = '-';
  out[8] = date[3] == ' ' ? '0' : date[3];
  out[9] = date[4];
  return true;
}

bool iso_stamp(const EventStamp& when, char (&out)[17]) {
  // Set before anything can fail, so a caller that ignores the result finds an empty string.
  out[0] = '\0';
  char date[10], time[5];
  if (!iso_date(when.date, date) || !iso_time(when.time, time)) return false;
  std::memcpy(out, date, 10);
  out[10] = 'T';
  // Ten characters of date, the 'T', five of time and the terminator fill the 17 exactly.
  std::memcpy(out + 11, time, 5);
  out[16] = '\0';
  return true;
}

// A row told before the first month began, with its own copies of the names.
struct MonthLedger::HeldRow {
  enum class Kind { Transfer, Abort, Accessory } kind;
  TransferRow transfer;
  AbortRow abort;
  AccessoryRow accessory;
  std::string service, number, file, protocol, name;

  template <typename Row>
  Row& as() {
    // The branches return different types, so the choice has to be made at compile time; `kind` is
    // not consulted, and the caller must ask for the type that was held.
    if constexpr (std::is_same_v<Row, TransferRow>) return transfer;
    else if constexpr (std::is_same_v<Row, AbortRow>) return abort;
    else return accessory;
  }
  RowContext& context() {
    // The casts give all three branches one type, which the conditional operator needs.
    return kind == Kind::Transfer ? static_cast<RowContext&>(transfer)
           : kind == Kind::Abort  ? static_cast<RowContext&>(abort)
                                  : static_cast<RowContext&>(accessory);
  }
  // Call once the row sits where it stays: the row's views point into the copies.
  template <typename Row>
  void hold(const Row& row) {
    kind = std::is_same_v<Row, TransferRow> ? Kind::Transfer
           : std::is_same_v<Row, AbortRow>  ? Kind::Abort
                                            : Kind::Accessory;
    as<Row>() = row;
    service = row.service;
    number = row.number;
    file = row.file;
    if constexpr (requires { row.protocol; }) protocol = row.protocol;
    else name = row.name;
    point();
  }
  // Views into the copies.
  void point() {
    RowContext& c = context();
    c.service = service;
    c.number = number;
    transfer.file = abort.file = accessory.file = file;
    transfer.protocol = abort.protocol = protocol;
    accessory.name = name;
  }
};

namespace {
// Overloads, so that the one tell() template reaches the sink's method for its row type.
void hand_on(LedgerRows& to, const TransferRow& row) { to.transfer(row); }
void hand_on(LedgerRows& to, const AbortRow& row) { to.abort(row); }
void hand_on(LedgerRows& to, const AccessoryRow& row) { to.accessory(row); }
}  // namespace

MonthLedger::MonthLedger(LedgerRows* rows) : rows_(rows) {}
MonthLedger::~MonthLedger() = default;

template <typename Sums>
void MonthLedger::Named<Sums>::clear() {
  list.clear();
  // The slots are zeroed but keep their number, so a following month with as many names need not
  // grow the table again.
  std::fill(slots.begin(), slots.end(), 0);
}

// Open addressing with linear probing: `slots` holds positions in `list` plus one, so that 0 can
// mean free. The result is a position, which stays good while the list grows, until clear().
template <typename Sums>
std::size_t MonthLedger::Named<Sums>::find_or_add(std::string_view name) {
  auto key = [](const Sums& sums) -> const std::string& {
    if constexpr (requires { sums.name; }) return sums.name;
    else return sums.number;
  };
  // At most half full, so that a probe soon meets a free slot.
  if ((list.size() + 1) * 2 > slots.size()) {
    // The size starts at 16 and doubles, so it stays a power of two and `size - 1` works as a
    // mask. With eight names in the list the next call finds (8 + 1) * 2 = 18 > 16 and goes to 32
    // slots, even if it asks for a known name.
    slots.assign(std::max<std::size_t>(16, slots.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = 0; at < list.size(); ++at) {
      // Every name is placed anew, since its slot depends on the mask; the list itself keeps its
      // order.
      std::size_t slot = name_hash(key(list[at])) & mask;
      while (slots[slot] != 0) slot = (slot + 1) & mask;
      slots[slot] = static_cast<std::uint32_t>(at + 1);
    }
  }
  const std::size_t mask = slots.size() - 1;
  std::size_t slot = name_hash(name) & mask;
  // Ends for a new name too, because at least half of the slots are free.
  for (; slots[slot] != 0; slot = (slot + 1) & mask) {
    const std::size_t at = slots[slot] - 1;
    if (key(list[at]) == name) return at;
  }
  const std::size_t at = list.size();
  list.emplace_back();
  if constexpr (requires { list.back().name; }) list.back().name = name;
  else list.back().number = name;
  slots[slot] = static_cast<std::uint32_t>(at + 1);
  return at;
}

RowContext MonthLedger::context(const EventStamp& when) const {
  RowContext c;
  // A negative year is written as 0, here as in begin() and finish(), so that rows and figures of
  // a month agree.
  c.year = std::max(label_.year, 0);
  c.month = label_.month;
  c.when = when;
  c.service = service_;
  c.number = number_;
  return c;
}

MonthLedger::ServiceSums* MonthLedger::open_service() {
  // Before the log's first connection nothing is open: counted in no service.
  if (!any_connection_) return nullptr;
  // The entry is looked up only when an event needs it. After finish() has emptied the tables, the
  // first such event enters the still remembered service into the new month, with no connections
  // of its own.
  if (open_service_ == kNone) {
    const std::size_t known = services_.list.size();
    open_service_ = services_.find_or_add(service_);
    // Whether it is the time service is read once, when it first comes.
    if (services_.list.size() != known) services_.list.back().time_service = is_time_service(service_.c_str());
  }
  return &services_.list[open_service_];
}

MonthLedger::NumberSums* MonthLedger::open_number() {
  if (!any_connection_) return nullptr;
  if (open_number_ == kNone) open_number_ = numbers_.find_or_add(number_);
  return &numbers_.list[open_number_];
}

// Returns a position for `protocols_.list`. The size test comes first because last_protocol_ may
// name no entry, as after finish().
std::size_t MonthLedger::protocol_index(std::string_view name) {
  // Most transfers follow one of the same protocol.
  if (last_protocol_ < protocols_.list.size() && protocols_.list[last_protocol_].name == name) return last_protocol_;
  last_protocol_ = protocols_.find_or_add(name);
  return last_protocol_;
}

// Called at the start of each month; the label is taken every time, but the held rows are dealt
// with only at the first.
void MonthLedger::begin(const LogMonth& label) {
  label_ = label;
  const bool first = !begun_;
  begun_ = true;
  if (!first) return;
  for (HeldRow& h : held_) {
    RowContext& c = h.context();
    // These rows were made before there was a label, so their year and month are filled in now.
    c.year = std::max(label.year, 0);
    c.month = label.month;
    if (!rows_) continue;
    if (h.kind == HeldRow::Kind::Transfer) rows_->transfer(h.transfer);
    if (h.kind == HeldRow::Kind::Abort) rows_->abort(h.abort);
    if (h.kind == HeldRow::Kind::Accessory) rows_->accessory(h.accessory);
  }
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<HeldRow>().swap(held_);
}

template <typename Row>
void MonthLedger::tell(const Row& row) {
  if (begun_) {
    if (rows_) hand_on(*rows_, row);
    return;
  }
  held_.emplace_back().hold(row);
}

void MonthLedger::connected(const ConnectEvent& e) {
  // A connection to the service or number of the one before finds its
  // entry where that one left it.
  if (!any_connection_ || service_ != e.service) {
    service_ = e.service;
    open_service_ = kNone;
  }
  if (!any_connection_ || number_ != e.number) {
    number_ = e.number;
    open_number_ = kNone;
  }
  connected_ = true;
  any_connection_ = true;
  totals_.calls = plus_one(totals_.calls);
  NumberSums& number = *open_number();
  number.dials = plus_one(number.dials);
  // A number dialled for several services in a month keeps the first of them.
  if (number.service.empty()) number.service = service_;
  ServiceSums& service = *open_service();
  service.connections = plus_one(service.connections);
  // The rate table counts as the report's: a line without a rate keeps the last one.
  if (e.rate >= 0) rate_ = e.rate;
  // A rate outside the table leaves the call in totals_.calls but in no rate slot, so the slots
  // may add up to less than the calls.
  const int slot = rate_slot_of(rate_);
  if (slot >= 0) {
    totals_.calls_by_rate[slot] = plus_one(totals_.calls_by_rate[slot]);
    totals_.conns_by_rate[slot] = plus_one(totals_.conns_by_rate[slot]);
    rate_index_ = slot;
    rate_counted_ = true;
  }
}

// Moves a connection between slots instead of counting another. A change with no connection open,
// or to a rate not in the table, is ignored and leaves rate_ as it was.
void MonthLedger::rate_changed(std::int64_t rate) {
  const int slot = rate_slot_of(rate);
  if (!connected_ || slot < 0) return;
  rate_ = rate;
  auto move = [&](std::int64_t(&counts)[kRateSlots]) {
    if (rate_index_ >= 0 && rate_index_ < kRateSlots) counts[rate_index_] -= 1;
    counts[slot] = plus_one(counts[slot]);
  };
  move(totals_.conns_by_rate);
  if (rate_counted_)
    move(totals_.calls_by_rate);
  else
    rate_counted_ = true;
  rate_index_ = slot;
}

void MonthLedger::disconnected(const DisconnectEvent& e) {
  // The time service's seconds are left out of its own sum, and so out of the month's connect
  // time, but the number below still gets them.
  if (ServiceSums* service = open_service())
    if (!service->time_service) service->connect_seconds = add_sat(service->connect_seconds, e.seconds);
  if (NumberSums* number = open_number()) {
    if (e.carrier_lost) number->carrier_drops = plus_one(number->carrier_drops);
    number->connect_seconds = add_sat(number->connect_seconds, e.seconds);
  }
  // any_connection_ stays set: events after the hang-up still count for the last service, while
  // rate changes are ignored until the next connection.
  connected_ = false;
}

// Each transfer is added to the month, to its protocol and to the open service, if there is one;
// numbers keep no transfer sums. Any direction but Upload counts as a download.
void MonthLedger::transferred(const TransferEvent& e) {
  const bool upload = e.direction == Direction::Upload;
  MonthSums& t = totals_;
  t.transfers = plus_one(t.transfers);
  if (upload) {
    t.uploads = plus_one(t.uploads);
    t.upload_bytes = add_sat(t.upload_bytes, e.bytes);
    t.upload_seconds = add_sat(t.upload_seconds, e.seconds);
  } else {
    t.downloads = plus_one(t.downloads);
    t.download_bytes = add_sat(t.download_bytes, e.bytes);
    t.download_seconds = add_sat(t.download_seconds, e.seconds);
  }
  t.eff_sum = add_efficiency(t.eff_sum, e.efficiency);
  ProtocolSums& p = protocols_.list[protocol_index(trimmed(e.protocol))];
  p.transfers = plus_one(p.transfers);
  p.bytes = add_sat(p.bytes, e.bytes);
  p.seconds = add_sat(p.seconds, e.seconds);
  p.eff_sum = add_efficiency(p.eff_sum, e.efficiency);
  if (ServiceSums* s = open_service()) {
    if (upload) {
      s->uploads = plus_one(s->uploads);
      s->upload_bytes = add_sat(s->upload_bytes, e.bytes);
    } else {
      s->downloads = plus_one(s->downloads);
      s->download_bytes = add_sat(s->download_bytes, e.bytes);
    }
    s->eff_sum = add_efficiency(s->eff_sum, e.efficiency);
  }
  TransferRow row;
  static_cast<RowContext&>(row) = context(e.when);
  row.upload = upload;
  row.file = e.file;
  // The table's trimmed name, not the padded one of the event.
  row.protocol = p.name;
  row.bytes = e.bytes;
  row.seconds = e.seconds;
  row.cps = e.cps;
  row.rate = e.rate;
  row.errors = e.errors;
  row.efficiency = e.efficiency;
  tell(row);
}

void MonthLedger::aborted(const AbortEvent& e) {
  totals_.aborts = plus_one(totals_.aborts);
  // An abort alone is enough to enter a protocol, so finish() can give a protocol row with no
  // transfers.
  ProtocolSums& p = protocols_.list[protocol_index(trimmed(e.protocol))];
  p.aborts = plus_one(p.aborts);
  if (ServiceSums* s = open_service()) s->aborts = plus_one(s->aborts);
  AbortRow row;
  static_cast<RowContext&>(row) = context(e.when);
  row.upload = e.direction == Direction::Upload;
  row.file = e.file;
  row.protocol = p.name;
  row.reason = e.reason;
  row.reason_kind = e.reason_kind != 0 ? 1 : 0;
  // Any kind but 0 reads the DOS error texts, as in the report.
  row.reason_text = reason_text(row.reason_kind, e.reason);
  tell(row);
}

void MonthLedger::accessory_run(const AccessoryEvent& e) {
  totals_.accessories = plus_one(totals_.accessories);
  AccessoryRow row;
  static_cast<RowContext&>(row) = context(e.when);
  row.name = e.name;
  row.file = e.file;
  tell(row);
}


// Appends the rate rows, so `out` must come with none.
void put_month_sums(MonthFigures& out, const MonthSums& s) {
  out.calls = s.calls;
  out.transfers = s.transfers;
  out.uploads = s.uploads;
  out.upload_bytes = s.upload_bytes;
  out.upload_seconds = s.upload_seconds;
  out.downloads = s.downloads;
  out.download_bytes = s.download_bytes;
  out.download_seconds = s.download_seconds;
  out.bytes = add_sat(s.upload_bytes, s.download_bytes);
  out.seconds = add_sat(s.upload_seconds, s.download_seconds);
  out.aborts = s.aborts;
  out.accessories = s.accessories;
  // Whole division: 10,000 bytes in 3 seconds give 3333; without any seconds the speed is 0
  // instead of a division by zero.
  out.cps = out.seconds > 0 ? out.bytes / out.seconds : 0;
  out.efficiency = shown_average(s.eff_sum, clamp_to_int32(s.transfers));
  // Twelve rows are made even where the counts are 0. Slot 0 gets none, so calls counted there are
  // in the total but in no row.
  for (int i = 1; i <= 12; ++i) {
    RateFigures row;
    row.rate = connect_rates[i];
    row.calls = s.calls_by_rate[i];
    row.calls_percent = rate_percentage(clamp_to_int32(row.calls), clamp_to_int32(s.calls));
    row.connections = s.conns_by_rate[i];
    // The share is of the calls, as for the row's calls, not of the connections.
    row.connections_percent = rate_percentage(clamp_to_int32(row.connections), clamp_to_int32(s.calls));
    out.rate_rows.push_back(row);
  }
}

// Needs uploads and downloads filled in; transfers is derived from them here.
void finish_row(ServiceFigures& row, float eff_sum) {
  row.transfers = add_sat(row.uploads, row.downloads);
  row.efficiency = service_average(eff_sum, clamp_to_int32(row.transfers));
}

// Needs bytes, seconds and transfers filled in. With a single transfer the sum already is its
// efficiency, so no average is taken.
void finish_row(ProtocolFigures& row, float eff_sum) {
  row.cps = row.seconds > 0 ? row.bytes / row.seconds : 0;
  row.eff_sum = eff_sum;
  row.efficiency =
      row.transfers > 1 ? shown_average(eff_sum, clamp_to_int32(row.transfers)) : static_cast<double>(eff_sum);
}

MonthEnd MonthEnd::of(const FinishedMonth& m) {
  // The `::` is needed: inside MonthEnd the plain name means its own member numbered_calls.
  return {m.first, m.stats.store.totals, ::numbered_calls(m.stats.store), m.complete};
}

MonthFigures MonthLedger::finish(const MonthEnd& m) {
  const MonthTotals& report = m.report;
  MonthFigures out;
  out.year = std::max(m.first.year, 0);
  out.month = m.first.month;
  out.services = static_cast<std::int64_t>(services_.list.size());
  out.numbers = static_cast<std::int64_t>(numbers_.list.size());
  put_month_sums(out, totals_);
  out.report_transfers = report.transfer_count;
  out.report_aborts = report.abort_count;
  out.report_accessories = report.accessory_count;
  // A full service list drops whole connections; a full number list, their numbers.
  const bool services_full = out.calls != report.call_count;
  const bool numbers_full = m.numbered_calls != report.call_count;
  // One event of difference is enough: 500 transfers here against 499 in the report mark the month
  // as capped.
  out.capped = out.report_transfers != out.transfers || out.report_aborts != out.aborts ||
               out.report_accessories != out.accessories || services_full || numbers_full;
  out.complete = m.complete;

  int place = 0;
  for (const ServiceSums& s : services_.list) {
    ++place;
    out.connections = add_sat(out.connections, s.connections);
    out.connect_seconds = add_sat(out.connect_seconds, s.connect_seconds);
    // The place was already counted and the seconds added, so skipping the second of three
    // services leaves places 1 and 3, and the month's connect time still includes it.
    if (s.connections <= 0) continue;  // as in the report: no connection, no row
    out.service_rows.push_back(service_figures(place, utf8(s.name), s, s.eff_sum, s.time_service));
  }
  place = 0;
  for (const NumberSums& n : numbers_.list)
    out.number_rows.push_back(number_figures(++place, utf8(n.service), utf8(n.number), n));
  // Protocol places start at 0, those of services and numbers at 1.
  place = 0;
  for (const ProtocolSums& p : protocols_.list)
    out.protocol_rows.push_back(protocol_figures(place++, utf8(p.name), p, p.eff_sum));

  // The next month starts empty; the open connection stays, its rate as the report's is 0 again.
  totals_ = MonthSums{};
  services_.clear();
  numbers_.clear();
  protocols_.clear();
  // These are positions in the lists just emptied; kept, they would point at entries that are gone
  // or at another name's.
  last_protocol_ = open_service_ = open_number_ = kNone;
  rate_ = 0;
  return out;
}
