#include "export/archive_exports.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "console/cp437.h"
#include "export/csv_export.h"
#include "export/exact_month.h"
#include "export/html_export.h"
#include "export/json_export.h"
#include "export/month_figures.h"
#include "stats/stats.h"

namespace {

std::int32_t clamp_to_int32(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The archive's UTF-8 back into the log's code page 437 (its exact inverse
// for what the archive wrote), into `out`, whose room is kept.
void put_cp437(std::string& out, std::string_view utf8) {
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    out += static_cast<char>(console::unicode_to_cp437(code).value_or('?'));
  }
}

// The log's date and time text as the ledger's stamp holds them.
EventStamp stamp_of(const ArchiveRowPlace& place) {
  EventStamp when;
  place.log_date.copy(when.date, sizeof when.date - 1);
  place.log_time.copy(when.time, sizeof when.time - 1);
  return when;
}

// Names merged by name, in the order they first came.
template <typename Row>
struct Merged {
  std::vector<Row> list;
  std::unordered_map<std::string, std::size_t> index;
  // The row of `name`, and whether it is new.
  std::pair<Row*, bool> find_or_add(const std::string& name) {
    const auto [at, added] = index.emplace(name, list.size());
    if (added) list.emplace_back();
    return {&list[at->second], added};
  }
};

// One month of the exports (or, with -A, the range's months as one): the
// archived months given to it one after the other, their rows handed on
// as they come and their figures summed.
class MonthGroup {
 public:
  MonthGroup(int year, int month, bool accumulate) : year_(year), month_(month), accumulate_(accumulate) {}

  void add(const ArchivedMonth& m, LedgerRows& rows);
  MonthFigures figures() const;
  html::MonthListSums take_lists() { return std::move(lists_); }
  // The report of its first month, as the import wrote it.
  const std::string& report() const { return report_; }
  int year() const { return year_; }
  int month() const { return month_; }

 private:
  void hand_on(const ArchiveTransfer& t, LedgerRows& rows);
  void hand_on(const ArchiveAbort& a, LedgerRows& rows);
  void hand_on(const ArchiveAccessory& a, LedgerRows& rows);
  void context(RowContext& c, const ArchiveRowPlace& place, const std::string& service, const std::string& number);

  int year_, month_;
  bool accumulate_;
  int months_ = 0;
  ArchiveMonth sums_;                 // the counts the month's figures do not derive, added
  MonthSums totals_;                  // the counts, added; efficiencies in log order, as the ledger adds them
  std::unordered_map<std::string, float> service_eff_, protocol_eff_;
  Merged<ArchiveService> services_;
  Merged<ArchiveNumber> numbers_;
  Merged<ArchiveProtocol> protocols_;
  html::MonthListSums lists_;
  std::string report_;
  // The row in hand's names as the log has them.
  std::string service_, number_, file_, protocol_, name_;
};

void MonthGroup::context(RowContext& c, const ArchiveRowPlace& place, const std::string& service,
                         const std::string& number) {
  c.year = year_;
  c.month = month_;
  c.when = stamp_of(place);
  put_cp437(service_, service);
  put_cp437(number_, number);
  c.service = service_;
  c.number = number_;
}

void MonthGroup::hand_on(const ArchiveTransfer& t, LedgerRows& rows) {
  TransferRow row;
  context(row, t, t.service, t.number);
  row.upload = t.upload;
  put_cp437(file_, t.file);
  row.file = file_;
  put_cp437(protocol_, t.protocol);
  row.protocol = protocol_;
  row.bytes = t.bytes;
  row.seconds = t.seconds;
  row.cps = t.cps;
  row.rate = t.rate;
  row.errors = clamp_to_int32(t.errors);
  row.efficiency = static_cast<float>(t.reff);
  totals_.eff_sum = add_efficiency(totals_.eff_sum, row.efficiency);
  float& service = service_eff_[t.service];
  service = add_efficiency(service, row.efficiency);
  float& protocol = protocol_eff_[t.protocol];
  protocol = add_efficiency(protocol, row.efficiency);
  rows.transfer(row);
}

void MonthGroup::hand_on(const ArchiveAbort& a, LedgerRows& rows) {
  AbortRow row;
  context(row, a, a.service, a.number);
  row.upload = a.upload;
  put_cp437(file_, a.file);
  row.file = file_;
  put_cp437(protocol_, a.protocol);
  row.protocol = protocol_;
  row.reason = clamp_to_int32(a.code);
  row.reason_kind = a.kind == "DOS" ? 1 : 0;
  row.reason_text = reason_text(row.reason_kind, row.reason);
  ++lists_.aborts_by_reason[row.reason_text];
  rows.abort(row);
}

void MonthGroup::hand_on(const ArchiveAccessory& a, LedgerRows& rows) {
  AccessoryRow row;
  context(row, a, a.service, a.number);
  put_cp437(name_, a.name);
  row.name = name_;
  put_cp437(file_, a.file);
  row.file = file_;
  ++lists_.accessories[a.name];
  rows.accessory(row);
}

void MonthGroup::add(const ArchivedMonth& m, LedgerRows& rows) {
  if (++months_ == 1) report_ = m.month.report;
  // The rows in the order the log had them: transfers, aborts and accessory
  // runs each in their table's order, interleaved by their places (rows of
  // an older archive, without places, come table after table).
  std::size_t t = 0, a = 0, c = 0;
  const auto place = [](const auto& rows, std::size_t i) {
    return i < rows.size() ? rows[i].ordinal : std::numeric_limits<std::int64_t>::max();
  };
  while (t < m.transfers.size() || a < m.aborts.size() || c < m.accessories.size()) {
    const std::int64_t pt = place(m.transfers, t), pa = place(m.aborts, a), pc = place(m.accessories, c);
    if (t < m.transfers.size() && pt <= pa && pt <= pc)
      hand_on(m.transfers[t++], rows);
    else if (a < m.aborts.size() && pa <= pc)
      hand_on(m.aborts[a++], rows);
    else
      hand_on(m.accessories[c++], rows);
  }

  const ArchiveMonth& f = m.month;
  ArchiveMonth& s = sums_;
  MonthSums& sum = totals_;
  s.complete = months_ == 1 ? f.complete : s.complete && f.complete;
  for (auto [into, more] : {std::pair{&sum.calls, f.calls}, {&s.connections, f.connections},
                            {&s.connect_seconds, f.connect_seconds}, {&sum.transfers, f.transfers},
                            {&sum.uploads, f.uploads}, {&sum.upload_bytes, f.upload_bytes},
                            {&sum.upload_seconds, f.upload_seconds}, {&sum.downloads, f.downloads},
                            {&sum.download_bytes, f.download_bytes}, {&sum.download_seconds, f.download_seconds},
                            {&sum.aborts, f.aborts}, {&sum.accessories, f.accessories},
                            {&s.report_transfers, std::min<std::int64_t>(f.transfers, kMaxTransfers)},
                            {&s.report_aborts, std::min<std::int64_t>(f.aborts, kMaxAborts)},
                            {&s.report_accessories, std::min<std::int64_t>(f.accessories, kMaxAccessories)},
                            {&s.services, f.services},
                            {&s.numbers, f.numbers}})
    *into = add_sat(*into, more);

  for (const ArchiveService& more : m.sums.services) {
    auto [row, added] = services_.find_or_add(more.name);
    if (added) {
      *row = more;
      continue;
    }
    for (auto [into, value] : {std::pair{&row->connections, more.connections},
                               {&row->connect_seconds, more.connect_seconds}, {&row->uploads, more.uploads},
                               {&row->upload_bytes, more.upload_bytes}, {&row->downloads, more.downloads},
                               {&row->download_bytes, more.download_bytes}, {&row->aborts, more.aborts}})
      *into = add_sat(*into, value);
  }
  for (const ArchiveNumber& more : m.sums.numbers) {
    auto [row, added] = numbers_.find_or_add(more.number);
    if (added) {
      *row = more;
      continue;
    }
    // The service of its first connection: of the first month that had one.
    if (row->service.empty()) row->service = more.service;
    row->dials = add_sat(row->dials, more.dials);
    row->carrier_drops = add_sat(row->carrier_drops, more.carrier_drops);
    row->connect_seconds = add_sat(row->connect_seconds, more.connect_seconds);
  }
  for (const ArchiveProtocol& more : m.sums.protocols) {
    auto [row, added] = protocols_.find_or_add(more.name);
    if (added) {
      *row = more;
      continue;
    }
    row->transfers = add_sat(row->transfers, more.transfers);
    row->aborts = add_sat(row->aborts, more.aborts);
    row->bytes = add_sat(row->bytes, more.bytes);
    row->seconds = add_sat(row->seconds, more.seconds);
  }
  for (const ArchiveRate& r : m.sums.rates)
    for (int i = 0; i < kRateSlots; ++i)
      if (connect_rates[i] == r.rate) {
        sum.calls_by_rate[i] = add_sat(sum.calls_by_rate[i], r.calls);
        sum.conns_by_rate[i] = add_sat(sum.conns_by_rate[i], r.connections);
      }
}

float eff_of(const std::unordered_map<std::string, float>& sums, const std::string& name) {
  const auto at = sums.find(name);
  return at == sums.end() ? 0.0f : at->second;
}

MonthFigures MonthGroup::figures() const {
  const ArchiveMonth& s = sums_;
  const MonthSums& t = totals_;
  MonthFigures out;
  out.year = year_;
  out.month = month_;
  // A month's counts of names include those its rows leave out (a service
  // with no connection that month); several months count each name once.
  out.services = months_ == 1 ? s.services : static_cast<std::int64_t>(services_.list.size());
  out.numbers = months_ == 1 ? s.numbers : static_cast<std::int64_t>(numbers_.list.size());
  out.connections = s.connections;
  out.connect_seconds = s.connect_seconds;
  put_month_sums(out, t);
  // What a report of the month could hold: its lists stop at their
  // capacities and count every line until then. The archive's own report
  // counts are those of the import's reports, which with -A span months.
  if (accumulate_) {
    // One report over the whole run: its lists fill once.
    out.report_transfers = std::min<std::int64_t>(t.transfers, kMaxTransfers);
    out.report_aborts = std::min<std::int64_t>(t.aborts, kMaxAborts);
    out.report_accessories = std::min<std::int64_t>(t.accessories, kMaxAccessories);
  } else {
    out.report_transfers = s.report_transfers;
    out.report_aborts = s.report_aborts;
    out.report_accessories = s.report_accessories;
  }
  out.capped = out.report_transfers != out.transfers || out.report_aborts != out.aborts ||
               out.report_accessories != out.accessories;
  // The one set of figures of -A is never a whole month.
  out.complete = !accumulate_ && s.complete;

  int place = 0;
  for (const ArchiveService& r : services_.list)
    out.service_rows.push_back(service_figures(++place, r.name, r, eff_of(service_eff_, r.name), r.time_service));
  place = 0;
  for (const ArchiveNumber& r : numbers_.list)
    out.number_rows.push_back(number_figures(++place, r.service, r.number, r));
  place = 0;
  for (const ArchiveProtocol& r : protocols_.list)
    out.protocol_rows.push_back(protocol_figures(place++, r.name, r, eff_of(protocol_eff_, r.name)));
  return out;
}

// Every row to each export that was asked for.
class ExportRows : public LedgerRows {
 public:
  ExportRows(CsvExport& csv, JsonExport& json) : csv_(csv), json_(json) {}
  void transfer(const TransferRow& row) override {
    csv_.transfer(row);
    json_.transfer(row);
  }
  void abort(const AbortRow& row) override {
    csv_.abort(row);
    json_.abort(row);
  }
  void accessory(const AccessoryRow& row) override {
    csv_.accessory(row);
    json_.accessory(row);
  }

 private:
  CsvExport& csv_;
  JsonExport& json_;
};

}  // namespace

bool export_archive(const std::string& archive, const ArchiveMonthRange& range, const ArchiveExportTargets& to,
                    std::string& error) {
  ArchiveReader reader;
  if (!reader.open(archive, error)) return false;
  CsvExport csv;
  JsonExport json;
  std::optional<html::HtmlExport> html;
  if (!to.csv_dir.empty() && !csv.open(to.csv_dir, error)) return false;
  if (!to.json_path.empty() && !json.open(to.json_path, error)) return false;
  if (!to.html_path.empty()) {
    html.emplace(to.html_path, archive);
    if (!html->open(error)) return false;
  }
  ExportRows rows(csv, json);
  bool ok = true;
  std::optional<MonthGroup> group;  // the month in hand, until the next one comes
  int last_year = 0, last_month = 0;
  auto give = [&](MonthGroup& g) {
    if (!ok) return;
    const MonthFigures f = g.figures();
    if (csv.is_open() && !csv.write_month(f, error)) ok = false;
    if (ok && json.is_open() && !json.write_month(f, error)) ok = false;
    if (ok && html) html->add_month(f, g.report(), g.take_lists());
  };
  const bool read = reader.read_months(
      range,
      [&](const ArchivedMonth& m) {
        if (!ok) return;
        const bool same = group && (to.accumulate || (group->year() == m.month.year && group->month() == m.month.month));
        if (!same) {
          if (group) give(*group);
          group.emplace(m.month.year, m.month.month, to.accumulate);
        }
        group->add(m, rows);
        last_year = m.month.year;
        last_month = m.month.month;
      },
      error);
  if (!read) return false;
  if (group) give(*group);
  if (!ok) return false;
  // The page of -A also names the last month its one set of figures covers.
  if (html && to.accumulate && group) html->set_last_month(last_year, last_month);
  if (csv.is_open() && !csv.finish(error)) return false;
  if (json.is_open() && !json.finish(error)) return false;
  if (html && !html->finish(error)) return false;
  return true;
}
