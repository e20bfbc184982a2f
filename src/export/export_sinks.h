// The exports as sinks of the month pipeline: each labels a finished month
// with the month its figures started in and hands it to its writer.
#pragma once

#include <memory>
#include <string>

#include "stats/month_sink.h"

// The exports' ledger of the log (export/exact_month.h), shared by the sinks
// made with it so that a run with several exports counts each line once.
// Every sink made with one must be in the same run's list; without one a
// sink keeps its own.
class SharedLedger;
std::shared_ptr<SharedLedger> make_shared_ledger();

// --csv DIR
std::unique_ptr<MonthSink> make_csv_sink(const std::string& dir, std::shared_ptr<SharedLedger> ledger = nullptr);
// --json FILE ("-": standard output, refused when it was closed at start)
std::unique_ptr<MonthSink> make_json_sink(const std::string& path, bool stdout_closed,
                                          std::shared_ptr<SharedLedger> ledger = nullptr);
// --html FILE ("-": standard output, refused when it was closed at start);
// `log_name` is the log as the page names it; with -A (`accumulate`) the
// page names the last month its one set of figures covers.
std::unique_ptr<MonthSink> make_html_sink(const std::string& path, const std::string& log_name, bool accumulate,
                                          bool stdout_closed, std::shared_ptr<SharedLedger> ledger = nullptr);
