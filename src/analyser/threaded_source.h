// A source read in a thread of its own, a few blocks ahead of the reader:
// a gzip log is inflated beside the analysis instead of in turn with it.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analyser/log_source.h"

class ThreadedSource final : public LogSource {
 public:
  // Starts reading `inner` at once. Its bytes, and then its end or its
  // failure (with the same reason), are handed on exactly as it gave them;
  // while it has given nothing yet, a read waits up to `patience_ms` and
  // answers Waiting.
  ThreadedSource(std::unique_ptr<LogSource> inner, int patience_ms);
  ~ThreadedSource() override;
  SourceRead read(char* into, std::size_t room) override;

 private:
  static constexpr std::size_t kBlocks = 4;
  static constexpr std::size_t kBlockBytes = 256 * 1024;
  struct Block {
    std::vector<char> bytes;
    std::size_t size = 0;
    SourceState state = SourceState::Data;
  };

  void run();

  std::unique_ptr<LogSource> inner_;
  const int patience_ms_;
  std::mutex mutex_;
  std::condition_variable filled_, emptied_;
  std::array<Block, kBlocks> blocks_;
  std::size_t head_ = 0;    // the block being handed on
  std::size_t count_ = 0;   // blocks filled and not yet handed on whole
  std::size_t offset_ = 0;  // of the head block, handed on already
  bool stop_ = false;
  std::string inner_failure_;
  std::thread worker_;
};
