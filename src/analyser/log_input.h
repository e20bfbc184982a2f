// Where the log comes from: the file -I names (COM-AND.LOG by default), the
// LOG arguments one after another, or standard input for "-". Each log is
// told by its first bytes: text is read as it is, gzip through zlib, and
// data of another compressor is refused with the command that pipes it in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analyser/log_source.h"
#include "console/staged_file.h"

// Whether a log path asks for standard input.
bool is_standard_input(const std::string& path);

struct LogOpening {
  enum class Failure { None, Access, Open, Format };
  std::unique_ptr<LogSource> source;  // none on a failure, or when only checked
  Failure failure = Failure::None;
  std::string reason;  // strerror, or the refusal of a format
  console::FileId id;  // the file itself, not what inflates it
  bool regular_file = false;  // told when only checked: its reads never wait
};

// Opens the log at `path`; "-" reads descriptor `stdin_fd`, which stays open.
// With `check_only` nothing is kept open, and a log that is no regular file
// is not opened at all (a FIFO would wait for its writer there).
LogOpening open_log(const std::string& path, int stdin_fd, bool check_only = false);

// What the logs of a run held, kept as their bytes pass (after gzip, the
// text): how an archive knows the log again.
struct LogTally {
  static constexpr std::size_t kHeadBytes = 64 * 1024;
  std::string head;        // the first kHeadBytes bytes (all of them when fewer)
  std::string first_line;  // without its line end
  bool first_line_whole = false;
  std::int64_t size = 0;   // bytes
  std::int64_t line_feeds = 0;
  bool ends_in_line_feed = true;
  void take(const char* bytes, std::size_t count);
  // Becomes `later`, a tally of the same bytes at least as far on; its texts
  // are copied only while they still grow.
  void catch_up(const LogTally& later);
  // Its lines: a last line without a line feed counts too.
  std::int64_t lines() const { return line_feeds + (ends_in_line_feed ? 0 : 1); }
};

// A tally kept as the bytes are read, and the one the analysis is shown.
struct TallyPair {
  const LogTally* reading = nullptr;
  LogTally* shown = nullptr;
};

// Several logs read as one, as cat joins them: the next log's first byte
// follows the last byte of the one before. A log is opened when the one
// before it has ended.
class LogSequence final : public LogSource {
 public:
  // `first` is the opened first of `paths`.
  LogSequence(std::vector<std::string> paths, int stdin_fd, std::unique_ptr<LogSource> first);
  SourceRead read(char* into, std::size_t room) override;
  // The log being read (the one that failed, after a failure).
  const std::string& current_path() const { return paths_[at_]; }
  // The bytes read so far; it outlives the sequence.
  std::shared_ptr<const LogTally> tally() const { return tally_; }
  // For reads ahead of the analysis: from now on the reads tally apart, and
  // tally() is what the reader shows (see ReadAhead).
  TallyPair hold_tally();

 private:
  std::vector<std::string> paths_;
  int stdin_fd_;
  std::unique_ptr<LogSource> current_;
  std::size_t at_ = 0;
  std::shared_ptr<LogTally> tally_ = std::make_shared<LogTally>();
  std::unique_ptr<LogTally> held_;  // the reads' own, once held apart
  LogTally* reading_ = tally_.get();
};
