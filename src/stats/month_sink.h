// An output of the month pipeline: the report, the CSV tables, the JSON
// Lines, the HTML page, and whatever comes later. The driver builds the run's
// sinks once from the options and calls them as a list: opened before the
// log is read, told each month that starts and each classified event (when
// it takes events), given each finished month, finished at the end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "stats/classified_events.h"
#include "stats/log_month.h"

struct Stats;

// A month whose figures start: the store was just emptied (or, the first
// time, the first dated line was read).
struct MonthStart {
  LogMonth month;
  const std::string& report_path;  // where its report goes
};

// A month whose figures are whole.
struct FinishedMonth {
  const Stats& stats;  // the store's figures (with -A every month so far)
  LogMonth first;      // the month they started in: their label
  LogMonth last;       // the month in hand when they were finished
  const std::string& report_path;
  // The log went past the month (false at the end of the log or of a cut run).
  bool complete = false;
};

// A problem as a sink tells it: the box begins with `box_start` and names
// `subject`; `line` is the stderr line without "tallex: ".
struct SinkError {
  std::string box_start;
  std::string subject;
  std::string line;
};

// The work of a month call (begin_month, month_passed, write_month) done
// later, beside the analysis, in order with the events told before the
// call. It reads only what it was made with: the store moves on meanwhile.
struct LaterMonthCall {
  // Returns what the call would have; empty: the call has nothing to do.
  std::function<bool(SinkError&)> work;
  // On the main thread, once the work succeeded and its outcome is told.
  std::function<void()> done;
};

class MonthSink : public ClassifiedEvents {
 public:
  // The files it writes whatever the log holds, known before it is read
  // (checked against the log, their folders swept of stale temporaries).
  virtual std::vector<std::string> paths() const { return {}; }
  // Its rows are labelled by year: the same month of another year is then
  // another month.
  virtual bool keeps_years_apart() const { return false; }
  // It wants each classified event; when no sink does, none is told.
  virtual bool takes_events() const { return false; }
  // Before the log is read. False: the run cannot start.
  virtual bool open(SinkError&) { return true; }
  // False: the run cannot go on.
  virtual bool begin_month(const MonthStart&, SinkError&) { return true; }
  // With -A the figures go on across the months: the log went past the
  // month `first`, and `last` is the one that starts. False: told.
  virtual bool month_passed(const FinishedMonth&, SinkError&) { return true; }
  // False: told, and the run goes on.
  virtual bool write_month(const FinishedMonth&, SinkError&) { return true; }
  // At the end of the run, after the last write_month. False: told.
  virtual bool finish(const LogMonth& /*last*/, SinkError&) { return true; }
  // After a failure told or when the run stops before its end: nothing half
  // made takes the place of an earlier run's files.
  virtual void abandon() {}
  // It covers the whole run (not a file per month): when one such output
  // fails, the run's other whole-run outputs are dropped with it, so that
  // what is left in place agrees.
  virtual bool whole_run() const { return false; }
  // What it writes into has no reader any more (a closed pipe).
  virtual bool reader_gone() const { return false; }

  // Once open: its month calls may be done later, their failures told when
  // the run comes to them (a staged file, whose reader is never gone). Its
  // month calls are then made through the later_ forms.
  virtual bool month_calls_can_wait() const { return false; }
  // A later begin_month must not fail: the run would have had to stop.
  virtual LaterMonthCall later_begin_month(const MonthStart&) { return {}; }
  virtual LaterMonthCall later_month_passed(const FinishedMonth&) { return {}; }
  virtual LaterMonthCall later_write_month(const FinishedMonth&) { return {}; }
};
