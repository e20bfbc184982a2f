// A report row's texts written in place: each formatter puts its text at
// `p` and returns where it ends, so a row is composed with one cursor and
// handed to the buffer once (ReportText::room / commit). The widths are
// template arguments: the blank fill is a store of known size. The texts
// are the cell formatters' (stats/fast_format.h), byte for byte; values
// outside the common range (negative or wider than the column, floats past
// exact tenths) are formatted by those cell formatters. A formatter may
// leave scratch bytes past the end it returns, within the row's room.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "stats/fast_format.h"

namespace row {

// A row's text is at most this long: the widest figure texts of a row
// (63 characters each at most) and its fields with every character a line
// feed, with room to spare.
inline constexpr std::size_t kRoom = 1024;

// Every formatter is put into its row: a call each would cost as much as
// the text (and a stack guard for each scratch array).
#define ROW_INLINE [[gnu::always_inline]] inline

namespace detail {

struct PowersOfTen {
  std::uint64_t of[20];
  constexpr PowersOfTen() : of() {
    std::uint64_t p = 1;
    for (auto& v : of) v = p, p *= 10;
  }
};
inline constexpr PowersOfTen kPowersOfTen;

// The decimal digits of `m` ending in front of `end`; returns where they start.
ROW_INLINE char* digits_before(char* end, std::uint64_t m) { return put_digits_before(end, m); }

ROW_INLINE char* put_cell(char* p, const CellText& c) {
  std::memcpy(p, c.text, c.length);
  return p + c.length;
}

// A text built at the end of a span of blanks, right-aligned in W columns
// (or whole when it is wider).
struct Scratch {
  static constexpr std::size_t kSize = 32;
  char text[kSize];
  Scratch() { std::memset(text, ' ', kSize); }
  char* end() { return text + kSize; }
};

template <int W>
ROW_INLINE char* put_right(char* p, Scratch& s, const char* start) {
  static_assert(W >= 0 && static_cast<std::size_t>(W) <= Scratch::kSize);
  const auto n = static_cast<std::size_t>(s.end() - start);
  if (n <= static_cast<std::size_t>(W)) {
    std::memcpy(p, s.end() - W, W);
    return p + W;
  }
  std::memcpy(p, start, n);
  return p + n;
}

// |value| * 10 rounded to an integer, ties to even, for finite values below 1e15.
ROW_INLINE std::uint64_t tenths_of(double magnitude) { return ::tenths_of(magnitude); }

}  // namespace detail

// "%*lld" in W columns.
template <int W>
ROW_INLINE char* put_int(char* p, std::int64_t value) {
  static_assert(W >= 1 && W < 20);
  if (value >= 0 && static_cast<std::uint64_t>(value) < detail::kPowersOfTen.of[W]) {
    std::memset(p, ' ', W);
    detail::digits_before(p + W, static_cast<std::uint64_t>(value));
    return p + W;
  }
  if (value > 0) {
    // Wider than the column: printed whole.
    detail::Scratch s;
    return detail::put_right<W>(p, s, detail::digits_before(s.end(), static_cast<std::uint64_t>(value)));
  }
  return detail::put_cell(p, int_cell(value, W));
}

// "%02lld".
ROW_INLINE char* put_zero_padded2(char* p, std::int64_t value) {
  if (value >= 0 && value < 100) {
    std::memcpy(p, kDigitPairs.text + value * 2, 2);
    return p + 2;
  }
  return detail::put_cell(p, zero_padded_cell(value, 2));
}

// The thousands text ("1,234,567") right-aligned in W columns.
template <int W>
ROW_INLINE char* put_thousands(char* p, std::int64_t value) {
  if (value < 0) return detail::put_cell(p, thousands_cell(value, W));
  if (value < 1000) return put_int<W>(p, value);
  detail::Scratch s;
  return detail::put_right<W>(p, s, put_thousands_before(s.end(), value));
}

// "%*.1f" in W columns.
template <int W>
ROW_INLINE char* put_tenths(char* p, double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e15) return detail::put_cell(p, tenths_cell(value, W));
  const std::uint64_t tenths = detail::tenths_of(std::fabs(value));
  if constexpr (W >= 3 && W <= 20) {
    if (!std::signbit(value) && tenths < detail::kPowersOfTen.of[W - 1]) {
      // Fits its column: written in place.
      std::memset(p, ' ', W);
      p[W - 1] = static_cast<char>('0' + tenths % 10);
      p[W - 2] = '.';
      detail::digits_before(p + W - 2, tenths / 10);
      return p + W;
    }
  }
  detail::Scratch s;
  char* start = s.end();
  *--start = static_cast<char>('0' + tenths % 10);
  *--start = '.';
  start = detail::digits_before(start, tenths / 10);
  if (std::signbit(value)) *--start = '-';
  return detail::put_right<W>(p, s, start);
}

// Characters known to hold no line feed.
template <std::size_t N>
ROW_INLINE char* put_raw(char* p, const char (&s)[N]) {
  std::memcpy(p, s, N - 1);
  return p + (N - 1);
}

// At most `limit` characters of `s`, up to its NUL, as "%.*s" shows them,
// each line feed as CR LF.
inline char* put_text(char* p, const char* s, std::size_t limit) {
  for (std::size_t i = 0; i < limit && s[i] != '\0'; ++i) {
    if (s[i] == '\n') *p++ = '\r';
    *p++ = s[i];
  }
  return p;
}

// A field of a record, up to its NUL, as "%s" shows it.
template <std::size_t N>
ROW_INLINE char* put_field(char* p, const char (&s)[N]) {
  if constexpr (std::endian::native != std::endian::little) {
    return put_text(p, s, N);
  } else {
    // Eight characters at a time, in a copy with a NUL past the field:
    // where its first NUL is, and whether a line feed comes before it.
    constexpr std::size_t kWords = N / 8 + 1;
    std::uint64_t words[kWords] = {};
    std::memcpy(words, s, N);
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    for (std::size_t k = 0; k < kWords; ++k) {
      const std::uint64_t w = words[k];
      // The lowest flagged byte of each is exact (only bytes above a true
      // match can be flagged falsely).
      const std::uint64_t nul = (w - kOnes) & ~w & kHighs;
      const std::uint64_t x = w ^ (kOnes * '\n');
      const std::uint64_t lf = (x - kOnes) & ~x & kHighs;
      if (lf != 0 && (nul == 0 || std::countr_zero(lf) < std::countr_zero(nul))) return put_text(p, s, N);
      if (nul != 0) {
        const std::size_t length = 8 * k + static_cast<std::size_t>(std::countr_zero(nul)) / 8;
        std::memcpy(p, words, N);
        return p + length;
      }
    }
    return p;  // not reached: the copy ends in a NUL
  }
}

}  // namespace row

#undef ROW_INLINE
