#include "analyser/threaded_source.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <utility>

#include "console/worker_thread.h"

ThreadedSource::ThreadedSource(std::unique_ptr<LogSource> inner, int patience_ms)
    : inner_(std::move(inner)), patience_ms_(patience_ms) {
  for (Block& b : blocks_) b.bytes.resize(kBlockBytes);
  // Signals are the main thread's to take: its waits are the ones they cut
  // short, and the worker's reads must not see them.
  worker_ = console::start_worker([this] { run(); });
}

ThreadedSource::~ThreadedSource() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  emptied_.notify_one();
  worker_.join();
}

void ThreadedSource::run() {
  for (;;) {
    std::size_t at;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      emptied_.wait(lock, [this] { return stop_ || count_ < kBlocks; });
      if (stop_) return;
      at = (head_ + count_) % kBlocks;
    }
    // The reader touches only filled blocks: this one is the worker's alone.
    Block& b = blocks_[at];
    SourceRead got = inner_->read(b.bytes.data(), kBlockBytes);
    if (got.state == SourceState::Waiting) continue;  // the reader looks up at its own patience
    {
      std::lock_guard<std::mutex> lock(mutex_);
      b.state = got.state;
      b.size = got.bytes;
      if (got.state == SourceState::Failed) inner_failure_ = inner_->failure();
      ++count_;
    }
    filled_.notify_one();
    if (got.state != SourceState::Data) return;
  }
}

SourceRead ThreadedSource::read(char* into, std::size_t room) {
  if (!failure().empty()) return {SourceState::Failed, 0};
  std::unique_lock<std::mutex> lock(mutex_);
  if (count_ == 0 &&
      !filled_.wait_for(lock, std::chrono::milliseconds(patience_ms_), [this] { return count_ > 0; }))
    return {SourceState::Waiting, 0};
  Block& b = blocks_[head_];
  if (b.state == SourceState::End) return {SourceState::End, 0};
  if (b.state == SourceState::Failed) {
    std::string why = inner_failure_;
    lock.unlock();
    return fail(std::move(why));
  }
  const std::size_t n = std::min(room, b.size - offset_);
  std::memcpy(into, b.bytes.data() + offset_, n);
  offset_ += n;
  if (offset_ == b.size) {
    offset_ = 0;
    head_ = (head_ + 1) % kBlocks;
    --count_;
    lock.unlock();
    emptied_.notify_one();
  }
  return {SourceState::Data, n};
}
