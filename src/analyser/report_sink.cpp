#include "analyser/report_sink.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "analyser/error_report.h"
#include "analyser/pending_outputs.h"
#include "analyser/report_writer.h"
#include "analyser/tallex.h"
#include "console/staged_file.h"
#include "console/worker_thread.h"
#include "report/report.h"
#include "stats/stats.h"

namespace {

class ReportSink : public MonthSink, public PendingOutputs {
 public:
  ReportSink(Tallex& t, bool by_year) : t_(t), stats_(t.stats), by_year_(by_year) {}
  ReportSink(const ReportSink&) = delete;
  ReportSink& operator=(const ReportSink&) = delete;
  ~ReportSink() {
    if (t_.pending_outputs == this) t_.pending_outputs = nullptr;
    // writer_ goes first: the reports handed to it are put in place.
  }

  bool keeps_years_apart() const override { return by_year_; }

  bool begin_month(const MonthStart& m, SinkError& e) override {
    // The report of a month with this name must be in place, or known to
    // have failed, before this one begins as a copy of it or replaces it.
    if (writer_ && writer_->holds(m.report_path))
      settle();
    else
      settle_written();
    const std::string directory = console::directory_of(m.report_path);
    if (t_.driver.swept_directories.insert(directory).second) console::remove_stale_temporaries(directory);
    // A report this run has written already (dates going back) is added to;
    // one left by an earlier run is replaced.
    const bool ours = written_.count(m.report_path) != 0;
    if (file_.open(m.report_path, ours)) {
      stats_.report_open = true;
      return true;
    }
    const int error = errno;
    e = {" Cannot Open Output Path", m.report_path, "cannot open report " + m.report_path + ": " + std::strerror(error)};
    return false;
  }

  bool write_month(const FinishedMonth& m, SinkError& e) override {
    if (!file_.stream()) return true;
    // A device, FIFO or socket is written in line: its writes may wait on
    // a reader, as they always did.
    if (beside() && !file_.in_place()) {
      hand_over(m.report_path);
      return true;
    }
    int error = 0;
    const bool ok = write_and_place(file_, [this](std::FILE* f) { return report_write(stats_, f); }, error);
    stats_.report_open = false;
    if (ok) {
      // What the name holds now is this run's: a later month of that name adds to it.
      written_.insert(m.report_path);
      return true;
    }
    // The name keeps what it had.
    e = failure(m.report_path, error);
    return false;
  }

  void settle() override { take_back(true); }
  void settle_written() override { take_back(false); }
  bool settling() const override { return settling_; }

 private:
  // Whether finished months are written beside the analysis. Only where no
  // box would tell a failure and no trace records the screens (whose
  // frames are the other timeline of a run), and only where another
  // processor can run the writer.
  bool beside() {
    if (!beside_) beside_ = t_.reports_beside && t_.batch && t_.trace_path.empty() && console::several_processors();
    return *beside_;
  }

  // What the report would have been written from, taken now, and its file,
  // go to the writer; the outcome is told when it is taken back.
  void hand_over(const std::string& path) {
    if (!writer_) {
      writer_ = std::make_unique<ReportWriter>();
      t_.pending_outputs = this;
    }
    // One month in hand at a time: writing one takes less than analysing the
    // next, and each held month keeps its copy and its file's buffer.
    take_back(true);
    std::unique_ptr<ReportJob> job = writer_->blank();
    job->copy.take(stats_);
    // The job's closed file (and its stream buffer) becomes the next month's.
    std::swap(job->file, file_);
    job->path = path;
    stats_.report_open = false;
    writer_->start(std::move(job));
  }

  // Takes back the jobs in hand, oldest first, down to `keep` of them (or
  // while they are written already, unless `wait`), and tells their outcome.
  void take_back(bool wait, std::size_t keep = 0) {
    if (!writer_ || settling_) return;
    // Telling a failure writes a stderr line, which settles again: that one
    // must not jump ahead of the outcome being told.
    settling_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{settling_};
    while (writer_->in_hand() > keep) {
      std::unique_ptr<ReportJob> job = writer_->take_back(wait);
      if (!job) break;
      conclude(std::move(job));
    }
  }

  // As finish_month tells a sink's failure, and as write_month records a success.
  void conclude(std::unique_ptr<ReportJob> job) {
    if (job->ok) {
      written_.insert(job->path);
    } else {
      const SinkError e = failure(job->path, job->error);
      report_failure(t_, e.box_start + " [" + path_for_box(e.subject) + "] ", e.line, BoxIn::TerminalOnly);
    }
    writer_->recycle(std::move(job));
  }

  static SinkError failure(const std::string& path, int error) {
    return {" Cannot Write Report", path, "cannot write report " + path + ": " + std::strerror(error)};
  }

  Tallex& t_;
  Stats& stats_;
  bool by_year_;
  console::StagedFile file_;
  // Report files this run has put in place.
  std::set<std::string> written_;
  std::optional<bool> beside_;
  bool settling_ = false;  // telling an outcome, which settles again
  std::unique_ptr<ReportWriter> writer_;
};

}  // namespace

std::unique_ptr<MonthSink> make_report_sink(Tallex& t, bool by_year) { return std::make_unique<ReportSink>(t, by_year); }
