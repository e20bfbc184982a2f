/*
 * Passes rows in chunks from the side that fills slots to the insert function, through one writer
 * thread or directly on the pushing side. A chunk goes from filling_ to full_, to the writer, to
 * free_ and back, so it has one holder at a time and its rows are touched outside the lock. full_
 * is first in, first out and has a single reader, which keeps the rows in order.
 */
#include "export/archive_row_queue.h"

#include "console/worker_thread.h"

void ArchiveRowQueue::start(Insert insert, bool threaded) {
  // An earlier writer must be gone first: the fields below are reset without the lock, and
  // assign() replaces the chunks it would be reading.
  stop();
  insert_ = std::move(insert);
  closing_ = dropping_ = failed_ = false;
  error_.clear();
  stopped_why_.clear();
  full_.clear();
  free_.clear();
  // In line, one chunk: its rows go in together when it is full, so that
  // they still share their statements.
  chunks_.assign(threaded ? chunk_count : 1, Chunk{});
  for (Chunk& c : chunks_) {
    c.rows.resize(rows_per_chunk);
    free_.push_back(&c);
  }
  filling_ = free_.back();
  free_.pop_back();
  if (!threaded) return;
  // The thread inherits the mask: a signal meant for the run interrupts
  // the analysis's reads, never lands here.
  writer_ = console::start_worker([this] { write_rows(); });
}

ArchiveQueuedRow* ArchiveRowQueue::slot(std::string& error) {
  if (filling_ != nullptr) return &filling_->rows[filling_->used];
  error = stopped_why_;
  return nullptr;
}

bool ArchiveRowQueue::stopped(std::string why, std::string& error) {
  filling_ = nullptr;
  stopped_why_ = why.empty() ? "the archive's rows were stopped" : std::move(why);
  error = stopped_why_;
  return false;
}

bool ArchiveRowQueue::push(std::string& error) {
  if (filling_ == nullptr) return stopped(stopped_why_, error);
  // Only the 256th row of a chunk goes further; the ones before it take no lock.
  if (++filling_->used < filling_->rows.size()) return true;
  return writer_.joinable() ? hand_over(error) : insert_in_line(error);
}

bool ArchiveRowQueue::insert_in_line(std::string& error) {
  std::string why;
  const bool ok = filling_->used == 0 || insert_(filling_->rows.data(), filling_->used, why);
  filling_->used = 0;
  return ok || stopped(why, error);
}

bool ArchiveRowQueue::hand_over(std::string& error) {
  std::unique_lock<std::mutex> lock(mutex_);
  full_.push_back(filling_);
  filling_ = nullptr;
  to_writer_.notify_one();
  // With four chunks, the push that fills the fourth waits here if the writer has given none back
  // yet.
  to_pusher_.wait(lock, [this] { return !free_.empty() || failed_; });
  if (failed_) return stopped(error_, error);
  filling_ = free_.back();
  free_.pop_back();
  return true;
}

void ArchiveRowQueue::write_rows() {
  for (;;) {
    Chunk* chunk;
    bool skip;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      to_writer_.wait(lock, [this] { return !full_.empty() || closing_; });
      // closing_ alone does not end the loop: chunks still queued are taken first, so drain()
      // leaves none behind.
      if (full_.empty()) return;
      chunk = full_.front();
      full_.pop_front();
      // After a failure chunks are still taken and freed, but not inserted.
      skip = failed_ || dropping_;
    }
    std::string why;
    const bool ok = skip || chunk->used == 0 || insert_(chunk->rows.data(), chunk->used, why);
    chunk->used = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(chunk);
      if (!ok && !failed_) {
        failed_ = true;
        error_ = why;
      }
    }
    to_pusher_.notify_one();
  }
}

bool ArchiveRowQueue::drain(std::string& error) {
  if (!writer_.joinable()) {
    if (filling_ == nullptr) return stopped(stopped_why_, error);
    if (!insert_in_line(error)) return false;
    filling_ = nullptr;
    return true;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (filling_ != nullptr && filling_->used > 0) full_.push_back(filling_);
    filling_ = nullptr;
    closing_ = true;
  }
  to_writer_.notify_one();
  writer_.join();
  // The thread has been joined, so failed_ and error_ need no lock.
  return !failed_ || stopped(error_, error);
}

void ArchiveRowQueue::stop() {
  if (writer_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = dropping_ = true;
    }
    to_writer_.notify_one();
    writer_.join();
  }
  filling_ = nullptr;
}
