// The monthly STATS.MMY report as a sink: opened when a month starts,
// written and put in place when it is finished.
#pragma once

#include <memory>

#include "stats/month_sink.h"

struct Tallex;

// Its folders' stale temporaries are removed once per run (the folders
// shared with the other outputs in t.driver.swept_directories). A batch
// run that may use another processor, and traces no screen, writes a
// finished month's report on a thread of its own while the next month is
// analysed; the sink is then the run's pending output (t.pending_outputs).
std::unique_ptr<MonthSink> make_report_sink(Tallex& t, bool by_year);
