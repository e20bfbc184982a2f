#include "analyser/read_ahead.h"

#include <chrono>

#include "console/worker_thread.h"

ReadAhead::ReadAhead(LogSource& source, TallyPair tally, int patience_ms)
    : source_(source), tally_(tally), patience_ms_(patience_ms) {
  for (Batch& b : batches_) b.bytes.resize(LogReader::kBlockBytes + LogReader::kTailBytes);
  // Signals are the main thread's to take; this thread's reads must not see them.
  worker_ = console::start_worker([this] { run(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  emptied_.notify_one();
  worker_.join();
}

char* ReadAhead::first_block() {
  filling_ = &batches_[0];  // nothing is published yet
  return filling_->bytes.data();
}

char* ReadAhead::next_block() {
  publish();
  std::unique_lock<std::mutex> lock(mutex_);
  emptied_.wait(lock, [this] { return stop_ || ready_ < kBatches; });
  if (stop_) throw Stopped{};
  // The analysis touches only published batches: this one is the thread's alone.
  filling_ = &batches_[(head_ + ready_) % kBatches];
  lock.unlock();
  filling_->pieces.clear();
  filling_->last = ReadStep::Line;
  return filling_->bytes.data();
}

void ReadAhead::publish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++ready_;
  }
  filled_.notify_one();
}

void ReadAhead::run() {
  LogReader reader;
  try {
    reader.attach(&source_, *this);
    LineView view;
    for (;;) {
      const ReadStep step = reader.next(view);
      // Only a slow source (gzip inflated in its own thread) answers so:
      // the analysis looks up at its own patience meanwhile.
      if (step == ReadStep::Waiting) {
        if (stop_) return;
        continue;
      }
      Batch& b = *filling_;
      // Every read into a batch comes before its first piece, as a LogReader
      // stepped along with the analysis would have made them.
      if (b.pieces.empty() && tally_.reading) b.tally.catch_up(*tally_.reading);
      if (step != ReadStep::Line) {
        b.last = step;
        publish();
        return;
      }
      const auto offset = static_cast<std::uint32_t>(view.text - b.bytes.data());
      b.pieces.push_back(offset | static_cast<std::uint32_t>(view.length) << kOffsetBits |
                         static_cast<std::uint32_t>(view.has_tab) << kTabBit);
    }
  } catch (const Stopped&) {
  }
}

ReadStep ReadAhead::next_batch(LineView& out) {
  for (;;) {
    if (reading_) {
      if (reading_->last != ReadStep::Line) return reading_->last;  // and stays so
      {
        std::lock_guard<std::mutex> lock(mutex_);
        head_ = (head_ + 1) % kBatches;
        --ready_;
      }
      emptied_.notify_one();
      reading_ = nullptr;
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (ready_ == 0 &&
          !filled_.wait_for(lock, std::chrono::milliseconds(patience_ms_), [this] { return ready_ > 0; }))
        return ReadStep::Waiting;
      reading_ = &batches_[head_];
    }
    if (tally_.shown) tally_.shown->catch_up(reading_->tally);
    base_ = reading_->bytes.data();
    pieces_ = reading_->pieces.data();
    count_ = reading_->pieces.size();
    at_ = 0;
    if (count_ > 0) return next(out);
  }
}
