// The log's pieces found in a thread of their own, a few blocks ahead of the
// analysis: the reads, the tally and the cutting into pieces run beside it,
// and the analysis's next piece is a step along a list. For a log that never
// keeps the run waiting (regular files, plain or gzip), where another
// processor can run the thread; the pieces, their texts and the reader's
// steps are those of a LogReader over the same source.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "analyser/log_input.h"
#include "analyser/log_reader.h"

class ReadAhead final : private BlockExchange {
 public:
  // Starts reading `source` (not owned, read in the thread until this ends).
  // A tally (LogSequence::hold_tally) is seen as the analysis reaches the
  // pieces: `shown` is what `reading` held when a LogReader over the source,
  // stepped along with the analysis, would have read as much. While no
  // piece has come, a step waits up to `patience_ms` and answers Waiting.
  ReadAhead(LogSource& source, TallyPair tally, int patience_ms);
  ~ReadAhead() override;

  // As LogReader::next: the view stays valid until the next step.
  ReadStep next(LineView& out) {
    if (at_ == count_) return next_batch(out);
    const std::uint32_t piece = pieces_[at_++];
    out.text = base_ + (piece & kOffsetMask);
    out.length = (piece >> kOffsetBits) & kLengthMask;
    out.has_tab = (piece >> kTabBit) != 0;
    return ReadStep::Line;
  }

 private:
  static constexpr std::size_t kBatches = 4;
  // A piece as the thread found it: its offset in its block, its length, its tab.
  static constexpr unsigned kOffsetBits = 18;
  static constexpr std::uint32_t kOffsetMask = (1u << kOffsetBits) - 1;
  static constexpr std::uint32_t kLengthMask = 0xFF;
  static constexpr unsigned kTabBit = kOffsetBits + 8;
  static_assert(LogReader::kBlockBytes <= (std::size_t{1} << kOffsetBits), "a piece's offset must fit its bits");
  static_assert(kReadChars <= kLengthMask, "a piece's length must fit its bits");

  // One block of the log and the pieces that stand in it.
  struct Batch {
    std::vector<char> bytes;
    std::vector<std::uint32_t> pieces;
    ReadStep last = ReadStep::Line;  // Line: more follow in the next batch; else End or Failed
    LogTally tally;                  // as the reads into it left the tally
  };
  struct Stopped {};

  char* first_block() override;
  char* next_block() override;
  void run();
  void publish();  // the thread's batch, to the analysis
  ReadStep next_batch(LineView& out);

  LogSource& source_;
  TallyPair tally_;
  const int patience_ms_;
  std::array<Batch, kBatches> batches_;
  std::mutex mutex_;
  std::condition_variable filled_, emptied_;
  std::size_t head_ = 0;     // the batch the analysis reads
  std::size_t ready_ = 0;    // batches published and not yet given back (the one read among them)
  std::atomic<bool> stop_{false};
  Batch* filling_ = nullptr;  // the thread's
  // The analysis's side.
  Batch* reading_ = nullptr;
  const std::uint32_t* pieces_ = nullptr;
  const char* base_ = nullptr;
  std::size_t at_ = 0, count_ = 0;
  std::thread worker_;
};
