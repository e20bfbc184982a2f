/*
 * Folds finished months into a RunSummary and derives the averages and speeds shown from its sums.
 * add_month is called once per month: it stores a totals row, then adds each list to sums over the
 * whole log and, for rates and protocols, to those of the year. Sums are keyed by name because a
 * protocol's slot is looked up afresh in each month.
 */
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

// Only the totals stay: the lists are what would make memory grow.
MonthRow month_row(const MonthFigures& f, const std::string& report) {
  MonthRow row{f, report};
  MonthFigures& t = row.totals;
  t.service_rows = {};
  t.number_rows = {};
  t.transfer_rows = {};
  t.abort_rows = {};
  t.accessory_rows = {};
  t.protocol_rows = {};
  t.rate_rows = {};
  return row;
}

}  // namespace

void add_month(RunSummary& summary, const MonthFigures& f, const std::string& report) {
  summary.months.push_back(month_row(f, report));
  YearSums undated;  // a month without a readable year counts in no year
  // Both branches give a reference, so the code below adds to a year without asking whether there
  // is one; what goes into undated is dropped on return.
  YearSums& year = f.year > 0 ? summary.years[f.year] : undated;

  for (std::size_t i = 0; i < f.rate_rows.size() && i < kRates; ++i) {
    summary.rates[i] = f.rate_rows[i].rate;
    year.connections_by_rate[i] = add_sat(year.connections_by_rate[i], f.rate_rows[i].connections);
  }

  // The month's protocol slots by name: transfers carry a slot.
  std::map<int, const std::string*> slot_names;
  for (const ProtocolFigures& p : f.protocol_rows) {
    // The name is noted before idle protocols are skipped. The pointers refer to strings in f,
    // which outlives the map.
    slot_names[p.slot] = &p.name;
    if (p.transfers == 0 && p.aborts == 0) continue;
    // Must come before the next line, where operator[] creates the entry and would make every name
    // look known.
    if (!summary.protocols.count(p.name)) summary.protocol_order.push_back(p.name);
    add_protocol(summary.protocols[p.name], p);
    add_protocol(year.protocols[p.name], p);
  }
  for (const TransferFigures& t : f.transfer_rows) {
    const auto name = slot_names.find(t.protocol);
    if (name == slot_names.end()) continue;
    // Float addition rounds at each step, so the result depends on the order of the transfers;
    // adding monthly subtotals could give a different average.
    for (ProtocolSums* sums : {&summary.protocols[*name->second], &year.protocols[*name->second]})
      sums->eff_sum = add_efficiency(sums->eff_sum, t.reff);
  }

  for (const ServiceFigures& s : f.service_rows) {
    ServiceSums& to = summary.services[s.name];
    to.connections = add_sat(to.connections, s.connections);
    to.transfers = add_sat(to.transfers, s.transfers);
    to.bytes = add_sat(to.bytes, add_sat(s.upload_bytes, s.download_bytes));
    to.connect_seconds = add_sat(to.connect_seconds, s.connect_seconds);
    to.time_service = to.time_service || s.time_service;
  }
  for (const AbortFigures& a : f.abort_rows) ++summary.aborts_by_reason[a.reason];
  for (const AccessoryFigures& a : f.accessory_rows) ++summary.accessories[a.name];
}

float average_efficiency(const ProtocolSums& sums) {
  // The count is capped rather than cast straight away, as a sum over many months may exceed 32
  // bits and would wrap.
  const std::int32_t n = static_cast<std::int32_t>(
      std::min<std::int64_t>(sums.transfers, std::numeric_limits<std::int32_t>::max()));
  return protocol_average(sums.eff_sum, n);
}

// Integer division drops the fraction: 1000 bytes in 3 seconds give 333.
std::int64_t cps_of(const ProtocolSums& sums) { return sums.seconds > 0 ? sums.bytes / sums.seconds : 0; }

}  // namespace html
