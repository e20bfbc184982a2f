// The log's pieces found in a thread of their own, a few blocks ahead of the
// analysis: the reads, the tally and the cutting into pieces run beside it,
// and the analysis's next piece is a step along a list. For a log that never
// keeps the run waiting (regular files, plain or gzip), where another
// processor can run the thread; the pieces, their texts and the reader's
// steps are those of a LogReader over the same source. For the pieces
// without tabs that the classifier will sanitise, the thread makes the
// sanitised line too (the view's `sanitised`), up to kSanitisedPerBlock a block.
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

  // As LogReader::next: the view (its sanitised line too) stays valid
  // until the next step.
  ReadStep next(LineView& out) {
    if (at_ == count_) return next_batch(out);
    const std::uint32_t piece = pieces_[at_++];
    out.text = base_ + (piece & kOffsetMask);
    out.length = (piece >> kOffsetBits) & kLengthMask;
    out.has_tab = (piece >> kTabBit & 1) != 0;
    out.sanitised = (piece >> kMadeBit) != 0 ? made_++ : nullptr;
    return ReadStep::Line;
  }

  // A block's pieces hold a few thousand whose kind reads the text; in a
  // block of shorter lines the rest are sanitised by the analysis as read
  // in line. A bound, so that the memory stays the same for any log.
  static constexpr std::size_t kSanitisedPerBlock = 4096;

 private:
  static constexpr std::size_t kBatches = 4;
  // A piece as the thread found it: its offset in its block, its length, its
  // tab, whether its sanitised line follows the one before in the batch's.
  static constexpr unsigned kOffsetBits = 18;
  static constexpr std::uint32_t kOffsetMask = (1u << kOffsetBits) - 1;
  static constexpr std::uint32_t kLengthMask = 0xFF;
  static constexpr unsigned kTabBit = kOffsetBits + 8;
  static constexpr unsigned kMadeBit = kTabBit + 1;
  static_assert(LogReader::kBlockBytes <= (std::size_t{1} << kOffsetBits), "a piece's offset must fit its bits");
  static_assert(kReadChars <= kLengthMask, "a piece's length must fit its bits");

  // One block of the log and the pieces that stand in it.
  struct Batch {
    std::vector<char> bytes;
    std::vector<std::uint32_t> pieces;
    std::vector<LogLine> sanitised;  // kSanitisedPerBlock, the first `made` of them in the pieces' order
    std::size_t made = 0;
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
  const LogLine* made_ = nullptr;  // the next piece's sanitised line, if it has one
  std::size_t at_ = 0, count_ = 0;
  std::thread worker_;
};
