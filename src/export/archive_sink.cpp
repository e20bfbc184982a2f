#include "export/archive_sink.h"

#include <string.h>  // strnlen

#include <algorithm>
#include <filesystem>

#include "console/cp437.h"
#include "export/archive_writer.h"
#include "export/exact_month.h"
#include "export/month_figures.h"
#include "stats/log_month.h"
#include "stats/stats.h"

namespace {

// Into `out`, whose room is used again from row to row.
void put_utf8(std::string& out, std::string_view cp437) {
  out.clear();
  for (const char c : cp437) {
    if (c == '\0') break;
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(console::cp437_to_utf8(static_cast<std::uint8_t>(c), bytes)));
  }
}

// The row's place and its stamp: ISO 8601 (empty when the date or time
// cannot be read, as the exports leave it) and the log's own text.
void put_stamp(std::string& at, ArchiveRowPlace& place, std::int64_t ordinal, const EventStamp& when) {
  char iso[17];
  iso_stamp(when, iso);
  at.assign(iso);
  place.ordinal = ordinal;
  place.log_date.assign(when.date, ::strnlen(when.date, sizeof when.date - 1));
  place.log_time.assign(when.time, ::strnlen(when.time, sizeof when.time - 1));
}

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
ReportCounts report_counts(const FinishedMonth& m) {
  const MonthTotals& t = m.stats.store.totals;
  return {t.transfer_count, t.abort_count, t.accessory_count};
}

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
    label_ = start.month;
    ledger_.begin(label_);
    baseline_ = {};
    return true;
  }
  bool month_passed(const FinishedMonth& m, SinkError& e) override {
    if (!end_month(m, true, e)) return false;
    label_ = m.last;
    ledger_.begin(label_);
    baseline_ = report_counts(m);
    return true;
  }
  // With -A the store's label is the run's first month; the archive's is the month in hand.
  bool write_month(const FinishedMonth& m, SinkError& e) override {
    return end_month({m.stats, label_, m.last, m.report_path, m.complete}, m.complete, e);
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
  bool end_month(const FinishedMonth& m, bool complete, SinkError& e) {
    if (failed_) return told(e);
    MonthFigures figures = ledger_.finish(m);
    const ReportCounts now = report_counts(m);
    figures.report_transfers = now.transfers - baseline_.transfers;
    figures.report_aborts = now.aborts - baseline_.aborts;
    figures.report_accessories = now.accessories - baseline_.accessories;
    figures.capped = figures.report_transfers != figures.transfers || figures.report_aborts != figures.aborts ||
                     figures.report_accessories != figures.accessories;
    figures.complete = complete;
    ArchiveMonth month;
    ArchiveMonthSums sums;
    archive_figures(figures, month, sums);
    if (!m.report_path.empty()) {
      // Absolute, so that a page made from the archive anywhere links it.
      std::error_code ec;
      month.report = std::filesystem::absolute(m.report_path, ec).lexically_normal().string();
      if (ec) month.report = m.report_path;
    }
    ordinal_ = 0;
    if (writer_->end_month(month, sums, error_)) return true;
    failed_ = true;
    return told(e);
  }

  void transfer(const TransferRow& t) override {
    if (failed_) return;
    ArchiveTransfer& row = transfer_;
    put_stamp(row.at, row, ++ordinal_, t.when);
    row.upload = t.upload;
    put_utf8(row.file, t.file);
    row.bytes = t.bytes;
    row.seconds = t.seconds;
    row.cps = t.cps;
    row.reff = t.efficiency;
    row.ceff = t.efficiency;
    row.errors = t.errors;
    put_utf8(row.service, t.service);
    put_utf8(row.number, t.number);
    put_utf8(row.protocol, t.protocol);
    row.rate = t.rate;
    failed_ = !writer_->add_transfer(row, error_);
  }
  void abort(const AbortRow& a) override {
    if (failed_) return;
    ArchiveAbort& row = abort_;
    put_stamp(row.at, row, ++ordinal_, a.when);
    row.upload = a.upload;
    put_utf8(row.file, a.file);
    put_utf8(row.service, a.service);
    put_utf8(row.number, a.number);
    put_utf8(row.protocol, a.protocol);
    put_utf8(row.reason, a.reason_text ? a.reason_text : "");
    row.code = a.reason;
    row.kind = abort_kind(a.reason_kind);
    failed_ = !writer_->add_abort(row, error_);
  }
  void accessory(const AccessoryRow& a) override {
    if (failed_) return;
    ArchiveAccessory& row = accessory_;
    put_stamp(row.at, row, ++ordinal_, a.when);
    put_utf8(row.service, a.service);
    put_utf8(row.name, a.name);
    put_utf8(row.file, a.file);
    put_utf8(row.number, a.number);
    failed_ = !writer_->add_accessory(row, error_);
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
  std::string error_;
  bool failed_ = false;
  // Kept from row to row: their strings' room is used again.
  ArchiveTransfer transfer_;
  ArchiveAbort abort_;
  ArchiveAccessory accessory_;
  std::int64_t ordinal_ = 0;  // of the open month's last row
};

}  // namespace

std::unique_ptr<MonthSink> make_archive_sink(const std::string& path, ArchiveSinkHooks hooks, ArchiveLanding landing) {
  return std::make_unique<ArchiveSink>(path, std::move(hooks), landing);
}
