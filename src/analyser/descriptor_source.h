// The bytes of an open descriptor as they are: a file, or a pipe, a FIFO or a
// terminal, whose reads may keep the run waiting. Those are never waited on
// longer than a moment (the source's patience): the read answers Waiting, so
// that what came so far is on the screen and a Ctrl-C typed meanwhile is seen.
#pragma once

#include <memory>

#include "analyser/log_source.h"

class DescriptorSource final : public LogSource {
 public:
  // How long a pipe may keep a read waiting before it answers Waiting.
  static constexpr int kPatienceMs = 100;

  // The source owns `fd` and closes it.
  explicit DescriptorSource(int fd);
  ~DescriptorSource() override;
  SourceRead read(char* into, std::size_t room) override;

 private:
  int fd_;
  bool waits_;  // not a regular file: a read may block
  bool ended_ = false;
};
