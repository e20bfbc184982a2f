// One log line as the handlers see it, and how they read its columns.
#pragma once

#include <cstdint>

inline constexpr int kLineColumns = 132;  // columns 0 to 131
inline constexpr int kReadChars = 131;    // one read takes at most this many characters

// The line after tab expansion (and, before handlers see it, sanitising):
// 132 columns and a terminating NUL. Cleared to zero bytes after every line,
// so the bytes after the text are always 0.
struct LogLine {
  char text[kLineColumns + 1] = {};
};

enum class EventKind : std::int16_t {
  Loaded = 0,
  Exited = 1,
  Connect = 2,
  Disconnect = 3,
  CarrierDropped = 4,
  Upload = 5,
  Download = 6,
  Accessory = 7,
  ScriptLoaded = 8,
  Other = 9,
};

enum class Direction : std::int16_t { Download = 0, Upload = 1 };

// The same reading as read_number; false, with `out` unchanged, when no
// number stands there.
bool parse_number(const LogLine& line, int col, std::int32_t& out);
// The decimal number at `col`, leading white space skipped, an optional sign,
// as "%ld" reads it; 0 when there is none. A value beyond the 32-bit range
// saturates at its limit. Columns past the buffer read as 0. Inline for the
// fields most read, two digits and a separator (a duration's parts).
inline std::int32_t read_number(const LogLine& line, int col) {
  if (col >= 0 && col + 3 <= static_cast<int>(sizeof line.text)) {
    const auto tens = static_cast<unsigned char>(line.text[col] - '0');
    const auto ones = static_cast<unsigned char>(line.text[col + 1] - '0');
    if (tens <= 9 && ones <= 9 && static_cast<unsigned char>(line.text[col + 2] - '0') > 9) return tens * 10 + ones;
  }
  std::int32_t value = 0;
  parse_number(line, col, value);
  return value;
}
// Characters before the first NUL (at most the whole buffer).
int line_length(const LogLine& line);
// Copies up to `len` characters from `col`, stopping at a NUL; `out` holds len + 1.
void copy_field(const LogLine& line, int col, int len, char* out);
// The date (columns 0-7, "/" put back at 2 and 5) and time (9-13, ":" at 2).
void copy_date(const LogLine& line, char out[9]);
void copy_time(const LogLine& line, char out[6]);
// Whether `prefix` begins the text at `col` (case-sensitive).
bool field_starts_with(const LogLine& line, int col, const char* prefix);
