#include "export/archive_sink.h"

#include <algorithm>

#include "export/archive_writer.h"
#include "export/month_figures.h"
#include "stats/log_month.h"
#include "stats/stats.h"

namespace {

int two_digits(char tens, char ones) {
  const int t = tens >= '0' && tens <= '9' ? tens - '0' : 0;
  const int o = ones >= '0' && ones <= '9' ? ones - '0' : 0;
  return t * 10 + o;
}

std::string utf8(std::string_view cp437) { return utf8_from_cp437(cp437.data(), cp437.size()); }

const char* abort_kind(std::int32_t reason_kind) { return reason_kind == 1 ? "DOS" : "COM-AND"; }

class ArchiveSink : public MonthSink {
 public:
  ArchiveSink(std::string path, ArchiveSinkHooks hooks) : path_(std::move(path)), hooks_(std::move(hooks)) {}

  std::vector<std::string> paths() const override { return {path_}; }
  bool keeps_years_apart() const override { return true; }
  bool takes_events() const override { return true; }
  bool whole_run() const override { return true; }

  bool open(SinkError& e) override {
    if (writer_->open(path_, error_)) return true;
    e = {" Cannot Open Archive", path_, error_};
    return false;
  }

  void connected(const ConnectEvent& c) override {
    service_ = utf8(c.service);
    number_ = utf8(c.number);
  }
  void transferred(const TransferEvent& t) override {
    if (failed_) return;
    ArchiveTransfer row;
    row.at = iso_minute(t.when);
    row.upload = t.direction == Direction::Upload;
    row.file = utf8(t.file);
    row.bytes = t.bytes;
    row.seconds = t.seconds;
    row.cps = t.cps;
    row.reff = t.efficiency;
    row.ceff = t.efficiency;
    row.errors = t.errors;
    row.service = service_;
    row.number = number_;
    row.protocol = utf8(t.protocol);
    row.rate = t.rate;
    failed_ = !writer_->add_transfer(row, error_);
  }
  void aborted(const AbortEvent& a) override {
    if (failed_) return;
    ArchiveAbort row;
    row.at = iso_minute(a.when);
    row.upload = a.direction == Direction::Upload;
    row.file = utf8(a.file);
    row.service = service_;
    row.number = number_;
    row.protocol = utf8(a.protocol);
    const char* reason = reason_text(a.reason_kind, a.reason);
    row.reason = reason ? utf8(reason) : std::string();
    row.code = a.reason;
    row.kind = abort_kind(a.reason_kind);
    failed_ = !writer_->add_abort(row, error_);
  }
  void accessory_run(const AccessoryEvent& a) override {
    if (failed_) return;
    failed_ = !writer_->add_accessory({iso_minute(a.when), service_, utf8(a.name), utf8(a.file)}, error_);
  }

  bool write_month(const FinishedMonth& m, SinkError& e) override {
    if (failed_) return told(e);
    ArchiveMonth month;
    month.year = std::max(m.first.year, 0);
    month.month = m.first.month;
    month.complete = true;  // TODO: the open month at the end
    const MonthTotals& capped = m.stats.store.totals;
    month.report_transfers = capped.transfer_count;
    month.report_aborts = capped.abort_count;
    month.report_accessories = capped.accessory_count;
    ArchiveMonthSums sums;
    if (!writer_->end_month(month, sums, error_)) {
      failed_ = true;
      return told(e);
    }
    return true;
  }

  bool finish(const LogMonth&, SinkError& e) override {
    if (failed_) return told(e);
    // A cut or failed run leaves the archive as it was: the staging goes
    // with the connection.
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

  void abandon() override { writer_ = std::make_unique<ArchiveWriter>(); }  // its staging goes with it

 private:
  bool told(SinkError& e) {
    e = {" Cannot Write Archive", path_, "cannot write archive " + error_};
    return false;
  }

  std::string path_;
  ArchiveSinkHooks hooks_;
  std::unique_ptr<ArchiveWriter> writer_ = std::make_unique<ArchiveWriter>();
  std::string error_;
  bool failed_ = false;
  // The open connection's names, given to its rows.
  std::string service_, number_;
};

}  // namespace

std::string iso_minute(const EventStamp& when) {
  const char* d = when.date;
  const char* t = when.time;
  const int year = full_year(two_digits(d[6], d[7]));
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", year, two_digits(d[0], d[1]), two_digits(d[3], d[4]),
                two_digits(t[0], t[1]), two_digits(t[3], t[4]));
  return text;
}

std::unique_ptr<MonthSink> make_archive_sink(const std::string& path, ArchiveSinkHooks hooks) {
  return std::make_unique<ArchiveSink>(path, std::move(hooks));
}
