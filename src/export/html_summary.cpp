#include "export/html_summary.h"

#include <algorithm>
#include <limits>

#include "stats/stats.h"

namespace html {

namespace {

// Leaves out eff_sum, which add_month builds from the single transfers.
void add_protocol(ProtocolSums& to, const ProtocolFigures& p) {
  to.transfers = add_sat(to.transfers, p.transfers);
  to.aborts = add_sat(to.aborts, p.aborts);
  to.bytes = add_sat(to.bytes, p.bytes);
  to.seconds = add_sat(to.seconds, p.seconds);
}

// Swapped with an empty vector, not assigned `{}`: an assignment keeps the
// capacity, and the rows would hold every month's lists.
template <typename T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// Only the totals stay: the lists are what would make memory grow.
MonthRow month_row(const MonthFigures& f, const std::string& report) {
  MonthRow row{f, report};
  MonthFigures& t = row.totals;
  release(t.service_rows);
  release(t.number_rows);
  release(t.transfer_rows);
  release(t.abort_rows);
  release(t.accessory_rows);
  release(t.protocol_rows);
  release(t.rate_rows);
  return row;
}

// The name under which `name` is summed in `sums`: itself while the map
// has room for it, else the one name for all others.
template <typename Value>
const std::string& kept_name(const std::map<std::string, Value>& sums, const std::string& name) {
  static const std::string other = kOtherName;
  return sums.size() < kNamesKept || sums.count(name) ? name : other;
}

void add_year_totals(YearSums& year, const MonthFigures& f) {
  ++year.months;
  year.calls = add_sat(year.calls, f.calls);
  year.connections = add_sat(year.connections, f.connections);
  year.connect_seconds = add_sat(year.connect_seconds, f.connect_seconds);
  year.transfers = add_sat(year.transfers, f.transfers);
  year.bytes = add_sat(year.bytes, add_sat(f.upload_bytes, f.download_bytes));
  year.aborts = add_sat(year.aborts, f.aborts);
}

}  // namespace

void add_month(RunSummary& summary, const MonthFigures& f, const std::string& report, const MonthListSums& lists) {
  summary.months.push_back(month_row(f, report));
  YearSums undated;  // a month without a readable year counts in no year
  YearSums& year = f.year > 0 ? summary.years[f.year] : undated;
  add_year_totals(year, f);

  for (std::size_t i = 0; i < f.rate_rows.size() && i < kRates; ++i) {
    summary.rates[i] = f.rate_rows[i].rate;
    year.connections_by_rate[i] = add_sat(year.connections_by_rate[i], f.rate_rows[i].connections);
  }

  // The month's protocol slots by name: transfers carry a slot.
  std::map<int, std::string> slot_names;
  for (const ProtocolFigures& p : f.protocol_rows) {
    const std::string& name = kept_name(summary.protocols, p.name);
    slot_names[p.slot] = name;
    if (p.transfers == 0 && p.aborts == 0) continue;
    if (!summary.protocols.count(name)) summary.protocol_order.push_back(name);
    add_protocol(summary.protocols[name], p);
    add_protocol(year.protocols[name], p);
    // A month summed as its lines came (no transfer rows) brings its sum.
    if (p.eff_sum != 0.0f)
      for (ProtocolSums* sums : {&summary.protocols[name], &year.protocols[name]})
        sums->eff_sum = add_efficiency(sums->eff_sum, p.eff_sum);
  }
  for (const TransferFigures& t : f.transfer_rows) {
    const auto name = slot_names.find(t.protocol);
    if (name == slot_names.end()) continue;
    const auto sums_of = summary.protocols.find(name->second);
    if (sums_of == summary.protocols.end()) continue;  // a slot that carried nothing this month
    for (ProtocolSums* sums : {&sums_of->second, &year.protocols[name->second]})
      sums->eff_sum = add_efficiency(sums->eff_sum, t.reff);
  }

  for (const ServiceFigures& s : f.service_rows) {
    ServiceSums& to = summary.services[kept_name(summary.services, s.name)];
    to.connections = add_sat(to.connections, s.connections);
    to.transfers = add_sat(to.transfers, s.transfers);
    to.bytes = add_sat(to.bytes, add_sat(s.upload_bytes, s.download_bytes));
    to.connect_seconds = add_sat(to.connect_seconds, s.connect_seconds);
    to.time_service = to.time_service || s.time_service;
  }
  for (const AbortFigures& a : f.abort_rows) ++summary.aborts_by_reason[kept_name(summary.aborts_by_reason, a.reason)];
  for (const AccessoryFigures& a : f.accessory_rows) ++summary.accessories[kept_name(summary.accessories, a.name)];
  for (const auto& [reason, count] : lists.aborts_by_reason) {
    std::int64_t& sum = summary.aborts_by_reason[kept_name(summary.aborts_by_reason, reason)];
    sum = add_sat(sum, count);
  }
  for (const auto& [name, count] : lists.accessories) {
    std::int64_t& sum = summary.accessories[kept_name(summary.accessories, name)];
    sum = add_sat(sum, count);
  }
}

float average_efficiency(const ProtocolSums& sums) {
  // The count is capped rather than cast straight away, as a sum over many months may exceed 32
  // bits and would wrap.
  const std::int32_t n = static_cast<std::int32_t>(
      std::min<std::int64_t>(sums.transfers, std::numeric_limits<std::int32_t>::max()));
  return protocol_average(sums.eff_sum, n);
}

std::vector<std::string> protocols_by_bytes(const RunSummary& summary) {
  std::vector<std::string> out;
  for (const std::string& name : summary.protocol_order)
    if (summary.protocols.at(name).transfers > 0) out.push_back(name);
  std::stable_sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) {
    return summary.protocols.at(a).bytes > summary.protocols.at(b).bytes;
  });
  return out;
}

// Integer division drops the fraction: 1000 bytes in 3 seconds give 333.
std::int64_t cps_of(const ProtocolSums& sums) { return sums.seconds > 0 ? sums.bytes / sums.seconds : 0; }

}  // namespace html
