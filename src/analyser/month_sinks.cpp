#include "analyser/month_sinks.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "analyser/error_report.h"
#include "analyser/output_paths.h"
#include "analyser/report_sink.h"
#include "analyser/tallex.h"
#include "analyser/usage.h"
#include "console/staged_file.h"
#include "console/worker_thread.h"
#include "export/archive_sink.h"
#include "export/exact_month.h"
#include "export/export_sinks.h"

void MonthSinks::add(std::unique_ptr<MonthSink> sink, std::string option, bool on_standard_output,
                     const void* shares_events) {
  if (sink->takes_events()) {
    listeners_.push_back(sink.get());
    every_listener_.listeners.push_back(sink.get());
    listeners_share_.push_back(shares_events);
    listeners_sink_.push_back(sinks_.size());
  }
  keeps_years_apart_ = keeps_years_apart_ || sink->keeps_years_apart();
  sinks_.push_back(std::move(sink));
  options_.push_back(std::move(option));
  on_standard_output_.push_back(on_standard_output);
}

ClassifiedEvents* MonthSinks::start_relay() {
  // A thread per group: the listeners that share nothing replay side by side.
  groups_.clear();
  group_of_.assign(sinks_.size(), 0);
  std::vector<const void*> keys;
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    const void* key = listeners_share_[i] ? listeners_share_[i] : listeners_[i];
    const auto group = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
    if (group == keys.size()) {
      keys.push_back(key);
      groups_.push_back(std::make_unique<EventFan>());
    }
    groups_[group]->listeners.push_back(listeners_[i]);
    group_of_[listeners_sink_[i]] = group;
  }
  std::vector<ClassifiedEvents*> groups;
  for (const auto& g : groups_) groups.push_back(g.get());
  relay_ = std::make_unique<EventRelay>(std::move(groups));
  relay_->start();
  return relay_.get();
}

void MonthSinks::stop_relay() {
  {
    // Gone even when a listener's failure comes out of the last replay.
    const std::unique_ptr<EventRelay> relay = std::move(relay_);
    if (relay) relay->stop();
  }
  // Every later call is done: what came of them is told now.
  if (!later_.empty() && tell_later) tell_later();
}

void MonthSinks::queue_later(std::size_t sink, LaterMonthCall call) {
  if (!call.work || !relay_) return;
  LaterCall& c = later_.emplace_back();
  c.sink = sink;
  c.call = std::move(call);
  // The deque keeps each call where it is while others come and go.
  c.run = [&c] { c.ok = c.call.work(c.error); };
  relay_->run_in(group_of_[sink], c.run);
  later_position_ = relay_->position();
}

std::optional<MonthSinks::LaterCall> MonthSinks::take_later() {
  if (later_.empty()) return std::nullopt;
  if (relay_) relay_->wait_for(later_position_);
  LaterCall c = std::move(later_.front());
  later_.pop_front();
  return c;
}

namespace {

// A sink that takes events is called only once every event told before has
// reached it; the others keep nothing of the events, and a month's report
// is written while the last of them are replayed.
void before_call(Tallex& t, const MonthSink& sink) {
  if (sink.takes_events()) t.sinks.drain_relay();
}

void tell(Tallex& t, const SinkError& e, BoxIn box) {
  report_failure(t, e.box_start + " [" + path_for_box(e.subject) + "] ", e.line, box);
}

// A whole-run output failed: the others of its kind are dropped with it.
void drop_whole_run_outputs(Tallex& t) {
  // Nothing may be writing to them meanwhile.
  t.sinks.drain_relay();
  t.sinks.whole_run_failed = true;
  for (const auto& sink : t.sinks.sinks())
    if (sink->whole_run()) sink->abandon();
}

// Where the exports count lines that the report's lists dropped, a batch
// run says so: one line per list and month that filled.
class ListFullNotice : public MonthSink {
 public:
  explicit ListFullNotice(Tallex& t) : t_(t) {}
  bool takes_events() const override { return true; }
  void connected(const ConnectEvent&) override { ++calls_; }
  void transferred(const TransferEvent&) override { ++transfers_; }
  void aborted(const AbortEvent&) override { ++aborts_; }
  void accessory_run(const AccessoryEvent&) override { ++accessories_; }
  bool write_month(const FinishedMonth& m, SinkError&) override {
    for (const std::string& line : lines_for(MonthEnd::of(m), t_.batch)) report_line(t_, line);
    return true;
  }
  // It only counts: its lines can be made where it counts, and told later.
  bool month_calls_can_wait() const override { return true; }
  LaterMonthCall later_write_month(const FinishedMonth& m) override {
    auto lines = std::make_shared<std::vector<std::string>>();
    return {[this, lines, end = MonthEnd::of(m), batch = t_.batch](SinkError&) {
              *lines = lines_for(end, batch);
              return true;
            },
            [this, lines] {
              for (const std::string& line : *lines) report_line(t_, line);
            }};
  }

 private:
  // The month's lines; the counts then start again.
  std::vector<std::string> lines_for(const MonthEnd& m, bool batch) {
    std::vector<std::string> lines;
    const MonthTotals& report = m.report;
    const auto tell = [&](const char* list, std::int64_t told, std::int64_t kept, int capacity) {
      if (!batch || told <= kept) return;
      char line[160];
      std::snprintf(line, sizeof line,
                    "tallex: %04d-%02d: %s list full at %d; the report counts no more, the exports count every line",
                    std::max(m.first.year, 0), m.first.month, list, capacity);
      lines.emplace_back(line);
    };
    tell("transfer", transfers_, report.transfer_count, kMaxTransfers);
    tell("abort", aborts_, report.abort_count, kMaxAborts);
    tell("accessory", accessories_, report.accessory_count, kMaxAccessories);
    tell("service", calls_, report.call_count, kMaxServices);
    tell("number", report.call_count, m.numbered_calls, kMaxNumbers);
    calls_ = transfers_ = aborts_ = accessories_ = 0;
    return lines;
  }
  Tallex& t_;
  std::int64_t calls_ = 0, transfers_ = 0, aborts_ = 0, accessories_ = 0;
};

// What came of the month calls done later, told in their order as each was
// told when made in line.
void tell_later_calls(Tallex& t) {
  MonthSinks& sinks = t.sinks;
  // A report telling its own outcome comes before the exports' of its month.
  if (sinks.telling_later || (t.pending_outputs && t.pending_outputs->settling())) return;
  sinks.telling_later = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{sinks.telling_later};
  while (std::optional<MonthSinks::LaterCall> c = sinks.take_later()) {
    MonthSink& sink = *sinks.sinks()[c->sink];
    if (sink.whole_run() && sinks.whole_run_failed) continue;
    if (c->ok) {
      if (c->call.done) c->call.done();
      continue;
    }
    tell(t, c->error, BoxIn::TerminalOnly);
    if (sink.whole_run()) drop_whole_run_outputs(t);
  }
}

// Whether this run's month calls that can wait are done on the relay: only
// where no box tells a failure and no trace records the screens, so that
// telling them when the run comes to them shows nothing new.
bool later_calls(const Tallex& t) {
  return t.sinks.month_calls_beside && t.sinks.relay_running() && t.batch && t.trace_path.empty() &&
         !t.driver.exiting;
}

// Before a month is finished or passed: what became of the one before is
// told first, its report's outcome before its exports'.
void settle_month_before(Tallex& t) {
  if (!t.sinks.has_later_calls()) return;
  if (t.pending_outputs) t.pending_outputs->settle();
  tell_later_calls(t);
}

// The archive learns the log as it was read, and lands only from a whole run.
ArchiveSinkHooks archive_hooks(Tallex& t) {
  ArchiveSinkHooks hooks;
  std::string names;
  for (const std::string& name : t.archive.logs.empty() ? std::vector<std::string>{t.stats.opts.input_path}
                                                        : t.archive.logs)
    names += (names.empty() ? "" : ", ") + name;
  // The log is opened after the sinks are built: its tally is looked up at the end.
  hooks.log = [names, &t] {
    const std::shared_ptr<const LogTally> tally = t.driver.log_tally ? t.driver.log_tally : std::make_shared<const LogTally>();
    ArchiveLog log;
    log.name = names;
    log.size = tally->size;
    log.first_line = tally->first_line;
    log.lines_read = tally->lines();
    log.head = tally->head;
    return log;
  };
  hooks.run_whole = [&t] { return t.driver.exit_status == 0 && t.driver.interrupted_by == 0; };
  hooks.notice = [&t](const std::string& line) { report_line(t, line); };
  return hooks;
}

}  // namespace

void build_sinks(Tallex& t) {
  const ArchiveOptions& a = t.archive;
  t.sinks.tell_later = [&t] { tell_later_calls(t); };
  // The page names the logs it was made of.
  std::string log;
  for (const std::string& name : log_paths(t))
    log += (log.empty() ? "" : ", ") + (name == "-" ? std::string("standard input") : name);
  add_sink(t, make_report_sink(t, a.by_year), "the reports");
  // On one processor the exports count the log once, in one ledger; where
  // the events are replayed beside the analysis, each export keeps its own,
  // so that each is replayed by a thread of its own.
  const std::shared_ptr<SharedLedger> ledger = console::several_processors() ? nullptr : make_shared_ledger();
  // The list-full notice only counts: it is told on the thread of the last
  // export (or of the archive).
  const void* notice_with = nullptr;
  const auto add_export = [&](std::unique_ptr<MonthSink> sink, const char* option, bool on_standard_output) {
    notice_with = ledger ? static_cast<const void*>(ledger.get()) : sink.get();
    add_sink(t, std::move(sink), option, on_standard_output, ledger.get());
  };
  if (!a.csv_dir.empty()) add_export(make_csv_sink(a.csv_dir, ledger), "--csv", false);
  if (!a.json_path.empty()) add_export(make_json_sink(a.json_path, a.stdout_closed, ledger), "--json", a.json_path == "-");
  if (!a.html_path.empty())
    add_export(make_html_sink(a.html_path, log, t.stats.opts.accumulate != 0, a.stdout_closed, ledger), "--html",
               a.html_path == "-");
  std::unique_ptr<MonthSink> archive;
  if (!a.sqlite_path.empty())
    archive = make_archive_sink(a.sqlite_path, archive_hooks(t), t.batch ? ArchiveLanding::direct : ArchiveLanding::staged);
  if (notice_with == nullptr) notice_with = archive.get();
  if (notice_with != nullptr) add_sink(t, std::make_unique<ListFullNotice>(t), "an output", false, notice_with);
  if (archive) add_sink(t, std::move(archive), "--sqlite");
}

void add_sink(Tallex& t, std::unique_ptr<MonthSink> sink, std::string option, bool on_standard_output,
              const void* shares_events) {
  t.sinks.add(std::move(sink), std::move(option), on_standard_output, shares_events);
  // Nothing listens unless a sink asks: the handlers then tell nobody.
  t.stats.events = t.sinks.takes_events() ? t.sinks.every_listener() : nullptr;
}

bool resolve_outputs(Tallex& t) {
  const ArchiveOptions& a = t.archive;
  std::vector<OutputName> names;
  if (!t.trace_path.empty()) names.push_back({"--trace-screens", t.trace_path, true});
  names.push_back({"the printer file", t.con.printer().name(), true});
  // Standard output is no sink's file, but two outputs there would be mixed.
  for (std::size_t i = 0; i < t.sinks.sinks().size(); ++i)
    if (t.sinks.on_standard_output(i)) names.push_back({t.sinks.option_of(i), "-"});
  for (std::size_t i = 0; i < t.sinks.sinks().size(); ++i)
    for (const std::string& path : t.sinks.sinks()[i]->paths()) names.push_back({t.sinks.option_of(i), path});
  OutputPlan plan =
      plan_outputs(names, log_paths(t), a.log_fd, ReportPlace{t.stats.opts.output_dir, a.by_year});
  if (!plan.refusal.empty()) {
    // Bad usage (status 2), told as every usage error is.
    report_line(t, "tallex: " + plan.refusal);
    report_line(t, kUsageHint);
    return false;
  }
  t.driver.outputs = std::move(plan.outputs);
  return true;
}

bool open_sinks(Tallex& t) {
  for (const auto& sink : t.sinks.sinks())
    for (const std::string& path : sink->paths()) {
      const std::string directory = console::directory_of(path);
      // A folder that cannot be made is told by the sink that opens in it.
      std::error_code ignored;
      if (!directory.empty()) std::filesystem::create_directories(directory, ignored);
      // What a killed run left beside them goes, as in the report directories.
      if (t.driver.swept_directories.insert(directory).second) console::remove_stale_temporaries(directory);
    }
  for (const auto& sink : t.sinks.sinks()) {
    SinkError e;
    if (sink->open(e)) continue;
    // A signal that ended the wait for a FIFO's reader ends the run as signals do.
    t.con.check_interrupt();
    tell(t, e, BoxIn::EveryRun);
    return false;
  }
  // The exports' ledgers and rows then run beside the analysis.
  if (t.sinks.takes_events() && console::several_processors()) t.stats.events = t.sinks.start_relay();
  return true;
}

void settle_finished_months(Tallex& t) { settle_month_before(t); }

bool begin_month(Tallex& t) {
  DriverState& d = t.driver;
  d.figures_month = d.month;
  d.month_open = true;
  const MonthStart start{d.month, d.report_path};
  const bool later = later_calls(t);
  for (std::size_t i = 0; i < t.sinks.sinks().size(); ++i) {
    MonthSink* sink = t.sinks.sinks()[i].get();
    if (later && sink->month_calls_can_wait()) {
      t.sinks.queue_later(i, sink->later_begin_month(start));
      continue;
    }
    before_call(t, *sink);
    SinkError e;
    if (sink->begin_month(start, e)) continue;
    tell(t, e, BoxIn::EveryRun);
    return false;
  }
  return true;
}

void finish_month(Tallex& t) {
  DriverState& d = t.driver;
  if (!d.month_open) return;
  d.month_open = false;
  // Finished on the exit path, the month is the one the log ended in (or a
  // signal cut); otherwise the log went past it.
  settle_month_before(t);
  const FinishedMonth month{t.stats, d.figures_month, d.month, d.report_path, !d.exiting};
  const bool later = later_calls(t);
  for (std::size_t i = 0; i < t.sinks.sinks().size(); ++i) {
    MonthSink* sink = t.sinks.sinks()[i].get();
    if (sink->whole_run() && t.sinks.whole_run_failed) continue;
    if (later && sink->month_calls_can_wait()) {
      t.sinks.queue_later(i, sink->later_write_month(month));
      continue;
    }
    before_call(t, *sink);
    SinkError e;
    if (sink->write_month(month, e)) continue;
    if (sink->reader_gone()) {
      // As a pipe's reader going away ends other tools: quietly, 128 + SIGPIPE.
      if (d.interrupted_by == 0) d.interrupted_by = SIGPIPE;
      continue;  // the others are kept, as when a signal cuts the run
    }
    tell(t, e, BoxIn::TerminalOnly);
    if (sink->whole_run()) drop_whole_run_outputs(t);
  }
}

void pass_month(Tallex& t, const LogMonth& next) {
  DriverState& d = t.driver;
  if (!d.month_open) return;
  settle_month_before(t);
  const FinishedMonth month{t.stats, d.month, next, d.report_path, true};
  const bool later = later_calls(t);
  for (std::size_t i = 0; i < t.sinks.sinks().size(); ++i) {
    MonthSink* sink = t.sinks.sinks()[i].get();
    if (sink->whole_run() && t.sinks.whole_run_failed) continue;
    if (later && sink->month_calls_can_wait()) {
      t.sinks.queue_later(i, sink->later_month_passed(month));
      continue;
    }
    before_call(t, *sink);
    SinkError e;
    if (sink->month_passed(month, e)) continue;
    tell(t, e, BoxIn::TerminalOnly);
    if (sink->whole_run()) drop_whole_run_outputs(t);
  }
}

void finish_sinks(Tallex& t) {
  // No event comes after the last month.
  t.stats.events = t.sinks.takes_events() ? t.sinks.every_listener() : nullptr;
  t.sinks.stop_relay();
  if (t.sinks.whole_run_failed) return;
  // Told once, as one failure of the run's outputs.
  SinkError last;
  bool failed = false;
  for (const auto& sink : t.sinks.sinks()) {
    SinkError e;
    if (sink->finish(t.driver.month, e)) continue;
    if (sink->reader_gone()) {
      // As in finish_month: a pipe's reader went away, quietly.
      if (t.driver.interrupted_by == 0) t.driver.interrupted_by = SIGPIPE;
      continue;
    }
    failed = true;
    last = e;
  }
  if (failed) tell(t, last, BoxIn::TerminalOnly);
}

bool reader_gone(Tallex& t) {
  // An output whose calls can wait never loses its reader: the relay is
  // drained only for the others that take events.
  bool drained = false;
  for (const auto& sink : t.sinks.sinks()) {
    if (sink->month_calls_can_wait()) continue;
    if (sink->takes_events() && !drained) {
      t.sinks.drain_relay();
      drained = true;
    }
    if (sink->reader_gone()) return true;
  }
  return false;
}
