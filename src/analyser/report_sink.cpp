#include "analyser/report_sink.h"

#include <cerrno>
#include <cstring>

#include "console/staged_file.h"
#include "report/report.h"
#include "stats/stats.h"

namespace {

class ReportSink : public MonthSink {
 public:
  ReportSink(Stats& s, bool by_year, std::set<std::string>& swept) : stats_(s), by_year_(by_year), swept_(swept) {}

  bool keeps_years_apart() const override { return by_year_; }

  bool begin_month(const MonthStart& m, SinkError& e) override {
    const std::string directory = console::directory_of(m.report_path);
    if (swept_.insert(directory).second) console::remove_stale_temporaries(directory);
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
    errno = 0;
    bool ok = report_write(stats_, file_.stream());
    int error = errno;
    stats_.report_open = false;
    if (!ok) {
      file_.discard();
    } else if (!file_.commit()) {
      ok = false;
      error = errno;
    }
    if (ok) {
      // What the name holds now is this run's: a later month of that name adds to it.
      written_.insert(m.report_path);
      return true;
    }
    // The name keeps what it had.
    if (error == 0) error = EIO;
    e = {" Cannot Write Report", m.report_path, "cannot write report " + m.report_path + ": " + std::strerror(error)};
    return false;
  }

 private:
  Stats& stats_;
  bool by_year_;
  std::set<std::string>& swept_;
  console::StagedFile file_;
  // Report files this run has put in place.
  std::set<std::string> written_;
};

}  // namespace

std::unique_ptr<MonthSink> make_report_sink(Stats& stats, bool by_year, std::set<std::string>& swept) {
  return std::make_unique<ReportSink>(stats, by_year, swept);
}
