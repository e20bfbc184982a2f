#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "stats/decimal.h"
#include "stats/stats.h"

namespace {

constexpr int kCfgReadChars = 79;  // one read takes at most this many characters
constexpr std::size_t kNameChars = 13;

enum class ReadResult { Line, End };

// One read of the file as DOS text mode gives it: CR LF arrives as LF, at
// most 79 characters, ending after a line feed. A read error ends the file.
ReadResult read_cfg_line(std::FILE* f, char (&buf)[kCfgReadChars + 1]) {
  int n = 0;
  while (n < kCfgReadChars) {
    int c = std::getc(f);
    if (c == EOF) break;
    if (c == '\r') {
      const int next = std::getc(f);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, f);
      }
    }
    buf[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[n] = '\0';
  if (n == 0 || std::ferror(f)) return ReadResult::End;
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
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return;
  table.protocols_from_file = 1;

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
  std::fclose(f);
}
