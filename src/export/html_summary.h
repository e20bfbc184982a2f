// What the HTML page keeps of a run while the months go by: one row of
// totals per finished month, and sums per year and over the whole log
// (per rate, protocol, service, abort reason and accessory). The lists of
// a month are folded in and dropped, and each kind of name keeps at most
// kNamesKept names (later new ones are summed under one "other" name), so
// memory grows with the months only, never with the lines.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "export/month_figures.h"

namespace html {

// A finished month: its totals (the columns of the months table; the lists
// are dropped) and where its report is, as the page links to it.
struct MonthRow {
  MonthFigures totals;
  std::string report;
};

struct ProtocolSums {
  std::int64_t transfers = 0;
  std::int64_t aborts = 0;
  std::int64_t bytes = 0;
  std::int64_t seconds = 0;
  // The transfers' efficiencies added in log order, as the store adds them,
  // so that the average equals the one of a report over the same months.
  float eff_sum = 0.0f;
};

struct ServiceSums {
  std::int64_t connections = 0;
  std::int64_t transfers = 0;
  std::int64_t bytes = 0;
  std::int64_t connect_seconds = 0;
  bool time_service = false;  // its connect time is not counted
};

inline constexpr int kRates = 12;  // the rates of the connect-rate table

// Past this many distinct names of one kind (services, protocols,
// accessories, abort reasons), a new name is counted under kOtherName.
inline constexpr std::size_t kNamesKept = 1000;
inline constexpr const char* kOtherName = "(all other names)";

struct YearSums {
  std::int64_t months = 0;
  std::int64_t calls = 0;
  std::int64_t connections = 0;
  std::int64_t connect_seconds = 0;
  std::int64_t transfers = 0;
  std::int64_t bytes = 0;
  std::int64_t aborts = 0;
  std::array<std::int64_t, kRates> connections_by_rate{};
  std::map<std::string, ProtocolSums> protocols;
};

struct RunSummary {
  std::vector<MonthRow> months;  // in the order they were finished
  std::map<int, YearSums> years;
  std::array<std::int32_t, kRates> rates{};  // the rates of the table, bit/s
  std::map<std::string, ProtocolSums> protocols;
  std::vector<std::string> protocol_order;  // names in the order they first carried something
  std::map<std::string, ServiceSums> services;
  std::map<std::string, std::int64_t> aborts_by_reason;
  std::map<std::string, std::int64_t> accessories;  // uses per accessory name
};

// What a month's aborts and accessory runs add to the page, counted as
// their rows went by (the rows themselves are not kept).
struct MonthListSums {
  std::map<std::string, std::int64_t, std::less<>> aborts_by_reason;
  std::map<std::string, std::int64_t, std::less<>> accessories;  // runs per accessory name (UTF-8)
};

// Folds the figures of a finished month into the summary; `report` is the
// link to its report file. A protocol's efficiencies come from its
// `eff_sum` and the month's transfer rows, its aborts' reasons and
// accessories from the rows and `lists`.
void add_month(RunSummary& summary, const MonthFigures& figures, const std::string& report,
               const MonthListSums& lists = {});

// The page's protocol average efficiency: the screen's rule over the sums.
float average_efficiency(const ProtocolSums& sums);
// The protocols that carried a transfer, most bytes first.
std::vector<std::string> protocols_by_bytes(const RunSummary& summary);

// Bytes per second, whole, as the screen divides; 0 without seconds.
std::int64_t cps_of(const ProtocolSums& sums);

}  // namespace html
