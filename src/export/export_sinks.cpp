#include "export/export_sinks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include "export/csv_export.h"
#include "export/export_tables.h"
#include "export/html_export.h"
#include "export/json_export.h"
#include "export/month_figures.h"
#include "stats/stats.h"

namespace {

SinkError open_error(const std::string& error) { return {" Cannot Open Output Path", error, "cannot open export " + error}; }
SinkError write_error(const std::string& error) { return {" Cannot Write Export", error, "cannot write export " + error}; }

// The path of an export that "-" sends to standard output.
struct OutputPath {
  std::string path;
  bool stdout_closed;
  // The files it writes: none on standard output.
  std::vector<std::string> paths() const {
    if (path == "-") return {};
    return {path};
  }
  // False, with `e` told, when it is a closed standard output: written
  // there, the export would go nowhere without a word.
  bool can_open(SinkError& e) const {
    if (path != "-" || !stdout_closed) return true;
    e = open_error(std::string("standard output: ") + std::strerror(EBADF));
    return false;
  }
};

}  // namespace

// One ledger for the run's exports. The sinks that share it are all told
// every event and every month's start (the list tells every listener, and
// whole-run sinks are dropped together), so the first sink attached feeds
// the ledger and the others let their calls pass. Each row goes to every
// sink's rows in the order they were attached; the month's figures are
// made once, by the first sink that writes the month.
class SharedLedger {
 public:
  SharedLedger() : ledger_(&rows_) {}
  void attach(const void* sink, LedgerRows* rows) {
    if (feeder_ == nullptr) feeder_ = sink;
    rows_.listeners.push_back(rows);
  }
  // Null unless `sink` is the one that feeds the ledger.
  MonthLedger* fed_by(const void* sink) { return sink == feeder_ ? &ledger_ : nullptr; }
  void begin(const void* sink, const LogMonth& label) {
    if (sink != feeder_) return;
    ledger_.begin(label);
    figures_made_ = false;
  }
  const MonthFigures& figures_of(const MonthEnd& m) {
    if (!figures_made_) {
      figures_ = ledger_.finish(m);
      figures_made_ = true;
    }
    return figures_;
  }

 private:
  struct FanOut : LedgerRows {
    void transfer(const TransferRow& row) override {
      for (LedgerRows* r : listeners) r->transfer(row);
    }
    void abort(const AbortRow& row) override {
      for (LedgerRows* r : listeners) r->abort(row);
    }
    void accessory(const AccessoryRow& row) override {
      for (LedgerRows* r : listeners) r->accessory(row);
    }
    std::vector<LedgerRows*> listeners;
  };
  FanOut rows_;
  MonthLedger ledger_;
  const void* feeder_ = nullptr;
  bool figures_made_ = false;  // for the month begun last
  MonthFigures figures_;
};

std::shared_ptr<SharedLedger> make_shared_ledger() { return std::make_shared<SharedLedger>(); }

namespace {

// An export fed by the log's events through its ledger, so that it counts
// every line whatever the report's lists could hold.
class LedgerSink : public MonthSink {
 public:
  LedgerSink(LedgerRows* rows, std::shared_ptr<SharedLedger> ledger)
      : ledger_(ledger ? std::move(ledger) : make_shared_ledger()) {
    ledger_->attach(this, rows);
    fed_ = ledger_->fed_by(this);
  }
  bool keeps_years_apart() const override { return true; }
  bool whole_run() const override { return true; }
  bool takes_events() const override { return true; }
  bool begin_month(const MonthStart& start, SinkError&) override {
    ledger_->begin(this, start.month);
    return true;
  }
  LaterMonthCall later_begin_month(const MonthStart& start) override {
    return {[this, label = start.month](SinkError&) {
              ledger_->begin(this, label);
              return true;
            },
            nullptr};
  }
  void connected(const ConnectEvent& e) override {
    if (fed_) fed_->connected(e);
  }
  void rate_changed(std::int64_t rate) override {
    if (fed_) fed_->rate_changed(rate);
  }
  void disconnected(const DisconnectEvent& e) override {
    if (fed_) fed_->disconnected(e);
  }
  void transferred(const TransferEvent& e) override {
    if (fed_) fed_->transferred(e);
  }
  void aborted(const AbortEvent& e) override {
    if (fed_) fed_->aborted(e);
  }
  void accessory_run(const AccessoryEvent& e) override {
    if (fed_) fed_->accessory_run(e);
  }

 protected:
  const MonthFigures& figures_of(const MonthEnd& m) { return ledger_->figures_of(m); }
  const MonthFigures& figures_of(const FinishedMonth& m) { return figures_of(MonthEnd::of(m)); }

 private:
  std::shared_ptr<SharedLedger> ledger_;
  MonthLedger* fed_;  // the ledger, when this sink feeds it
};

class CsvSink : public LedgerSink {
 public:
  CsvSink(std::string dir, std::shared_ptr<SharedLedger> ledger)
      : LedgerSink(&csv_, std::move(ledger)), dir_(std::move(dir)) {}
  std::vector<std::string> paths() const override {
    std::vector<std::string> paths;
    for (const ExportTable& table : export_tables())
      paths.push_back((std::filesystem::path(dir_) / (std::string(table.name) + ".csv")).string());
    return paths;
  }
  bool open(SinkError& e) override { return run(csv_.open(dir_, error_), e, open_error); }
  bool write_month(const FinishedMonth& m, SinkError& e) override { return write(MonthEnd::of(m), e); }
  bool month_calls_can_wait() const override { return csv_.staged(); }
  LaterMonthCall later_write_month(const FinishedMonth& m) override {
    return {[this, end = MonthEnd::of(m)](SinkError& e) { return write(end, e); }, nullptr};
  }
  bool finish(const LogMonth&, SinkError& e) override { return run(csv_.finish(error_), e, write_error); }
  void abandon() override { csv_.discard(); }

 private:
  bool write(const MonthEnd& m, SinkError& e) { return run(csv_.write_month(figures_of(m), error_), e, write_error); }
  bool run(bool ok, SinkError& e, SinkError (*tell)(const std::string&)) {
    if (!ok) e = tell(error_);
    return ok;
  }
  CsvExport csv_;  // before the ledger is told of it
  std::string dir_;
  std::string error_;
};

class JsonSink : public LedgerSink {
 public:
  JsonSink(std::string path, bool stdout_closed, std::shared_ptr<SharedLedger> ledger)
      : LedgerSink(&json_, std::move(ledger)), out_{std::move(path), stdout_closed} {}
  std::vector<std::string> paths() const override { return out_.paths(); }
  bool open(SinkError& e) override {
    std::string error;
    if (!out_.can_open(e)) return false;
    if (json_.open(out_.path, error)) return true;
    e = open_error(error);
    return false;
  }
  bool write_month(const FinishedMonth& m, SinkError& e) override { return write(MonthEnd::of(m), e); }
  bool month_calls_can_wait() const override { return json_.staged(); }
  LaterMonthCall later_write_month(const FinishedMonth& m) override {
    return {[this, end = MonthEnd::of(m)](SinkError& e) { return write(end, e); }, nullptr};
  }
  bool finish(const LogMonth&, SinkError& e) override {
    std::string error;
    if (!json_.is_open() || json_.finish(error)) return true;
    e = write_error(error);
    return false;
  }
  void abandon() override { json_.discard(); }
  bool reader_gone() const override { return json_.reader_gone(); }

 private:
  bool write(const MonthEnd& m, SinkError& e) {
    std::string error;
    if (json_.write_month(figures_of(m), error)) return true;
    e = write_error(error);
    return false;
  }
  JsonExport json_;
  OutputPath out_;
};

// What the page keeps of a month's rows: counts by reason and by name.
class PageRows final : public LedgerRows {
 public:
  void abort(const AbortRow& row) override { reasons_.count(row.reason_text); }
  void accessory(const AccessoryRow& row) override { accessories_.count(row.name); }
  // The month's counts, the names in UTF-8; then empty for the next month.
  html::MonthListSums take() {
    html::MonthListSums lists;
    lists.aborts_by_reason = reasons_.take();
    for (const auto& [name, n] : accessories_.take()) lists.accessories[utf8_from_cp437(name.data(), name.size())] += n;
    return lists;
  }

 private:
  using Counts = std::map<std::string, std::int64_t, std::less<>>;
  // Counts by name; a name seen before costs no string, and the name of the
  // row before (rows mostly repeat it) no lookup.
  class Tally {
   public:
    void count(std::string_view name) {
      if (last_ == counts_.end() || last_->first != name) {
        last_ = counts_.find(name);
        if (last_ == counts_.end()) last_ = counts_.emplace(std::string(name), 0).first;
      }
      ++last_->second;
    }
    Counts take() {
      Counts counts = std::move(counts_);
      counts_.clear();
      last_ = counts_.end();
      return counts;
    }

   private:
    Counts counts_;
    Counts::iterator last_ = counts_.end();
  };
  Tally reasons_;
  Tally accessories_;  // by the log's name (code page 437)
};

class HtmlSink : public LedgerSink {
 public:
  HtmlSink(std::string path, std::string log_name, bool accumulate, bool stdout_closed,
           std::shared_ptr<SharedLedger> ledger)
      : LedgerSink(&rows_, std::move(ledger)),
        out_{std::move(path), stdout_closed},
        log_name_(std::move(log_name)),
        accumulate_(accumulate) {}
  std::vector<std::string> paths() const override { return out_.paths(); }
  bool open(SinkError& e) override {
    std::string error;
    if (!out_.can_open(e)) return false;
    html_.emplace(out_.path, log_name_);
    if (html_->open(error)) return true;
    html_.reset();  // told once: the end does not try it again
    e = open_error(error);
    return false;
  }
  bool write_month(const FinishedMonth& m, SinkError&) override {
    add(MonthEnd::of(m), m.report_path);
    return true;
  }
  bool month_calls_can_wait() const override { return html_ && html_->staged(); }
  LaterMonthCall later_write_month(const FinishedMonth& m) override {
    return {[this, end = MonthEnd::of(m), report = m.report_path](SinkError&) {
              add(end, report);
              return true;
            },
            nullptr};
  }
  bool finish(const LogMonth& last, SinkError& e) override {
    if (!html_) return true;
    // The page of an -A run also names the last month its one report covers.
    if (accumulate_) html_->set_last_month(std::max(last.year, 0), last.month);
    std::string error;
    if (html_->finish(error)) return true;
    e = write_error(error);
    return false;
  }
  void abandon() override { html_.reset(); }
  bool reader_gone() const override { return html_ && html_->reader_gone(); }

 private:
  void add(const MonthEnd& m, const std::string& report_path) {
    const MonthFigures& figures = figures_of(m);
    const html::MonthListSums lists = rows_.take();
    if (html_) html_->add_month(figures, report_path, lists);
  }
  PageRows rows_;
  OutputPath out_;
  std::string log_name_;
  std::optional<html::HtmlExport> html_;
  bool accumulate_;
};

}  // namespace

std::unique_ptr<MonthSink> make_csv_sink(const std::string& dir, std::shared_ptr<SharedLedger> ledger) {
  return std::make_unique<CsvSink>(dir, std::move(ledger));
}
std::unique_ptr<MonthSink> make_json_sink(const std::string& path, bool stdout_closed,
                                          std::shared_ptr<SharedLedger> ledger) {
  return std::make_unique<JsonSink>(path, stdout_closed, std::move(ledger));
}
std::unique_ptr<MonthSink> make_html_sink(const std::string& path, const std::string& log_name, bool accumulate,
                                          bool stdout_closed, std::shared_ptr<SharedLedger> ledger) {
  return std::make_unique<HtmlSink>(path, log_name, accumulate, stdout_closed, std::move(ledger));
}
