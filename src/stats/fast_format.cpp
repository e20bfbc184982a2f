#include "stats/fast_format.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A negative width becomes 0, so it means no padding here, not printf's left alignment.
int clamp_width(int width) { return width < 0 ? 0 : width > kMaxCellWidth ? kMaxCellWidth : width; }

// Blanks in front of the `n` characters at `body`, then those characters.
CellText right_aligned(const char* body, std::size_t n, int width) {
  CellText out;
  if (n > sizeof out.text - 1) n = sizeof out.text - 1;
  const std::size_t w = static_cast<std::size_t>(clamp_width(width));
  // Compared before subtracting because both are unsigned: 5 characters in width 3 would wrap to a
  // huge pad.
  std::size_t pad = w > n ? w - n : 0;
  if (pad + n > sizeof out.text - 1) pad = sizeof out.text - 1 - n;
  std::memset(out.text, ' ', pad);
  std::memcpy(out.text + pad, body, n);
  out.length = pad + n;
  out.text[out.length] = '\0';
  return out;
}

// Exact integer arithmetic holds below this; printf takes the rest.
constexpr double kTenthsLimit = 1e15;

// The decimal digits of `magnitude` (1 for 0): from its bit length, whose
// log10 is the digit count or one less, then one comparison.
struct PowersOfTen {
  std::uint64_t of[20];
  constexpr PowersOfTen() : of() {
    std::uint64_t p = 1;
    for (auto& v : of) v = p, p *= 10;
  }
};
constexpr PowersOfTen kPowersOfTen;
int digit_count(std::uint64_t magnitude) {
  const std::uint64_t m = magnitude | 1;
  const int guess = (64 - std::countl_zero(m)) * 1233 >> 12;  // floor(bits * log10(2))
  return guess + (m >= kPowersOfTen.of[guess] ? 1 : 0);
}

// A text that ends at `end` columns (at least its own length) within a
// 32-byte span of blanks: the span is filled at a fixed size and the
// characters written in place, with no copy and no variable-length fill.
constexpr std::size_t kBlankSpan = 32;
CellText blank_span(std::size_t end) {
  CellText out;
  std::memset(out.text, ' ', kBlankSpan);
  out.text[end] = '\0';
  out.length = end;
  return out;
}

}  // namespace

namespace {
CellText int_cell_aligned(std::int64_t value, int width);
}  // namespace

char* put_thousands_before(char* end, std::int64_t value) {
  if (value < 1000) {
    // Plain decimal, every negative value included.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* start = put_digits_before(end, magnitude);
    if (value < 0) *--start = '-';
    return start;
  }
  auto magnitude = static_cast<std::uint64_t>(value);
  while (magnitude >= 1000) {
    const auto group = static_cast<std::size_t>(magnitude % 1000);
    magnitude /= 1000;
    // Inner groups keep their leading zeros: 1000005 writes ",005", then ",000", then "1".
    end -= 4;
    end[0] = ',';
    end[1] = static_cast<char>('0' + group / 100);
    std::memcpy(end + 2, kDigitPairs.text + group % 100 * 2, 2);
  }
  return put_digits_before(end, magnitude);
}

CellText int_cell(std::int64_t value, int width) {
  const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const auto n = static_cast<std::size_t>(digit_count(magnitude) + (value < 0 ? 1 : 0));
  const auto w = static_cast<std::size_t>(clamp_width(width));
  const std::size_t end = w > n ? w : n;
  if (end < kBlankSpan) {
    CellText out = blank_span(end);
    char* start = put_digits_before(out.text + end, magnitude);
    if (value < 0) start[-1] = '-';
    return out;
  }
  return int_cell_aligned(value, width);
}

namespace {

// The same text through the general alignment (widths past the blank span).
CellText int_cell_aligned(std::int64_t value, int width) {
  char digits[24];
  char* const end = digits + sizeof digits;
  // Unsigned negation: the magnitude of the lowest value too.
  const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char* start = put_digits_before(end, magnitude);
  if (value < 0) *--start = '-';
  return right_aligned(start, static_cast<std::size_t>(end - start), width);
}

}  // namespace

CellText zero_padded_cell(std::int64_t value, int width) {
  char digits[24];
  char* const end = digits + sizeof digits;
  const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const char* start = put_digits_before(end, magnitude);
  const auto n = static_cast<std::size_t>(end - start);
  const std::size_t sign = value < 0 ? 1 : 0;
  const auto w = static_cast<std::size_t>(clamp_width(width));
  // The sign counts towards the width: -5 in width 4 gets two zeros and becomes "-005".
  const std::size_t zeros = w > n + sign ? w - n - sign : 0;
  CellText out;
  // Written for either sign; without one, the zeros or digits start at index 0 and overwrite it.
  out.text[0] = '-';
  std::memset(out.text + sign, '0', zeros);
  std::memcpy(out.text + sign + zeros, start, n);
  out.length = sign + zeros + n;
  out.text[out.length] = '\0';
  return out;
}

CellText thousands_cell(std::int64_t value, int width) {
  if (value >= 0) {
    const auto magnitude = static_cast<std::uint64_t>(value);
    const int digits = digit_count(magnitude);
    const auto n = static_cast<std::size_t>(digits + (value >= 1000 ? (digits - 1) / 3 : 0));
    const auto w = static_cast<std::size_t>(clamp_width(width));
    const std::size_t end = w > n ? w : n;
    if (end < kBlankSpan) {
      CellText out = blank_span(end);
      put_thousands_before(out.text + end, value);
      return out;
    }
  }
  char digits[32];
  char* const end = digits + sizeof digits;
  const char* start = put_thousands_before(end, value);
  return right_aligned(start, static_cast<std::size_t>(end - start), width);
}

CellText text_cell(const char* text, int width) { return right_aligned(text, std::strlen(text), width); }

CellText tenths_cell(double value, int width) {
  if (!std::isfinite(value) || std::fabs(value) >= kTenthsLimit) {
    CellText out;
    const int n = std::snprintf(out.text, sizeof out.text, "%*.1f", clamp_width(width), value);
    // snprintf returns the length the full text would have had, which can exceed the buffer, so
    // the stored length is capped at what was kept; an error gives an empty text.
    out.length = n < 0 ? 0 : static_cast<std::size_t>(n) < sizeof out.text ? static_cast<std::size_t>(n)
                                                                             : sizeof out.text - 1;
    out.text[out.length] = '\0';
    return out;
  }
  // 12.34 becomes 123 tenths: the 3 and the point are placed first, then 12 in front.
  const std::uint64_t tenths = tenths_of(std::fabs(value));
  char digits[24];
  char* const end = digits + sizeof digits;
  char* start = end;
  *--start = static_cast<char>('0' + tenths % 10);
  *--start = '.';
  start = put_digits_before(start, tenths / 10);
  // The sign bit is tested because `value < 0` is false for negative zero, which must still show
  // its minus.
  if (std::signbit(value)) *--start = '-';
  return right_aligned(start, static_cast<std::size_t>(end - start), width);
}
