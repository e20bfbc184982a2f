#include "export/figure_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

unsigned digit_count(std::uint64_t v) {
  unsigned n = 1;
  for (;;) {
    if (v < 10) return n;
    if (v < 100) return n + 1;
    if (v < 1000) return n + 2;
    if (v < 10000) return n + 3;
    v /= 10000;
    n += 4;
  }
}

char* put_unsigned(char* out, std::uint64_t v) {
  char* const end = out + digit_count(v);
  char* p = end;
  while (v >= 100) {
    const std::size_t pair = static_cast<std::size_t>(v % 100) * 2;
    v /= 100;
    p -= 2;
    std::memcpy(p, kPairs + pair, 2);
  }
  if (v >= 10) {
    std::memcpy(p - 2, kPairs + static_cast<std::size_t>(v) * 2, 2);
  } else {
    p[-1] = static_cast<char>('0' + v);
  }
  return end;
}

}  // namespace

char* put_integer(char* out, std::int64_t value) {
  if (value >= 0) return put_unsigned(out, static_cast<std::uint64_t>(value));
  *out++ = '-';
  return put_unsigned(out, 0 - static_cast<std::uint64_t>(value));
}

// Below a million the product's error is under 1e-9, so unless the tenths
// lie within 1e-6 of a half (a tie, or near one) the nearest whole number of
// tenths is the one to_chars rounds to; the rest is left to to_chars.
char* put_tenths(char* out, double value) {
  if (value >= 0.0 && value < 1e6 && !std::signbit(value)) {
    const double scaled = value * 10.0;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) >= 1e-6) {
      const std::int64_t tenths = static_cast<std::int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
      out = put_unsigned(out, static_cast<std::uint64_t>(tenths / 10));
      *out++ = '.';
      *out++ = static_cast<char>('0' + tenths % 10);
      return out;
    }
  }
  return std::to_chars(out, out + kTenthsRoom, value, std::chars_format::fixed, 1).ptr;
}
