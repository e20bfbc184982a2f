// The monthly STATS.MMY report as a sink: opened when a month starts,
// written and put in place when it is finished.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "stats/month_sink.h"

// `swept` holds the folders whose stale temporaries the run has removed
// (shared with the other outputs).
std::unique_ptr<MonthSink> make_report_sink(Stats& stats, bool by_year, std::set<std::string>& swept);
