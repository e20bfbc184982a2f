#include "analyser/inflating_stream.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr std::size_t kInputBytes = 256 * 1024;

// How long a pipe may keep the reader waiting before it gets a look at the
// screen and the keys (the read then fails with EINTR, as after a signal).
// It counts from the first read after the last such look, so that a slow but
// steady pipe cannot keep a block's reads going for ever either.
constexpr std::int64_t kPatienceMs = 100;

std::int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct InflatingLog {
  int fd = -1;
  bool waits = false;  // a pipe or a terminal, whose reads may block
  std::int64_t waiting_since_ms = -1;  // first read since the reader last looked up
  std::vector<unsigned char> input = std::vector<unsigned char>(kInputBytes);
  z_stream z{};
  bool decided = false;     // whether the data is gzip is known
  bool gzip = false;
  bool inflater_ready = false;
  bool member_done = false;  // the last member ended; more may follow
  bool input_ended = false;
  bool finished = false;     // no more text
  int pending_error = 0;     // met after text that was handed on first
};

// A read of the log's descriptor that does not keep the reader longer than
// the patience.
ssize_t read_log(InflatingLog& log, void* out, std::size_t size) {
  if (log.waits) {
    const std::int64_t now = monotonic_ms();
    if (log.waiting_since_ms < 0) log.waiting_since_ms = now;
    const std::int64_t left = kPatienceMs - (now - log.waiting_since_ms);
    pollfd ready{log.fd, POLLIN, 0};
    const int found = left > 0 ? ::poll(&ready, 1, static_cast<int>(left)) : 0;
    if (found <= 0) {
      log.waiting_since_ms = -1;
      if (found == 0) errno = EINTR;  // a signal cut the poll short: errno says so already
      return -1;
    }
  }
  return ::read(log.fd, out, size);
}

// Reads more input behind what is unread; 0 at the end, -1 with errno set.
ssize_t read_more(InflatingLog& log) {
  if (log.z.avail_in > 0 && log.z.next_in != log.input.data())
    std::memmove(log.input.data(), log.z.next_in, log.z.avail_in);
  log.z.next_in = log.input.data();
  const ssize_t n = read_log(log, log.input.data() + log.z.avail_in, log.input.size() - log.z.avail_in);
  if (n > 0) log.z.avail_in += static_cast<uInt>(n);
  if (n == 0) log.input_ended = true;
  return n;
}

// The unread input handed on as it is.
ssize_t copy_through(InflatingLog& log, char* out, std::size_t size) {
  if (log.z.avail_in == 0) return read_log(log, out, size);
  const std::size_t n = size < log.z.avail_in ? size : log.z.avail_in;
  std::memcpy(out, log.z.next_in, n);
  log.z.next_in += n;
  log.z.avail_in -= static_cast<uInt>(n);
  return static_cast<ssize_t>(n);
}

// Inflates into `out` until it is full or more input would have to be
// waited for; `produced` counts what is there. 0 when that is all, or -1
// with errno set.
int inflate_some(InflatingLog& log, char* out, std::size_t size, std::size_t& produced) {
  for (;;) {
    if (log.member_done) {
      if (log.z.avail_in == 0 && !log.input_ended) {
        if (produced > 0) return 0;
        if (read_more(log) < 0) return -1;
        continue;
      }
      // Another member follows only where one begins; anything else after
      // a whole member is not part of the log (gzip -d says the same).
      if (log.z.avail_in == 0 || log.z.next_in[0] != 0x1f) {
        log.finished = true;
        return 0;
      }
      inflateReset(&log.z);
      log.member_done = false;
    }
    if (log.z.avail_in == 0) {
      if (log.input_ended) {
        errno = EIO;  // the stream ends within a member
        return -1;
      }
      if (produced > 0) return 0;
      if (read_more(log) < 0) return -1;
      continue;
    }
    log.z.next_out = reinterpret_cast<Bytef*>(out + produced);
    log.z.avail_out = static_cast<uInt>(size - produced);
    const int result = inflate(&log.z, Z_NO_FLUSH);
    produced = size - log.z.avail_out;
    if (result == Z_STREAM_END) {
      log.member_done = true;
    } else if (result != Z_OK && (result != Z_BUF_ERROR || log.z.avail_in > 0)) {
      errno = EIO;  // corrupt data
      return -1;
    }
    if (produced == size) return 0;
  }
}

ssize_t inflating_read(void* cookie, char* out, std::size_t size) {
  auto& log = *static_cast<InflatingLog*>(cookie);
  if (log.pending_error != 0) {
    errno = log.pending_error;
    return -1;
  }
  if (log.finished || size == 0) return 0;
  if (size > (1u << 30)) size = 1u << 30;
  while (!log.decided) {
    if (log.z.avail_in >= 2 || log.input_ended) {
      log.decided = true;
      log.gzip = log.z.avail_in >= 2 && log.z.next_in[0] == 0x1f && log.z.next_in[1] == 0x8b;
    } else if (read_more(log) < 0) {
      return -1;  // the bytes read so far stay
    }
  }
  if (!log.gzip) return copy_through(log, out, size);
  if (!log.inflater_ready) {
    // 16 + the largest window: gzip members only.
    if (inflateInit2(&log.z, 16 + MAX_WBITS) != Z_OK) {
      errno = ENOMEM;
      return -1;
    }
    log.inflater_ready = true;
  }
  std::size_t produced = 0;
  if (inflate_some(log, out, size, produced) == 0) return static_cast<ssize_t>(produced);
  const int error = errno;
  if (produced == 0) return -1;
  // The text before the failure is handed on; the failure comes next time,
  // unless it was a signal, after which reading simply goes on.
  if (error != EINTR) log.pending_error = error;
  return static_cast<ssize_t>(produced);
}

int inflating_close(void* cookie) {
  auto* log = static_cast<InflatingLog*>(cookie);
  if (log->inflater_ready) inflateEnd(&log->z);
  const int result = ::close(log->fd);
  delete log;
  return result;
}

}  // namespace

std::FILE* open_inflating_stream(int fd) {
  auto* log = new (std::nothrow) InflatingLog;
  if (log == nullptr) {
    ::close(fd);
    errno = ENOMEM;
    return nullptr;
  }
  log->fd = fd;
  struct stat info {};
  log->waits = ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode);
  log->z.next_in = log->input.data();
  const cookie_io_functions_t functions{inflating_read, nullptr, nullptr, inflating_close};
  std::FILE* stream = fopencookie(log, "rb", functions);
  if (stream == nullptr) {
    inflating_close(log);
    return nullptr;
  }
  // Unbuffered, a cookie stream would be read a byte at a time.
  std::setvbuf(stream, nullptr, _IOFBF, kInputBytes);
  return stream;
}
