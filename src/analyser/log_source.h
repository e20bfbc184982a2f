// Where the reader's bytes come from. A source answers each read with one of
// four states, so that a log that has nothing yet (a pipe, a FIFO) is told
// apart from one that has ended, and a failure carries its reason; the read
// loop decides what waiting means (the screen, the keys, a signal).
#pragma once

#include <cstddef>
#include <string>
#include <utility>

enum class SourceState {
  Data,     // `bytes` bytes were put at the place asked for (at least one)
  Waiting,  // nothing had come; the source waited its patience (or a signal cut it short): look up, then ask again
  End,      // no more bytes, ever
  Failed,   // no more bytes: failure() tells why
};

struct SourceRead {
  SourceState state = SourceState::End;
  std::size_t bytes = 0;
};

class LogSource {
 public:
  LogSource() = default;
  LogSource(const LogSource&) = delete;
  LogSource& operator=(const LogSource&) = delete;
  virtual ~LogSource() = default;

  // Reads at most `room` bytes (room > 0) into `into`. After End or Failed
  // every later read answers the same.
  virtual SourceRead read(char* into, std::size_t room) = 0;
  // Why the source failed, as a user is told it ("Is a directory",
  // "unexpected end of gzip data"); empty while it has not.
  const std::string& failure() const { return failure_; }

 protected:
  SourceRead fail(std::string why) {
    failure_ = std::move(why);
    return {SourceState::Failed, 0};
  }

 private:
  std::string failure_;
};
