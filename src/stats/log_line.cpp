/*
 * Reads numbers and text fields out of a line by column, holding each read inside the fixed
 * buffer: a column outside it gives no number or an empty field.
 */
#include "stats/log_line.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "stats/decimal.h"

namespace {

constexpr int kBufferBytes = static_cast<int>(sizeof(LogLine::text));

}  // namespace

int line_length(const LogLine& line) {
  const void* nul = std::memchr(line.text, '\0', sizeof line.text);
  return nul ? static_cast<int>(static_cast<const char*>(nul) - line.text) : kBufferBytes;
}

bool parse_number(const LogLine& line, int col, std::int32_t& out) {
  if (col < 0 || col >= kBufferBytes) return false;
  return parse_decimal(line.text + col, static_cast<std::size_t>(kBufferBytes - col), out);
}

void copy_field(const LogLine& line, int col, int len, char* out) {
  std::size_t n = 0;
  if (col >= 0 && col < kBufferBytes && len > 0) {
    const char* from = line.text + col;
    // At column 130 a length of 13 is cut to the 3 bytes left in the 133-byte buffer.
    const auto limit = static_cast<std::size_t>(std::min(len, kBufferBytes - col));
    // Found first, then copied whole: fields are a dozen characters or more.
    const void* nul = std::memchr(from, '\0', limit);
    n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - from) : limit;
    std::memcpy(out, from, n);
  }
  out[n] = '\0';
}

bool field_starts_with(const LogLine& line, int col, const char* prefix) {
  if (col < 0) return prefix[0] == '\0';
  for (int i = 0; prefix[i] != '\0'; ++i) {
    // The line's NUL differs from any prefix character, so a text shorter than the prefix fails
    // here.
    if (col + i >= kBufferBytes || line.text[col + i] != prefix[i]) return false;
  }
  return true;
}
