/*
 * Opens a log by path or from standard input, finds out from its first bytes how to read it, and
 * counts what is read. Seekable data is looked at without moving its offset; other data goes
 * through a source that reads the first bytes, decides, and hands them on. Gzip is wrapped in an
 * inflater, and other compressed formats are refused with a reason. A sequence reads several logs
 * as one, opening each when the one before ends, and passes the text it delivers through a tally.
 */
#include "analyser/log_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analyser/descriptor_source.h"
#include "analyser/inflating_source.h"
#include "analyser/log_format.h"
#include "analyser/threaded_source.h"
#include "console/worker_thread.h"

namespace {

// A log that cannot be looked at ahead (a pipe, a FIFO, a terminal): its
// first bytes are read before it is known what they are.
class SniffingSource final : public LogSource {
 public:
  SniffingSource(std::unique_ptr<LogSource> raw, std::string path) : raw_(std::move(raw)), path_(std::move(path)) {}

  SourceRead read(char* into, std::size_t room) override {
    if (!failure().empty()) return {SourceState::Failed, 0};
    if (decided_) return pass(into, room);
    // The first bytes may come in pieces. After 4 bytes and a Waiting, got_ stays 4 and the next
    // call asks for the other 6. An End leaves the loop, so a shorter log is judged by what it
    // has.
    while (got_ < kMagicBytes) {
      const SourceRead r = raw_->read(reinterpret_cast<char*>(magic_) + got_, kMagicBytes - got_);
      if (r.state == SourceState::Waiting) return r;
      if (r.state == SourceState::Failed) return fail(raw_->failure());
      if (r.state == SourceState::End) break;
      got_ += r.bytes;
    }
    decided_ = true;
    const LogFormat format = format_of(magic_, got_);
    if (format == LogFormat::Gzip) {
      // The inflater takes over the raw source and copies the magic bytes into its own input.
      // Setting got_ to 0 then keeps pass() from handing them out as text.
      raw_ = std::make_unique<InflatingSource>(std::move(raw_), magic_, got_);
      got_ = 0;
    } else if (format != LogFormat::Plain) {
      return fail(refusal_of(format, path_));
    }
    return pass(into, room);
  }

 private:
  // The bytes looked at first, then the rest as they come.
  SourceRead pass(char* into, std::size_t room) {
    // The kept bytes go out alone, without reading further, so no Waiting or failure can hide
    // them. With 10 kept and room for 4, three calls give 4, 4 and 2.
    if (handed_ < got_) {
      const std::size_t n = std::min(room, got_ - handed_);
      std::memcpy(into, magic_ + handed_, n);
      handed_ += n;
      return {SourceState::Data, n};
    }
    const SourceRead r = raw_->read(into, room);
    // The reason is taken over from the inner source, as the caller asks this one for its
    // failure().
    return r.state == SourceState::Failed ? fail(raw_->failure()) : r;
  }

  std::unique_ptr<LogSource> raw_;
  std::string path_;
  unsigned char magic_[kMagicBytes] = {};
  std::size_t got_ = 0;
  std::size_t handed_ = 0;
  bool decided_ = false;
};

LogOpening failed(LogOpening::Failure failure, std::string reason) {
  LogOpening o;
  o.failure = failure;
  o.reason = std::move(reason);
  return o;
}

// The source on `fd` (owned), looked at ahead where it can be.
LogOpening open_descriptor(int fd, const std::string& path, bool check_only) {
  LogOpening o;
  // Taken while `fd` is still open, as some of the paths below close it.
  o.id = console::file_id(fd);
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  // No offset means that bytes once read cannot be read again, so the decision is left to the
  // first reads, and a check tells nothing of the format.
  if (at < 0) {
    if (check_only)
      ::close(fd);
    else
      o.source = std::make_unique<SniffingSource>(std::make_unique<DescriptorSource>(fd), path);
    return o;
  }
  unsigned char magic[kMagicBytes] = {};
  // pread leaves the offset where it is, so the source made below still starts at `at`, which for
  // standard input need not be 0. An empty file or a failed read counts as Plain.
  const ssize_t got = ::pread(fd, magic, sizeof magic, at);
  const LogFormat format = got > 0 ? format_of(magic, static_cast<std::size_t>(got)) : LogFormat::Plain;
  if (format != LogFormat::Plain && format != LogFormat::Gzip) {
    ::close(fd);
    LogOpening refused = failed(LogOpening::Failure::Format, refusal_of(format, path));
    refused.id = o.id;
    return refused;
  }
  if (check_only) {
    ::close(fd);
    return o;
  }
  auto raw = std::make_unique<DescriptorSource>(fd);
  if (format == LogFormat::Gzip) {
    // Nothing was consumed by the look ahead, so there are no bytes to pass on.
    auto inflating = std::make_unique<InflatingSource>(std::move(raw), nullptr, 0);
    // A file's data never keeps the run waiting: inflating it ahead in a
    // thread of its own changes nothing but the time, where there is a
    // processor to spare for it.
    if (console::several_processors())
      o.source = std::make_unique<ThreadedSource>(std::move(inflating), DescriptorSource::kPatienceMs);
    else
      o.source = std::move(inflating);
  } else {
    o.source = std::move(raw);
  }
  return o;
}

}  // namespace

bool is_standard_input(const std::string& path) { return path == "-"; }

LogOpening open_log(const std::string& path, int stdin_fd, bool check_only) {
  if (is_standard_input(path)) {
    if (check_only) {
      LogOpening o;
      o.id = console::file_id(stdin_fd);
      struct stat info {};
      o.regular_file = ::fstat(stdin_fd, &info) == 0 && S_ISREG(info.st_mode);
      return o;
    }
    // The source closes its descriptor, so it gets a duplicate and the caller's stays open. The
    // two share one file offset.
    const int own = ::fcntl(stdin_fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return failed(LogOpening::Failure::Open, std::strerror(errno));
    return open_descriptor(own, path, false);
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return failed(LogOpening::Failure::Access, std::strerror(errno));
  // A directory exists but is no log (DOS could not open it either).
  if (S_ISDIR(info.st_mode)) return failed(LogOpening::Failure::Open, std::strerror(EISDIR));
  // Opening a FIFO for reading would block until a writer comes, so a check goes no further than
  // its identity.
  if (check_only && !S_ISREG(info.st_mode)) {
    LogOpening o;
    o.id = console::file_id(path, true);
    return o;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(LogOpening::Failure::Open, std::strerror(errno));
  LogOpening o = open_descriptor(fd, path, check_only);
  // A check gets this far only with a regular file, as the others returned above.
  o.regular_file = check_only && o.failure == LogOpening::Failure::None;  // checked as one above
  return o;
}

namespace {

// The line feeds among `count` bytes: sixteen at a time, as the bytes of a
// log pass once through here (a byte loop would cost more than the reader).
std::int64_t count_line_feeds(const char* bytes, std::size_t count) {
  std::int64_t found = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  while (count - at >= 16) {
    // Each byte lane counts up to 255 line feeds before they are summed.
    __m128i lanes = _mm_setzero_si128();
    // 255 rounds is the most that a byte lane can count without wrapping to 0. For 100 bytes there
    // are 6 rounds, and the last 4 bytes are left to std::count.
    const std::size_t rounds = std::min<std::size_t>((count - at) / 16, 255);
    for (std::size_t r = 0; r < rounds; ++r, at += 16)
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), lf));
    // A match is 0xFF, or -1, so subtracting it above added 1 to its lane. This sums the lanes in
    // two halves of eight, each at most 8 * 255 = 2040, found in words 0 and 4.
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    found += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
  }
#endif
  return found + std::count(bytes + at, bytes + count, '\n');
}

}  // namespace

void LogTally::take(const char* bytes, std::size_t count) {
  // The last byte is looked at below, so there has to be one.
  if (count == 0) return;
  if (head.size() < kHeadBytes) head.append(bytes, std::min(count, kHeadBytes - head.size()));
  // The first line may be spread over several calls and is gathered until its line feed, keeping
  // at most kHeadBytes of it.
  if (!first_line_whole) {
    const char* end = static_cast<const char*>(std::memchr(bytes, '\n', count));
    const std::size_t line = end ? static_cast<std::size_t>(end - bytes) : count;
    if (first_line.size() < kHeadBytes) first_line.append(bytes, std::min(line, kHeadBytes - first_line.size()));
    if (end) {
      first_line_whole = true;
      // Done only once the line feed is seen, so a pair split between calls works too: "abc\r" and
      // then "\n" leaves "abc".
      if (!first_line.empty() && first_line.back() == '\r') first_line.pop_back();
    }
  }
  line_feeds += count_line_feeds(bytes, count);
  ends_in_line_feed = bytes[count - 1] == '\n';
  size += static_cast<std::int64_t>(count);
}

// `later` has to be this tally carried further over the same text. The head only grows at its end,
// so an equal length means equal bytes and the copy can be spared.
void LogTally::catch_up(const LogTally& later) {
  if (head.size() != later.head.size()) head = later.head;
  if (first_line_whole != later.first_line_whole || first_line.size() != later.first_line.size())
    first_line = later.first_line;
  first_line_whole = later.first_line_whole;
  size = later.size;
  line_feeds = later.line_feeds;
  ends_in_line_feed = later.ends_in_line_feed;
}

LogSequence::LogSequence(std::vector<std::string> paths, int stdin_fd, std::unique_ptr<LogSource> first)
    : paths_(std::move(paths)), stdin_fd_(stdin_fd), current_(std::move(first)) {}

// From here on reads are counted in a copy, while the tally itself stands still. The pair gives
// the running copy first, then the one held still.
TallyPair LogSequence::hold_tally() {
  held_ = std::make_unique<LogTally>(*tally_);
  reading_ = held_.get();
  return {held_.get(), tally_.get()};
}

SourceRead LogSequence::read(char* into, std::size_t room) {
  if (!failure().empty()) return {SourceState::Failed, 0};
  for (;;) {
    const SourceRead got = current_->read(into, room);
    if (got.state == SourceState::Failed) return fail(current_->failure());
    // Counts the bytes as delivered, so for a gzip log these are the inflated text.
    if (got.state == SourceState::Data) reading_->take(into, got.bytes);
    // Only an End with another path to come goes on. Data, Waiting and the last End go to the
    // caller.
    if (got.state != SourceState::End || at_ + 1 >= paths_.size()) return got;
    ++at_;
    LogOpening next = open_log(paths_[at_], stdin_fd_);
    // A log that cannot be opened or is refused ends the whole sequence with its reason, after the
    // text of those before it was delivered.
    if (!next.source) return fail(next.reason);
    current_ = std::move(next.source);
  }
}
