// The text of a gzip log, inflated as gzip -d does: members one after the
// other, anything after a whole member that is not another member's start
// ignored. zlib's own file reading is not used: the bytes come from a source,
// so a pipe that has nothing yet answers Waiting here too.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <zlib.h>

#include "analyser/log_source.h"

class InflatingSource final : public LogSource {
 public:
  // `gzip` gives the data after `start`, the `size` bytes already read of it.
  InflatingSource(std::unique_ptr<LogSource> gzip, const unsigned char* start, std::size_t size);
  ~InflatingSource() override;
  // Corrupt or cut data fails ("unexpected end of gzip data", or zlib's
  // word for the fault) once the text before it has been handed on.
  SourceRead read(char* into, std::size_t room) override;

 private:
  SourceRead read_more();
  SourceRead inflate_into(char* into, std::size_t room);

  std::unique_ptr<LogSource> gzip_;
  std::vector<unsigned char> input_;
  z_stream z_{};
  bool inflater_ready_ = false;
  bool member_done_ = false;  // the last member ended; more may follow
  bool input_ended_ = false;
  bool finished_ = false;     // no more text
  std::string pending_failure_;  // met after text that was handed on first
};
