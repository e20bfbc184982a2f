#include "stats/decimal.h"

#include <cstdint>
#include <limits>

namespace {

// A blank, or one of \t \n \v \f \r (which stand together).
bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

}  // namespace

bool parse_decimal(const char* text, std::size_t len, std::int32_t& out) {
  // Most fields read are two digits and a separator (the hours, minutes and
  // seconds of a duration): no blanks, sign or range to look at.
  if (len >= 3 && is_digit(text[0]) && is_digit(text[1]) && !is_digit(text[2])) {
    out = (text[0] - '0') * 10 + (text[1] - '0');
    return true;
  }
  std::size_t i = 0;
  while (i < len && is_white(text[i])) ++i;
  bool negative = false;
  if (i < len && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= len || !is_digit(text[i])) return false;
  // Accumulate the magnitude in 64 bits and stop growing it once it is past
  // the 32-bit range; the sign is applied at the end with saturation.
  constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < len && is_digit(text[i]); ++i) {
    if (magnitude <= kCap) magnitude = magnitude * 10 + (text[i] - '0');
  }
  if (negative) {
    out = magnitude >= kCap ? std::numeric_limits<std::int32_t>::min() : static_cast<std::int32_t>(-magnitude);
  } else {
    out = magnitude >= kCap ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(magnitude);
  }
  return true;
}
