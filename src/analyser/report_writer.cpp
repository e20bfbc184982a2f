/*
 * Queues filled report jobs for one thread, which writes each with the mutex released so that the
 * caller can go on. A job passes from blank through start, run and take_back to recycle, which
 * keeps it for a later blank. The mutex guards the queue, its written count and the stop flag; one
 * condition variable wakes both sides.
 */
#include "analyser/report_writer.h"

#include <cerrno>
#include <utility>

#include "console/worker_thread.h"

bool write_and_place(console::StagedFile& file, const std::function<bool(std::FILE*)>& write, int& error) {
  errno = 0;
  bool ok = write(file.stream());
  // Taken at once, since discarding the file may change errno.
  error = errno;
  if (!ok) {
    file.discard();
  } else if (!file.commit()) {
    ok = false;
    error = errno;
  }
  if (!ok && error == 0) error = EIO;
  return ok;
}

ReportWriter::~ReportWriter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::unique_ptr<ReportJob> ReportWriter::blank() {
  if (spare_.empty()) return std::make_unique<ReportJob>();
  std::unique_ptr<ReportJob> job = std::move(spare_.back());
  spare_.pop_back();
  return job;
}

void ReportWriter::start(std::unique_ptr<ReportJob> job) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
  if (thread_.joinable()) return;
  // A file size limit met by the writer's writes ends the run as it did
  // when the report was written in line.
  thread_ = console::start_file_writer([this] { run(); });
}

void ReportWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return written_ < jobs_.size() || stopping_; });
    if (written_ == jobs_.size()) return;  // stopping, and every job written
    // Stays valid while unlocked: start moves only pointers, and take_back removes only written
    // jobs.
    ReportJob& job = *jobs_[written_];
    lock.unlock();
    job.ok = write_and_place(job.file, [&job](std::FILE* f) { return report_write(job.copy, f); }, job.error);
    lock.lock();
    // Counted under the lock after ok and error are set, so take_back hands out a complete
    // outcome.
    ++written_;
    changed_.notify_all();
  }
}

std::unique_ptr<ReportJob> ReportWriter::take_back(bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (jobs_.empty()) return nullptr;
  if (wait)
    changed_.wait(lock, [this] { return written_ > 0; });
  else if (written_ == 0)
    return nullptr;
  std::unique_ptr<ReportJob> job = std::move(jobs_.front());
  jobs_.pop_front();
  // With three jobs and two written, this leaves two and one: index 1 is still the next to write.
  --written_;
  return job;
}

// Needs no lock, as run never touches the spares.
void ReportWriter::recycle(std::unique_ptr<ReportJob> job) { spare_.push_back(std::move(job)); }

std::size_t ReportWriter::in_hand() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

bool ReportWriter::holds(const std::string& path) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& job : jobs_)
    if (job->path == path) return true;
  return false;
}
