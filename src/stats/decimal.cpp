#include "stats/decimal.h"

#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A blank, or one of \t \n \v \f \r (which stand together).
bool is_white(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; }

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

#if defined(__SSE2__)
// The usual number field, read from sixteen bytes at once: blanks, then at
// most nine digits that end within them. True, with `out` set, when the
// text is such a field; false leaves it to the reading below (another white
// space, a sign, no digit, a longer number).
bool read_usual_field(const char* text, std::int32_t& out) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const auto digits =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset)));
  const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
  const unsigned start = static_cast<unsigned>(__builtin_ctz(~blanks));  // 16 when all are blanks
  if (start >= 16 || (digits >> start & 1u) == 0) return false;
  const unsigned count = static_cast<unsigned>(__builtin_ctz(~(digits >> start)));
  if (start + count >= 16 || count > 9) return false;
  std::uint32_t value = 0;
  for (const char *digit = text + start, *end = digit + count; digit < end; ++digit)
    value = value * 10 + static_cast<unsigned char>(*digit - '0');
  out = static_cast<std::int32_t>(value);
  return true;
}
#endif

}  // namespace

bool parse_decimal(const char* text, std::size_t len, std::int32_t& out) {
  // Most fields read are two digits and a separator (the hours, minutes and
  // seconds of a duration): no blanks, sign or range to look at.
  if (len >= 3 && is_digit(text[0]) && is_digit(text[1]) && !is_digit(text[2])) {
    out = (text[0] - '0') * 10 + (text[1] - '0');
    return true;
  }
#if defined(__SSE2__)
  if (len >= 16 && read_usual_field(text, out)) return true;
#endif
  const char* at = text;
  const char* const end = text + len;
  while (at < end && is_white(*at)) ++at;
  bool negative = false;
  if (at < end && (*at == '+' || *at == '-')) {
    negative = *at == '-';
    ++at;
  }
  if (at >= end || !is_digit(*at)) return false;
  // Nine digits stay below the 32-bit range: they are read without a check
  // on the magnitude. Past them the magnitude is accumulated in 64 bits and
  // stops growing once it is past the 32-bit range; the sign is applied at
  // the end with saturation.
  constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  const char* const unchecked_end = end - at > 9 ? at + 9 : end;
  std::uint32_t head = 0;
  for (; at < unchecked_end; ++at) {
    const auto digit = static_cast<unsigned char>(*at - '0');
    if (digit > 9) break;
    head = head * 10 + digit;
  }
  std::int64_t magnitude = head;
  if (at == unchecked_end) {
    for (; at < end && is_digit(*at); ++at) {
      if (magnitude <= kCap) magnitude = magnitude * 10 + (*at - '0');
    }
  }
  if (negative) {
    out = magnitude >= kCap ? std::numeric_limits<std::int32_t>::min() : static_cast<std::int32_t>(-magnitude);
  } else {
    out = magnitude >= kCap ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(magnitude);
  }
  return true;
}
