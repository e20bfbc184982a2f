// Number texts for the counter cells, byte for byte what printf makes of
// them, without its format parsing and locale: these run for every log line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A cell's text: at most 63 characters, cut where a 64-byte snprintf buffer
// would cut it (only "%.1f" of a double beyond 1e60 comes that long).
struct CellText {
  char text[64];
  std::size_t length;  // without the terminating NUL
  const char* c_str() const { return text; }
};

// Widths above this are taken as this one, so every text fits.
inline constexpr int kMaxCellWidth = 40;

// "%*lld": right-aligned in `width` columns; a wider number is never cut.
CellText int_cell(std::int64_t value, int width);
// "%0*lld": the sign, then zeros up to `width` columns, then the digits.
CellText zero_padded_cell(std::int64_t value, int width);
// "%*s": right-aligned in `width` columns; a longer text is kept whole (up to 63 characters).
CellText text_cell(const char* text, int width);
// "%*.1f" in the default rounding mode: the exact binary value rounded to
// tenths, ties to even; "-0.0" for negative values that round to zero.
CellText tenths_cell(double value, int width);

// The thousands text of format_thousands right-aligned in `width` columns,
// as "%*s" of it.
CellText thousands_cell(std::int64_t value, int width);

// "00" to "99": two digits per division.
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr DigitPairs kDigitPairs;

// Write the decimal digits of `magnitude` (plain) to end in front of `end`
// and return where they start. Inline whole: the report's rows and the
// counter cells call it for nearly every figure, and a call costs as much.
[[gnu::always_inline]] inline char* put_digits_before(char* end, std::uint64_t magnitude) {
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs.text + pair, 2);
  }
  if (magnitude >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs.text + magnitude * 2, 2);
  } else {
    *--end = static_cast<char>('0' + magnitude);
  }
  return end;
}
// |value| * 10 rounded to an integer, ties to even, from the exact binary
// value. Only for finite values below 1e15 (2^53 / 10 and more are left to printf).
[[gnu::always_inline]] inline std::uint64_t tenths_of(double magnitude) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased = static_cast<int>(bits >> 52 & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // magnitude = mantissa * 2^exponent exactly.
  const std::uint64_t mantissa = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
  const int exponent = (biased == 0 ? 1 : biased) - 1075;
  if (exponent >= 0) return (mantissa << exponent) * 10;  // a whole number (kept below 2^53 by the caller)
  const std::uint64_t scaled = mantissa * 10;             // below 2^57
  const int shift = -exponent;
  // With 2^(shift-1) above `scaled` the value is below one twentieth: rounds to 0.
  if (shift >= 58) return 0;
  std::uint64_t quotient = scaled >> shift;
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

// The same for the thousands text of `value` (at most 26 characters).
char* put_thousands_before(char* end, std::int64_t value);
