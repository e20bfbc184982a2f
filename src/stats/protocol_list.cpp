#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "console/console.h"
#include "stats/decimal.h"
#include "stats/stats.h"

namespace {

constexpr int kCfgReadChars = 79;  // one read takes at most this many characters
constexpr std::size_t kNameChars = 13;
// Fifteen definitions and their comments fit many times over; a file that
// never ends (a device, a huge sparse file) is read no further.
constexpr std::size_t kCfgMaxBytes = 64 * 1024;

// The first bytes of the file. Opened without blocking, so a FIFO with no
// writer, or none writing, gives what it holds and no wait; an interrupt
// request ends the reading where it is.
struct CfgBytes {
  std::string bytes;
  bool failed = false;  // a read error came after the bytes
};

bool read_cfg_bytes(const char* path, CfgBytes& out) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char block[8192];
  while (out.bytes.size() < kCfgMaxBytes && !console::interrupt_pending()) {
    const ssize_t n = ::read(fd, block, std::min(sizeof block, kCfgMaxBytes - out.bytes.size()));
    if (n > 0) {
      out.bytes.append(block, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    out.failed = n < 0 && errno != EAGAIN;
    break;
  }
  ::close(fd);
  return true;
}

// The bytes as a stream: a get past the end after a read error marks it.
struct CfgCursor {
  const CfgBytes& file;
  std::size_t at = 0;
  bool error_seen = false;
  int get() {
    if (at < file.bytes.size()) return static_cast<unsigned char>(file.bytes[at++]);
    if (file.failed) error_seen = true;
    return EOF;
  }
  void unget() { --at; }
};

enum class ReadResult { Line, End };

// One read of the file as DOS text mode gives it: CR LF arrives as LF, at
// most 79 characters, ending after a line feed. A read error ends the file.
ReadResult read_cfg_line(CfgCursor& f, char (&buf)[kCfgReadChars + 1]) {
  int n = 0;
  while (n < kCfgReadChars) {
    int c = f.get();
    if (c == EOF) break;
    if (c == '\r') {
      const int next = f.get();
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        f.unget();
      }
    }
    buf[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[n] = '\0';
  if (n == 0 || f.error_seen) return ReadResult::End;
  return ReadResult::Line;
}

void set_name(ProtocolTable& table, int slot, const char* text) {
  // A name longer than a slot keeps its first 13 characters.
  std::size_t n = std::strlen(text);
  if (n > kNameChars) n = kNameChars;
  std::memcpy(table.names[slot], text, n);
  table.names[slot][n] = '\0';
}

}  // namespace

void load_protocol_list(ProtocolTable& table, const char* path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return;
  // A file that is there but cannot be read as text (a directory, no
  // permission) leaves the built-in list, and the flag, as they were.
  if (std::filesystem::is_directory(status)) return;
  CfgBytes file;
  if (!read_cfg_bytes(path, file)) return;
  table.protocols_from_file = true;
  CfgCursor f{file};

  bool at_end = false;
  char buf[kCfgReadChars + 1];
  for (int slot = 1; slot < kProtocolSlots;) {
    if (at_end || read_cfg_line(f, buf) == ReadResult::End) {
      at_end = true;
      table.names[slot][0] = '\0';
      table.colours[slot] = 0;
      ++slot;
      continue;
    }
    if (buf[0] == ';') continue;
    std::size_t len = std::strlen(buf);
    if (len > 0 && buf[len - 1] == '\n') buf[--len] = '\0';
    std::int32_t n = 0;
    if (!parse_decimal(buf, len, n) || n <= 0) continue;
    // A line without a colon names nothing: it is passed over and uses no slot.
    const char* colon = std::strrchr(buf, ':');
    if (!colon) continue;
    const std::size_t name_at = static_cast<std::size_t>(colon - buf) + 2;
    set_name(table, slot, name_at < len ? buf + name_at : "");
    if (n <= 15) table.colours[slot] = cfg_colour_map[n];
    ++slot;
  }
}
