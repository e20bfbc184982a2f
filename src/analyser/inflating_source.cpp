/*
 * Turns the bytes of a gzip source into text, one read at a time. The first read sets up zlib,
 * then each read runs a loop that inflates into the caller's buffer and refills the input buffer
 * from the wrapped source when it is used up. The z_stream carries the position in that buffer
 * between calls, and flags remember where the data stands: between members, out of input, or
 * finished. A fault met after some text is kept back for the next read.
 */
#include "analyser/inflating_source.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr std::size_t kInputBytes = 256 * 1024;

}  // namespace

InflatingSource::InflatingSource(std::unique_ptr<LogSource> gzip, const unsigned char* start, std::size_t size)
    : gzip_(std::move(gzip)), input_(kInputBytes) {
  // With a size of 0, `start` may be null, which memcpy must not be given. Otherwise `size` has to
  // fit in kInputBytes.
  if (size > 0) std::memcpy(input_.data(), start, size);
  z_.next_in = input_.data();
  z_.avail_in = static_cast<uInt>(size);
}

InflatingSource::~InflatingSource() {
  // inflateEnd is only for a stream that inflateInit2 has set up, which the first read does.
  if (inflater_ready_) inflateEnd(&z_);
}

// More input behind what is unread.
SourceRead InflatingSource::read_more() {
  if (z_.avail_in > 0 && z_.next_in != input_.data()) std::memmove(input_.data(), z_.next_in, z_.avail_in);
  z_.next_in = input_.data();
  const SourceRead got = gzip_->read(reinterpret_cast<char*>(input_.data()) + z_.avail_in, input_.size() - z_.avail_in);
  if (got.state == SourceState::Data) z_.avail_in += static_cast<uInt>(got.bytes);
  // End is remembered here, as the callers loop on it and decide by the flag whether the data was
  // cut.
  if (got.state == SourceState::End) input_ended_ = true;
  if (got.state == SourceState::Failed) return fail(gzip_->failure());
  return got;
}

// Inflates into `into` until it is full or more input would have to be
// waited for.
SourceRead InflatingSource::inflate_into(char* into, std::size_t room) {
  std::size_t produced = 0;
  const auto so_far = [&produced](SourceState otherwise) {
    return produced > 0 ? SourceRead{SourceState::Data, produced} : SourceRead{otherwise, 0};
  };
  // Text already inflated goes out before the failure: with 500 bytes produced, this read gives
  // Data 500 and the next one fails.
  const auto fault = [&](std::string why) {
    if (produced == 0) return fail(std::move(why));
    pending_failure_ = std::move(why);
    return SourceRead{SourceState::Data, produced};
  };
  for (;;) {
    if (member_done_) {
      if (z_.avail_in == 0 && !input_ended_) {
        // read_more() may answer Waiting, which has no place for a byte count, so text in hand is
        // returned first.
        if (produced > 0) return so_far(SourceState::Data);
        const SourceRead more = read_more();
        if (more.state != SourceState::Data && more.state != SourceState::End) return more;
        continue;
      }
      // Another member follows only where one begins; anything else after
      // a whole member is not part of the log (gzip -d says the same).
      if (z_.avail_in == 0 || z_.next_in[0] != 0x1f) {
        finished_ = true;
        return so_far(SourceState::End);
      }
      // Keeps the unread input and zlib's memory, so the next member starts at next_in.
      inflateReset(&z_);
      member_done_ = false;
    }
    if (z_.avail_in == 0) {
      if (input_ended_) return fault("unexpected end of gzip data");
      if (produced > 0) return so_far(SourceState::Data);
      const SourceRead more = read_more();
      if (more.state != SourceState::Data && more.state != SourceState::End) return more;
      continue;
    }
    z_.next_out = reinterpret_cast<Bytef*>(into + produced);
    z_.avail_out = static_cast<uInt>(room - produced);
    const int result = inflate(&z_, Z_NO_FLUSH);
    // avail_out started at room - produced, so this counts the whole call: room 1000 with 500 left
    // gives 500, earlier rounds included.
    produced = room - z_.avail_out;
    if (result == Z_STREAM_END) {
      member_done_ = true;
    } else if (result != Z_OK && (result != Z_BUF_ERROR || z_.avail_in > 0)) {
      return fault(std::string("corrupt gzip data (") + (z_.msg ? z_.msg : "inflate failed") + ")");
    }
    if (produced == room) return so_far(SourceState::Data);
  }
}

SourceRead InflatingSource::read(char* into, std::size_t room) {
  if (!failure().empty()) return {SourceState::Failed, 0};
  if (!pending_failure_.empty()) return fail(std::exchange(pending_failure_, std::string()));
  if (finished_) return {SourceState::End, 0};
  if (!inflater_ready_) {
    // 16 + the largest window: gzip members only.
    if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK) return fail("out of memory for inflating gzip data");
    inflater_ready_ = true;
  }
  // zlib counts room in a uInt; the cap keeps the cast in inflate_into() from cutting the number
  // short.
  if (room > (1u << 30)) room = 1u << 30;
  return inflate_into(into, room);
}
