#include "analyser/log_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "stats/log_line.h"

void LogReader::attach(std::FILE* file) {
  file_ = file;
  if (buffer_.empty()) buffer_.resize(kBlockBytes);
  pos_ = end_ = 0;
  at_end_ = file == nullptr;
  read_error_ = 0;
}

bool LogReader::fill() {
  if (at_end_) return false;
  if (pos_ > 0) {
    const std::size_t left = end_ - pos_;
    if (left) std::memmove(buffer_.data(), buffer_.data() + pos_, left);
    pos_ = 0;
    end_ = left;
  }
  if (end_ == buffer_.size()) return true;  // full already
  std::size_t got = 0;
  for (;;) {
    errno = 0;
    got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    const bool interrupted = std::ferror(file_) && errno == EINTR;
    if (interrupted) std::clearerr(file_);
    if (got > 0) break;
    if (!interrupted) {
      // End of file, or a read error: either way the log ends here, but an
      // error must not pass for a complete log.
      if (std::ferror(file_)) read_error_ = errno ? errno : EIO;
      at_end_ = true;
      return false;
    }
    // A signal is no end of the log.
    if (on_interrupted_) on_interrupted_();
  }
  end_ += got;
  ++blocks_;
  return true;
}

namespace {

constexpr std::size_t kNoBreak = static_cast<std::size_t>(-1);

// Where the first line feed or NUL stands among the `window` bytes at
// `start`, or kNoBreak; `readable` bytes from `start` on may be read.
std::size_t first_break(const char* start, std::size_t window, std::size_t readable) {
#if defined(__SSE2__)
  if (readable >= window + 16) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    for (std::size_t i = 0; i < window; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + i));
      auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, nul))));
      if (window - i < 16) hits &= (1u << (window - i)) - 1;
      if (hits != 0) return i + static_cast<std::size_t>(__builtin_ctz(hits));
    }
    return kNoBreak;
  }
#endif
  (void)readable;
  for (std::size_t i = 0; i < window; ++i)
    if (start[i] == '\n' || start[i] == '\0') return i;
  return kNoBreak;
}

}  // namespace

bool LogReader::next(char* out) {
  // Most lines end within the next 132 bytes: find the line feed at once.
  if (end_ - pos_ < kReadChars + 1) fill();
  const std::size_t window = std::min<std::size_t>(end_ - pos_, kReadChars + 1);
  const char* start = buffer_.data() + pos_;
  // The usual line: a line feed with no NUL before it.
  const std::size_t at = first_break(start, window, buffer_.size() - pos_);
  if (at != kNoBreak && start[at] == '\n') {
    const std::size_t length = at + 1;  // raw bytes, LF included
    const bool crlf = length >= 2 && start[at - 1] == '\r';
    const std::size_t chars = crlf ? length - 1 : length;
    if (chars <= static_cast<std::size_t>(kReadChars)) {
      pos_ += length;
      std::memcpy(out, start, chars);
      if (crlf) out[chars - 1] = '\n';
      out[chars] = '\0';
      return true;
    }
  }
  if (const auto* lf = static_cast<const char*>(std::memchr(start, '\n', window))) {
    std::size_t length = static_cast<std::size_t>(lf - start) + 1;  // raw bytes, LF included
    const bool crlf = length >= 2 && lf[-1] == '\r';
    const std::size_t chars = crlf ? length - 1 : length;
    if (chars <= static_cast<std::size_t>(kReadChars)) {
      pos_ += length;
      // A NUL ends the text; it can only stand before the CR LF.
      const auto* nul = static_cast<const char*>(std::memchr(start, '\0', length));
      const std::size_t text = nul ? static_cast<std::size_t>(nul - start) : chars;
      std::memcpy(out, start, text);
      if (!nul && crlf) out[chars - 1] = '\n';
      out[text] = '\0';
      return true;
    }
  }
  // A long line, the last one without a line feed, or the end of the input.
  int taken = 0;
  int stored = 0;
  bool text_ended = false;
  while (taken < kReadChars) {
    if (pos_ >= end_ && !fill()) break;
    char c = buffer_[pos_];
    if (c == '\r') {
      // The pair may straddle two blocks.
      if (pos_ + 1 >= end_) fill();
      if (pos_ + 1 < end_ && buffer_[pos_ + 1] == '\n') {
        ++pos_;
        c = '\n';
      }
    }
    ++pos_;
    ++taken;
    if (c == '\0') text_ended = true;
    if (!text_ended) out[stored++] = c;
    if (c == '\n') break;
  }
  out[stored] = '\0';
  return taken > 0;
}
