// One log line as the handlers see it, and how they read its columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "stats/log_columns.h"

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
// How much of a field take_field found: its characters before the first
// NUL, and those without the blanks that end them.
struct FieldTaken {
  int length;
  int trimmed;
};
// copy_field of the `Size - 1` columns from `Col` into a field zeroed first:
// `out` ends up holding the characters before the first NUL and zeros in
// every byte after them. For the fields that every transfer and connect
// line copies: their columns are known, so the copy is a few loads of the
// line rather than library calls (the line's buffer reaches 32 columns past
// every such field).
template <int Col, std::size_t Size>
inline FieldTaken take_field(const LogLine& line, char (&out)[Size]) {
  constexpr int kWidth = static_cast<int>(Size) - 1;
  static_assert(kWidth >= 1 && kWidth < 32 && Col >= 0 && Col + 32 <= static_cast<int>(sizeof line.text));
  const char* from = line.text + Col;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), blank = _mm_set1_epi8(' ');
  __m128i part[2] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), zero};
  if constexpr (kWidth >= 16) part[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
  auto mask_of = [&](__m128i byte) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(part[0], byte))) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(part[1], byte))) << 16;
  };
  const int length = __builtin_ctz(mask_of(zero) | 1u << kWidth);
  const std::uint32_t kept = (1u << length) - 1;
  const std::uint32_t shown = ~mask_of(blank) & kept;
  // Every byte from the first NUL on is cleared.
  const __m128i limit = _mm_set1_epi8(static_cast<char>(length));
  const __m128i low_index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i high_index = _mm_add_epi8(low_index, _mm_set1_epi8(16));
  alignas(16) char taken[32];
  _mm_store_si128(reinterpret_cast<__m128i*>(taken), _mm_and_si128(part[0], _mm_cmpgt_epi8(limit, low_index)));
  _mm_store_si128(reinterpret_cast<__m128i*>(taken + 16), _mm_and_si128(part[1], _mm_cmpgt_epi8(limit, high_index)));
  std::memcpy(out, taken, Size);
  return {length, shown == 0 ? 0 : 32 - __builtin_clz(shown)};
#else
  int length = 0;
  while (length < kWidth && from[length] != '\0') ++length;
  std::memcpy(out, from, static_cast<std::size_t>(length));
  std::memset(out + length, 0, Size - static_cast<std::size_t>(length));
  int trimmed = length;
  while (trimmed > 0 && from[trimmed - 1] == ' ') --trimmed;
  return {length, trimmed};
#endif
}
// The date (columns 0-7, "/" put back at 2 and 5) and time (9-13, ":" at 2).
// The whole field is taken (zeroed past the text): when the line is shorter
// than the date, the separators land behind the terminator and stay invisible.
inline void copy_date(const LogLine& line, char (&out)[log_columns::kDateChars + 1]) {
  take_field<log_columns::kDate>(line, out);
  out[2] = '/';
  out[5] = '/';
}
inline void copy_time(const LogLine& line, char (&out)[log_columns::kTimeChars + 1]) {
  take_field<log_columns::kTime>(line, out);
  out[2] = ':';
}
// Whether `prefix` begins the text at `col` (case-sensitive).
bool field_starts_with(const LogLine& line, int col, const char* prefix);
