/*
 * Compares the hand-written number spellings with std::to_chars, character for character, in two
 * parallel pairs of helpers. Each test first takes chosen edge values, then a wide spread of
 * others. Strings are compared rather than numbers, so the sign of -0.0 and the spelling of a NaN
 * count too.
 */
#include "export/figure_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

std::string spelled_integer(std::int64_t v) {
  char out[kIntegerRoom];
  return {out, put_integer(out, v)};
}

std::string library_integer(std::int64_t v) {
  char out[32];
  return {out, std::to_chars(out, out + sizeof out, v).ptr};
}

std::string spelled_tenths(double v) {
  char out[kTenthsRoom];
  return {out, put_tenths(out, v)};
}

std::string library_tenths(double v) {
  // The largest double has 309 digits before the point, so the 32 characters that do for an
  // integer would not do here.
  char out[kTenthsRoom];
  return {out, std::to_chars(out, out + sizeof out, v, std::chars_format::fixed, 1).ptr};
}

TEST(FigureText, IntegersAreSpelledAsToChars) {
  using Limits = std::numeric_limits<std::int64_t>;
  // The magnitude of min() does not fit in an int64_t, so plain negation overflows; that of min()
  // + 1 just fits.
  for (std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, Limits::min(), Limits::max(), Limits::min() + 1})
    EXPECT_EQ(spelled_integer(v), library_integer(v)) << v;
  // Every count of digits, at its edges.
  for (std::int64_t p = 1; p <= Limits::max() / 10; p *= 10)
    for (std::int64_t v : {p - 1, p, p + 1, 10 * p - 1, -p, -(10 * p - 1)})
      EXPECT_EQ(spelled_integer(v), library_integer(v)) << v;
}

TEST(FigureText, TenthsAreSpelledAsToCharsWithOneDecimal) {
  // 0.25 is an exact tie and goes to the even 0.2. The double 0.05 lies slightly above its decimal
  // and gives 0.1, while its lower neighbour gives 0.0.
  const double edge[] = {0.0, -0.0, 0.05, 0.25, 0.35, 2.5, 2.45, 99.95, 100.0, 64.2, 999999.95, 1e6, 1e6 - 0.05,
                         1e15, 1e300, -3.25, -0.04, std::nextafter(0.05, 1.0), std::nextafter(0.05, 0.0),
                         std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()};
  for (const double v : edge) EXPECT_EQ(spelled_tenths(v), library_tenths(v)) << v;
  // The figures the exports write: efficiencies and percentages of floats,
  // averages of sums, and halves where the rounding is decided.
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> figure(0.0, 1000.0);
  for (int i = 0; i < 200000; ++i) {
    const double d = figure(random);
    const double as_float = static_cast<double>(static_cast<float>(d));
    // With d = 12.37 this is 12.3 + 0.05 = 12.35, as near to a tie as a double gets.
    const double half = std::floor(d * 10.0) / 10.0 + 0.05;
    for (const double v : {d, as_float, as_float + 0.5, half, d * 1000.0})
      ASSERT_EQ(spelled_tenths(v), library_tenths(v)) << v;
  }
}

}  // namespace
