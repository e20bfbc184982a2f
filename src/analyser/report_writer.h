// Finished months' reports written on a thread of their own, one after
// another in the order they were handed over, while the analysis goes on.
// The writer only writes and puts each file in place; what became of it is
// taken back, in order, by the thread that handed it over.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/staged_file.h"
#include "report/report.h"

struct ReportJob {
  ReportCopy copy;
  console::StagedFile file;  // open under its temporary
  std::string path;          // where the report goes
  // Set once it was written: put in place, or else the errno of the failure.
  bool ok = false;
  int error = 0;
};

// Has `write` write a report into `file`, then renames it into place, or
// discards it when a write failed; false with the errno of what failed
// (EIO when none was set), the name then keeping what it had.
bool write_and_place(console::StagedFile& file, const std::function<bool(std::FILE*)>& write, int& error);

class ReportWriter {
 public:
  ReportWriter() = default;
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;
  // Every job handed over is written and put in place first: a run that
  // unwinds keeps its finished months' reports.
  ~ReportWriter();

  // A job to fill, with the buffers of one taken back before.
  std::unique_ptr<ReportJob> blank();
  // Hands a filled job to the writer (started with the first one).
  void start(std::unique_ptr<ReportJob> job);
  // The oldest job handed over, once written; with `wait` false, nullptr
  // unless it is written already. nullptr when none is in hand.
  std::unique_ptr<ReportJob> take_back(bool wait);
  // Gives a job taken back for its buffers to be used again.
  void recycle(std::unique_ptr<ReportJob> job);
  // Jobs handed over and not taken back.
  std::size_t in_hand() const;
  // Whether a job in hand writes to `path`.
  bool holds(const std::string& path) const;

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // Jobs in hand, oldest first; the first `written_` of them are written.
  std::deque<std::unique_ptr<ReportJob>> jobs_;
  std::size_t written_ = 0;
  bool stopping_ = false;
  std::vector<std::unique_ptr<ReportJob>> spare_;
  std::thread thread_;
};
