#include "analyser/log_reader.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "stats/log_line.h"

void LogReader::attach(LogSource* source) {
  source_ = source;
  blocks_ = nullptr;
  if (own_.empty()) own_.resize(kBlockBytes + kTailBytes);
  block_ = own_.data();
  pos_ = end_ = 0;
  ended_ = source ? SourceState::Data : SourceState::End;
}

void LogReader::attach(LogSource* source, BlockExchange& blocks) {
  source_ = source;
  blocks_ = &blocks;
  block_ = blocks.first_block();
  pos_ = end_ = 0;
  ended_ = source ? SourceState::Data : SourceState::End;
}

SourceState LogReader::fill() {
  if (pos_ > 0) {
    const std::size_t left = end_ - pos_;
    char* const to = blocks_ ? blocks_->next_block() : block_;
    if (left) std::memmove(to, block_ + pos_, left);
    block_ = to;
    pos_ = 0;
    end_ = left;
  }
  if (end_ == kBlockBytes) return SourceState::Data;  // full already
  const SourceRead got = source_->read(block_ + end_, kBlockBytes - end_);
  if (got.state == SourceState::Data) {
    end_ += got.bytes;
  } else if (got.state != SourceState::Waiting) {
    // End, or a failure: either way the log ends here, but a failure must
    // not pass for a complete log. The last piece may end without a line
    // feed: zeros after it.
    ended_ = got.state;
    std::memset(block_ + end_, 0, kTailBytes);
  }
  return got.state;
}

namespace {

constexpr std::size_t kNoBreak = static_cast<std::size_t>(-1);

// The first line feed or NUL among the `window` bytes of a piece (kNoBreak
// for none), and whether a tab stands before it among the first kReadChars.
struct Scan {
  std::size_t at_break = kNoBreak;
  bool tab_before = false;
};

// One pass over the piece finds both; `readable` bytes from `start` on may be read.
Scan scan_piece(const char* start, std::size_t window, std::size_t readable) {
  Scan scan;
  // A piece with no break holds kReadChars characters: a tab behind them,
  // in the window's last byte, is the next piece's.
  const std::size_t tab_window = std::min<std::size_t>(window, kReadChars);
#if defined(__SSE2__)
  if (readable >= window + 16) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    const __m128i tab = _mm_set1_epi8('\t');
    unsigned tabs_seen = 0;
    for (std::size_t i = 0; i < window; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + i));
      auto breaks =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, nul))));
      auto tabs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)));
      if (window - i < 16) {  // the last sixteen: only the window's bytes count
        breaks &= (1u << (window - i)) - 1;
        tabs &= (1u << (tab_window - i)) - 1;
      }
      if (breaks != 0) {
        scan.at_break = i + static_cast<std::size_t>(__builtin_ctz(breaks));
        tabs_seen |= tabs & ((breaks & (0u - breaks)) - 1);  // those before the break
        break;
      }
      tabs_seen |= tabs;
    }
    scan.tab_before = tabs_seen != 0;
    return scan;
  }
#endif
  (void)readable;
  for (std::size_t i = 0; i < window; ++i) {
    if (start[i] == '\n' || start[i] == '\0') {
      scan.at_break = i;
      return scan;
    }
    if (start[i] == '\t' && i < tab_window) scan.tab_before = true;
  }
  return scan;
}

}  // namespace

ReadStep LogReader::next(LineView& out) {
  // A piece spans at most kReadChars + 1 bytes (the last two a CR LF): have
  // them all in the block, or its line feed, or all that is left of the input.
  while (end_ - pos_ < kReadChars + 1 && ended_ == SourceState::Data &&
         std::memchr(block_ + pos_, '\n', end_ - pos_) == nullptr) {
    if (fill() == SourceState::Waiting) return ReadStep::Waiting;
  }
  const std::size_t avail = end_ - pos_;
  if (avail == 0) return ended_ == SourceState::Failed ? ReadStep::Failed : ReadStep::End;
  char* start = block_ + pos_;
  const std::size_t window = std::min<std::size_t>(avail, kReadChars + 1);
  const Scan scan = scan_piece(start, window, kBlockBytes + kTailBytes - pos_);
  std::size_t lf = scan.at_break;
  std::size_t nul = kNoBreak;
  if (lf != kNoBreak && start[lf] == '\0') {
    nul = lf;
    const auto* found = static_cast<const char*>(std::memchr(start + nul, '\n', window - nul));
    lf = found ? static_cast<std::size_t>(found - start) : kNoBreak;
  }
  // The piece ends after its line feed, or after kReadChars characters.
  const std::size_t limit = static_cast<std::size_t>(kReadChars);
  const bool crlf = lf != kNoBreak && lf >= 1 && start[lf - 1] == '\r';
  std::size_t consumed = std::min(avail, limit);
  std::size_t chars = consumed;
  if (lf != kNoBreak && (crlf ? lf : lf + 1) <= limit) {
    consumed = lf + 1;
    chars = crlf ? lf : lf + 1;
    if (crlf) start[lf - 1] = '\n';
  }
  pos_ += consumed;
  out.text = start;
  out.length = nul < consumed ? nul : chars;
  // The text is the bytes before the break (and the break itself when it
  // is a line feed that stays), at most kReadChars of them.
  out.has_tab = scan.tab_before;
  return ReadStep::Line;
}
