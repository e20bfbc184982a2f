#include "export/archive_sink.h"

#include <algorithm>
#include <filesystem>

#include "export/archive_writer.h"
#include "export/exact_month.h"
#include "export/month_figures.h"
#include "stats/log_month.h"
#include "stats/stats.h"

namespace {

const char* abort_kind(std::int32_t reason_kind) { return reason_kind == 1 ? "DOS" : "COM-AND"; }

// A month's exact figures as the archive holds them.
void archive_figures(const MonthFigures& f, ArchiveMonth& m, ArchiveMonthSums& sums) {
  m.year = f.year;
  m.month = f.month;
  m.complete = f.complete;
  m.calls = f.calls;
  m.connections = f.connections;
  m.connect_seconds = f.connect_seconds;
  m.transfers = f.transfers;
  m.uploads = f.uploads;
  m.upload_bytes = f.upload_bytes;
  m.upload_seconds = f.upload_seconds;
  m.downloads = f.downloads;
  m.download_bytes = f.download_bytes;
  m.download_seconds = f.download_seconds;
  m.bytes = f.bytes;
  m.seconds = f.seconds;
  m.aborts = f.aborts;
  m.accessories = f.accessories;
  m.report_transfers = f.report_transfers;
  m.report_aborts = f.report_aborts;
  m.report_accessories = f.report_accessories;
  m.capped = f.capped;
  m.services = f.services;
  m.numbers = f.numbers;
  m.efficiency = f.efficiency;
  for (const ServiceFigures& s : f.service_rows)
    sums.services.push_back({s.name, s.connections, s.connect_seconds, s.uploads, s.upload_bytes, s.downloads,
                             s.download_bytes, s.aborts, s.efficiency, s.time_service});
  for (const NumberFigures& n : f.number_rows)
    sums.numbers.push_back({n.dial_number, n.service, n.dials, n.carrier_drops, n.connect_seconds});
  for (const ProtocolFigures& p : f.protocol_rows)
    sums.protocols.push_back({p.name, p.transfers, p.aborts, p.bytes, p.seconds, p.efficiency});
  for (const RateFigures& r : f.rate_rows)
    if (r.calls != 0 || r.connections != 0) sums.rates.push_back({r.rate, r.calls, r.connections});
}

// What the report's lists held at a point of the run: with -A they go on
// across the months, and a month's share is the difference.
struct ReportCounts {
  std::int64_t transfers = 0, aborts = 0, accessories = 0;
};
ReportCounts report_counts(const MonthTotals& t) { return {t.transfer_count, t.abort_count, t.accessory_count}; }

class ArchiveSink : public MonthSink, private LedgerRows {
 public:
  ArchiveSink(std::string path, ArchiveSinkHooks hooks, ArchiveLanding landing)
      : path_(std::move(path)), hooks_(std::move(hooks)), landing_(landing) {}

  std::vector<std::string> paths() const override { return {path_}; }
  bool keeps_years_apart() const override { return true; }
  bool takes_events() const override { return true; }
  bool whole_run() const override { return true; }

  bool open(SinkError& e) override {
    if (writer_->open(path_, error_)) return true;
    e = {" Cannot Open Archive", path_, error_};
    return false;
  }

  void connected(const ConnectEvent& c) override { ledger_.connected(c); }
  void rate_changed(std::int64_t rate) override { ledger_.rate_changed(rate); }
  void disconnected(const DisconnectEvent& d) override { ledger_.disconnected(d); }
  void transferred(const TransferEvent& t) override { ledger_.transferred(t); }
  void aborted(const AbortEvent& a) override { ledger_.aborted(a); }
  void accessory_run(const AccessoryEvent& a) override { ledger_.accessory_run(a); }

  bool begin_month(const MonthStart& start, SinkError&) override {
    begin(start.month);
    return true;
  }
  bool month_passed(const FinishedMonth& m, SinkError& e) override { return passed(Ended::of(m), e); }
  bool write_month(const FinishedMonth& m, SinkError& e) override { return written(Ended::of(m), e); }
  // No reader can go away from it, and its failure may be told when the
  // run comes to it: its month calls then wait on its own thread, beside
  // the analysis, instead of the analysis waiting for its rows.
  bool month_calls_can_wait() const override { return true; }
  LaterMonthCall later_begin_month(const MonthStart& start) override {
    return {[this, label = start.month](SinkError&) {
              begin(label);
              return true;
            },
            nullptr};
  }
  LaterMonthCall later_month_passed(const FinishedMonth& m) override {
    return {[this, end = Ended::of(m)](SinkError& e) { return passed(end, e); }, nullptr};
  }
  LaterMonthCall later_write_month(const FinishedMonth& m) override {
    return {[this, end = Ended::of(m)](SinkError& e) { return written(end, e); }, nullptr};
  }

  bool finish(const LogMonth&, SinkError& e) override {
    if (failed_) return told(e);
    // A cut or failed run leaves the archive as it was: its transaction
    // goes with the connection.
    if (!hooks_.run_whole()) {
      abandon();
      return true;
    }
    ArchiveImport result;
    if (!writer_->finish(hooks_.log(), result, error_)) {
      failed_ = true;
      return told(e);
    }
    for (const ArchiveOverlap& overlap : result.overlaps) hooks_.notice(overlap_notice(overlap));
    return true;
  }

  void abandon() override { writer_ = std::make_unique<ArchiveWriter>(landing_); }  // its rows go with it

 private:
  // What a month's end takes from the finished month, copied, so that it
  // can be made after the store has moved on.
  struct Ended {
    MonthEnd end;
    LogMonth last;
    std::string report_path;
    static Ended of(const FinishedMonth& m) { return {MonthEnd::of(m), m.last, m.report_path}; }
  };
  void begin(const LogMonth& label) {
    label_ = label;
    ledger_.begin(label_);
    baseline_ = {};
  }
  bool passed(const Ended& m, SinkError& e) {
    if (!end_month(m.end, m.report_path, true, e)) return false;
    label_ = m.last;
    ledger_.begin(label_);
    baseline_ = report_counts(m.end.report);
    accumulating_ = true;
    return true;
  }
  // With -A the store's label is the run's first month; the archive's is the month in hand.
  bool written(Ended m, SinkError& e) {
    m.end.first = label_;
    return end_month(m.end, m.report_path, m.end.complete, e);
  }
  bool end_month(const MonthEnd& m, const std::string& report_path, bool complete, SinkError& e) {
    if (failed_) return told(e);
    MonthFigures figures = ledger_.finish(m);
    // The month's own store (no -A) also tells a service or number list
    // that filled; an -A store fills across months and cannot.
    const bool lists_full = !accumulating_ && figures.capped;
    const ReportCounts now = report_counts(m.report);
    figures.report_transfers = now.transfers - baseline_.transfers;
    figures.report_aborts = now.aborts - baseline_.aborts;
    figures.report_accessories = now.accessories - baseline_.accessories;
    figures.capped = figures.report_transfers != figures.transfers || figures.report_aborts != figures.aborts ||
                     figures.report_accessories != figures.accessories || lists_full;
    figures.complete = complete;
    ArchiveMonth month;
    ArchiveMonthSums sums;
    archive_figures(figures, month, sums);
    if (!report_path.empty()) {
      // Absolute, so that a page made from the archive anywhere links it.
      std::error_code ec;
      month.report = std::filesystem::absolute(report_path, ec).lexically_normal().string();
      if (ec) month.report = report_path;
    }
    ordinal_ = 0;
    if (writer_->end_month(month, sums, error_)) return true;
    failed_ = true;
    return told(e);
  }

  // The rows are filled in the writer's queue as the log has them: the
  // writer turns their text into the archive's as it queues them.
  ArchiveQueuedRow* next_row(ArchiveQueuedRow::Kind kind, const EventStamp& when) {
    ArchiveQueuedRow* row = writer_->next_row(error_);
    failed_ = row == nullptr;
    if (failed_) return nullptr;
    row->kind = kind;
    row->cp437 = true;
    row->when = when;
    ++ordinal_;
    return row;
  }
  void transfer(const TransferRow& t) override {
    if (failed_) return;
    ArchiveQueuedRow* slot = next_row(ArchiveQueuedRow::Kind::Transfer, t.when);
    if (slot == nullptr) return;
    ArchiveTransfer& row = slot->transfer;
    row.ordinal = ordinal_;
    row.upload = t.upload;
    row.file.assign(t.file);
    row.bytes = t.bytes;
    row.seconds = t.seconds;
    row.cps = t.cps;
    row.reff = t.efficiency;
    row.ceff = t.efficiency;
    row.errors = t.errors;
    row.service.assign(t.service);
    row.number.assign(t.number);
    row.protocol.assign(t.protocol);
    row.rate = t.rate;
    failed_ = !writer_->add_row(error_);
  }
  void abort(const AbortRow& a) override {
    if (failed_) return;
    ArchiveQueuedRow* slot = next_row(ArchiveQueuedRow::Kind::Abort, a.when);
    if (slot == nullptr) return;
    ArchiveAbort& row = slot->abort;
    row.ordinal = ordinal_;
    row.upload = a.upload;
    row.file.assign(a.file);
    row.service.assign(a.service);
    row.number.assign(a.number);
    row.protocol.assign(a.protocol);
    row.reason.assign(a.reason_text ? a.reason_text : "");
    row.code = a.reason;
    row.kind = abort_kind(a.reason_kind);
    failed_ = !writer_->add_row(error_);
  }
  void accessory(const AccessoryRow& a) override {
    if (failed_) return;
    ArchiveQueuedRow* slot = next_row(ArchiveQueuedRow::Kind::Accessory, a.when);
    if (slot == nullptr) return;
    ArchiveAccessory& row = slot->accessory;
    row.ordinal = ordinal_;
    row.service.assign(a.service);
    row.name.assign(a.name);
    row.file.assign(a.file);
    row.number.assign(a.number);
    failed_ = !writer_->add_row(error_);
  }

  bool told(SinkError& e) {
    e = {" Cannot Write Archive", path_, "cannot write archive " + error_};
    return false;
  }

  std::string path_;
  ArchiveSinkHooks hooks_;
  ArchiveLanding landing_;
  std::unique_ptr<ArchiveWriter> writer_ = std::make_unique<ArchiveWriter>(landing_);
  MonthLedger ledger_{this};
  LogMonth label_;        // the open month
  ReportCounts baseline_;
  bool accumulating_ = false;  // -A: the store spans the months the archive keeps apart
  std::string error_;
  bool failed_ = false;
  std::int64_t ordinal_ = 0;  // of the open month's last row
};

}  // namespace

std::unique_ptr<MonthSink> make_archive_sink(const std::string& path, ArchiveSinkHooks hooks, ArchiveLanding landing) {
  return std::make_unique<ArchiveSink>(path, std::move(hooks), landing);
}
