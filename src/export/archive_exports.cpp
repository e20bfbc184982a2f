#include "export/archive_exports.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>

#include "export/csv_export.h"
#include "export/html_export.h"
#include "export/json_export.h"
#include "stats/stats.h"

namespace {

// "1998-07-04T14:05" back into the log's "07/04/98" and "14:05".
void log_date_time(const std::string& at, std::string& date, std::string& time) {
  if (at.size() < 16) {
    date.clear();
    time.clear();
    return;
  }
  date = at.substr(5, 2) + "/" + at.substr(8, 2) + "/" + at.substr(2, 2);
  time = at.substr(11, 5);
}

template <typename Rows, typename Name>
int place_of(const Rows& rows, const std::string& name, Name name_of, int none) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (name_of(rows[i]) == name) return static_cast<int>(i) + (none == 0 ? 1 : 0);
  return none;
}

int service_place(const MonthFigures& f, const std::string& name) {
  return place_of(f.service_rows, name, [](const ServiceFigures& s) -> const std::string& { return s.name; }, 0);
}
int protocol_slot(const MonthFigures& f, const std::string& name) {
  const int at = place_of(f.protocol_rows, name, [](const ProtocolFigures& p) -> const std::string& { return p.name; }, -1);
  return at < 0 ? 0 : f.protocol_rows[static_cast<std::size_t>(at)].slot;
}

std::int32_t clamp32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

void set_rates(MonthFigures& f, const std::vector<std::pair<std::int64_t, std::int64_t>>& counts,
               const std::vector<std::int64_t>& rates) {
  f.rate_rows.clear();
  for (int i = 1; i <= 12; ++i) {
    RateFigures r;
    r.rate = connect_rates[i];
    for (std::size_t k = 0; k < rates.size(); ++k)
      if (rates[k] == r.rate) {
        r.calls = counts[k].first;
        r.connections = counts[k].second;
      }
    r.calls_percent = rate_percentage(clamp32(r.calls), clamp32(f.calls));
    r.connections_percent = rate_percentage(clamp32(r.connections), clamp32(f.calls));
    f.rate_rows.push_back(r);
  }
}

// A weighted mean of two averages.
template <typename Value>
Value mean(Value a, std::int64_t na, Value b, std::int64_t nb) {
  return na + nb == 0 ? a : static_cast<Value>((a * static_cast<double>(na) + b * static_cast<double>(nb)) /
                                               static_cast<double>(na + nb));
}

}  // namespace

MonthFigures figures_of_archived(const ArchivedMonth& archived) {
  const ArchiveMonth& a = archived.month;
  MonthFigures f;
  f.year = a.year;
  f.month = a.month;
  f.services = a.services;
  f.numbers = a.numbers;
  f.calls = a.calls;
  f.connections = a.connections;
  f.connect_seconds = a.connect_seconds;
  f.transfers = a.transfers;
  f.uploads = a.uploads;
  f.upload_bytes = a.upload_bytes;
  f.upload_seconds = a.upload_seconds;
  f.downloads = a.downloads;
  f.download_bytes = a.download_bytes;
  f.download_seconds = a.download_seconds;
  f.bytes = a.bytes;
  f.seconds = a.seconds;
  f.aborts = a.aborts;
  f.accessories = a.accessories;
  f.cps = a.seconds > 0 ? a.bytes / a.seconds : 0;
  f.efficiency = a.efficiency;
  f.report_transfers = a.report_transfers;
  f.report_aborts = a.report_aborts;
  f.report_accessories = a.report_accessories;
  f.capped = a.capped;
  f.complete = a.complete;
  int place = 0;
  for (const ArchiveService& s : archived.sums.services)
    f.service_rows.push_back({++place, s.name, s.connections, s.uploads + s.downloads, s.uploads, s.upload_bytes,
                              s.downloads, s.download_bytes, s.aborts, static_cast<float>(s.efficiency),
                              s.connect_seconds, s.time_service});
  place = 0;
  for (const ArchiveNumber& n : archived.sums.numbers)
    f.number_rows.push_back({++place, n.service, n.dials, n.carrier_drops, n.connect_seconds, n.number});
  place = 0;
  for (const ArchiveProtocol& p : archived.sums.protocols)
    f.protocol_rows.push_back(
        {place++, p.name, p.transfers, p.aborts, p.bytes, p.seconds, p.seconds > 0 ? p.bytes / p.seconds : 0, p.efficiency});
  std::vector<std::pair<std::int64_t, std::int64_t>> counts;
  std::vector<std::int64_t> rates;
  for (const ArchiveRate& r : archived.sums.rates) {
    rates.push_back(r.rate);
    counts.emplace_back(r.calls, r.connections);
  }
  set_rates(f, counts, rates);
  for (const ArchiveTransfer& t : archived.transfers) {
    TransferFigures row;
    log_date_time(t.at, row.date, row.time);
    row.upload = t.upload;
    row.filename = t.file;
    row.bytes = t.bytes;
    row.service = service_place(f, t.service);
    row.protocol = protocol_slot(f, t.protocol);
    row.seconds = t.seconds;
    row.cps = t.cps;
    row.reff = static_cast<float>(t.reff);
    row.ceff = static_cast<float>(t.ceff);
    row.errors = static_cast<std::int32_t>(t.errors);
    row.rate = t.rate;
    f.transfer_rows.push_back(std::move(row));
  }
  for (const ArchiveAbort& a : archived.aborts) {
    AbortFigures row;
    log_date_time(a.at, row.date, row.time);
    row.upload = a.upload;
    row.service = service_place(f, a.service);
    row.filename = a.file;
    row.protocol = protocol_slot(f, a.protocol);
    row.reason = a.reason;
    f.abort_rows.push_back(std::move(row));
  }
  for (const ArchiveAccessory& a : archived.accessories) {
    AccessoryFigures row;
    log_date_time(a.at, row.date, row.time);
    row.service = service_place(f, a.service);
    row.name = a.name;
    row.filename = a.file;
    f.accessory_rows.push_back(std::move(row));
  }
  return f;
}

void add_month_figures(MonthFigures& into, const MonthFigures& more) {
  MonthFigures& f = into;
  f.efficiency = mean(f.efficiency, f.transfers, more.efficiency, more.transfers);
  f.services += more.services;
  f.numbers += more.numbers;
  f.calls += more.calls;
  f.connections += more.connections;
  f.connect_seconds += more.connect_seconds;
  f.transfers += more.transfers;
  f.uploads += more.uploads;
  f.upload_bytes += more.upload_bytes;
  f.upload_seconds += more.upload_seconds;
  f.downloads += more.downloads;
  f.download_bytes += more.download_bytes;
  f.download_seconds += more.download_seconds;
  f.bytes += more.bytes;
  f.seconds += more.seconds;
  f.aborts += more.aborts;
  f.accessories += more.accessories;
  f.cps = f.seconds > 0 ? f.bytes / f.seconds : 0;
  f.report_transfers += more.report_transfers;
  f.report_aborts += more.report_aborts;
  f.report_accessories += more.report_accessories;
  f.capped = f.capped || more.capped;
  f.complete = f.complete && more.complete;  // as month_totals: complete only when every log went past it
  for (const ServiceFigures& s : more.service_rows) {
    auto it = std::find_if(f.service_rows.begin(), f.service_rows.end(),
                           [&](const ServiceFigures& o) { return o.name == s.name; });
    if (it == f.service_rows.end()) {
      f.service_rows.push_back(s);
      f.service_rows.back().number = static_cast<int>(f.service_rows.size());
      continue;
    }
    it->efficiency = mean(it->efficiency, it->transfers, s.efficiency, s.transfers);
    it->connections += s.connections;
    it->transfers += s.transfers;
    it->uploads += s.uploads;
    it->upload_bytes += s.upload_bytes;
    it->downloads += s.downloads;
    it->download_bytes += s.download_bytes;
    it->aborts += s.aborts;
    it->connect_seconds += s.connect_seconds;
  }
  for (const NumberFigures& n : more.number_rows) {
    auto it = std::find_if(f.number_rows.begin(), f.number_rows.end(),
                           [&](const NumberFigures& o) { return o.dial_number == n.dial_number; });
    if (it == f.number_rows.end()) {
      f.number_rows.push_back(n);
      f.number_rows.back().number = static_cast<int>(f.number_rows.size());
      continue;
    }
    it->dials += n.dials;
    it->carrier_drops += n.carrier_drops;
    it->connect_seconds += n.connect_seconds;
  }
  for (const ProtocolFigures& p : more.protocol_rows) {
    auto it = std::find_if(f.protocol_rows.begin(), f.protocol_rows.end(),
                           [&](const ProtocolFigures& o) { return o.name == p.name; });
    if (it == f.protocol_rows.end()) {
      f.protocol_rows.push_back(p);
      f.protocol_rows.back().slot = static_cast<int>(f.protocol_rows.size()) - 1;
      continue;
    }
    it->efficiency = mean(it->efficiency, it->transfers, p.efficiency, p.transfers);
    it->transfers += p.transfers;
    it->aborts += p.aborts;
    it->bytes += p.bytes;
    it->seconds += p.seconds;
    it->cps = it->seconds > 0 ? it->bytes / it->seconds : 0;
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> counts;
  std::vector<std::int64_t> rates;
  for (std::size_t i = 0; i < f.rate_rows.size() && i < more.rate_rows.size(); ++i) {
    rates.push_back(f.rate_rows[i].rate);
    counts.emplace_back(f.rate_rows[i].calls + more.rate_rows[i].calls,
                        f.rate_rows[i].connections + more.rate_rows[i].connections);
  }
  set_rates(f, counts, rates);
  // The added rows name services and protocols by their places in the summed lists.
  std::size_t first_new_transfer = f.transfer_rows.size(), first_new_abort = f.abort_rows.size(),
              first_new_accessory = f.accessory_rows.size();
  f.transfer_rows.insert(f.transfer_rows.end(), more.transfer_rows.begin(), more.transfer_rows.end());
  f.abort_rows.insert(f.abort_rows.end(), more.abort_rows.begin(), more.abort_rows.end());
  f.accessory_rows.insert(f.accessory_rows.end(), more.accessory_rows.begin(), more.accessory_rows.end());
  auto tail = [](auto& rows, std::size_t from) {
    return std::vector<std::reference_wrapper<typename std::remove_reference_t<decltype(rows)>::value_type>>(
        rows.begin() + static_cast<std::ptrdiff_t>(from), rows.end());
  };
  for (auto& row : tail(f.transfer_rows, first_new_transfer)) {
    TransferFigures& r = row.get();
    if (r.service > 0) r.service = service_place(f, more.service_rows[static_cast<std::size_t>(r.service - 1)].name);
    const auto p = std::find_if(more.protocol_rows.begin(), more.protocol_rows.end(),
                                [&](const ProtocolFigures& o) { return o.slot == r.protocol; });
    if (p != more.protocol_rows.end()) r.protocol = protocol_slot(f, p->name);
  }
  for (auto& row : tail(f.abort_rows, first_new_abort)) {
    AbortFigures& r = row.get();
    if (r.service > 0) r.service = service_place(f, more.service_rows[static_cast<std::size_t>(r.service - 1)].name);
    const auto p = std::find_if(more.protocol_rows.begin(), more.protocol_rows.end(),
                                [&](const ProtocolFigures& o) { return o.slot == r.protocol; });
    if (p != more.protocol_rows.end()) r.protocol = protocol_slot(f, p->name);
  }
  for (auto& row : tail(f.accessory_rows, first_new_accessory)) {
    AccessoryFigures& r = row.get();
    if (r.service > 0) r.service = service_place(f, more.service_rows[static_cast<std::size_t>(r.service - 1)].name);
  }
}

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
  bool ok = true;
  std::optional<MonthFigures> held;  // the month in hand, until another log's same month is added or the next comes
  auto give = [&](const MonthFigures& f) {
    if (!ok) return;
    if (csv.is_open() && !csv.write_month(f, error)) ok = false;
    if (ok && json.is_open() && !json.write_month(f, error)) ok = false;
    if (ok && html) html->add_month(f, std::string());
  };
  if (!reader.read_months(range,
                          [&](const ArchivedMonth& m) {
                            MonthFigures f = figures_of_archived(m);
                            if (held && held->year == f.year && held->month == f.month) {
                              add_month_figures(*held, f);
                              return;
                            }
                            if (held) give(*held);
                            held = std::move(f);
                          },
                          error))
    return false;
  if (held) give(*held);
  if (!ok) return false;
  if (csv.is_open() && !csv.finish(error)) return false;
  if (json.is_open() && !json.finish(error)) return false;
  if (html && !html->finish(error)) return false;
  return true;
}
