// The counter-cell formatters against the C library's printf, which they replace.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "stats/cells.h"
#include "stats/fast_format.h"
#include "stats/stats.h"
#include "support/stats_rig.h"

namespace {

std::string printf_text(const char* format, int width, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, width, value);
  return text;
}

std::string printf_int(std::int64_t value, int width, const char* format = "%*lld") {
  char text[64];
  std::snprintf(text, sizeof text, format, width, static_cast<long long>(value));
  return text;
}

// Compares tenths_cell with "%*.1f" and reports the first few differences.
struct TenthsCheck {
  long mismatches = 0;
  void operator()(double v, int width = 5) {
    const CellText got = tenths_cell(v, width);
    const std::string want = printf_text("%*.1f", width, v);
    if (got.c_str() == want && got.length == want.size()) return;
    if (++mismatches <= 20)
      ADD_FAILURE() << "value " << std::hexfloat << v << std::defaultfloat << " (" << v << ") width " << width
                    << ": got \"" << got.c_str() << "\" want \"" << want << "\"";
  }
};

TEST(TenthsCell, MatchesPrintfOnEdgeCases) {
  const double edges[] = {
      0.0, -0.0, 0.04, 0.05, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85, 0.95, -0.04, -0.05, -0.25, -0.35,
      0.249999, 0.250001, 1.25, 2.25, 2.5, 3.75, 9.95, 9.96, 99.95, 99.94999, 999.95, 1000.05, 12345.65,
      100.0, 100.05, 125.0, 1e-300, -1e-300, 4.9e-324, -4.9e-324, DBL_MIN, -DBL_MIN, FLT_MIN, FLT_TRUE_MIN,
      1.0 / 3.0, 2.0 / 3.0, 0.1, 0.2, 0.3, 1e14 + 0.05, 1e14 + 0.25, 1e14 + 0.75, 999999999999999.9,
      std::nextafter(1e15, 0.0), -std::nextafter(1e15, 0.0), 1e15, -1e15, 1e16, 1e60, 1e61, -1e61, 1e100,
      FLT_MAX, -FLT_MAX, DBL_MAX, -DBL_MAX, 4503599627370495.5, 4503599627370496.0, 281474976710655.75,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
      static_cast<double>(0.35f), static_cast<double>(0.25f), static_cast<double>(72.05f), static_cast<double>(-0.05f),
  };
  TenthsCheck check;
  for (double v : edges)
    for (int width : {5, 0, 1, 8, 12, kMaxCellWidth}) check(v, width);
  EXPECT_EQ(check.mismatches, 0);
  // Ties go to the even tenth, as printf rounds them.
  EXPECT_STREQ(tenths_cell(0.25, 5).c_str(), "  0.2");
  EXPECT_STREQ(tenths_cell(0.75, 5).c_str(), "  0.8");
  EXPECT_STREQ(tenths_cell(-0.0, 5).c_str(), " -0.0");
  EXPECT_STREQ(tenths_cell(123456.0, 5).c_str(), "123456.0");
}

// The guard that the cells stay byte-identical: two million values and more,
// drawn from a fixed seed so that every run checks the same ones.
TEST(TenthsCell, MatchesPrintfOverADeterministicSweep) {
  std::mt19937_64 rng(20240611);
  TenthsCheck check;
  // Doubles of every exponent up to the fall-back range and a little past it, both signs.
  for (int i = 0; i < 600000; ++i) {
    const std::uint64_t bits = rng();
    const std::uint64_t biased = (bits >> 11) % 1078;  // up to 2^54
    const std::uint64_t pattern = (bits & 0x800FFFFFFFFFFFFFull) | biased << 52;
    double v;
    std::memcpy(&v, &pattern, sizeof v);
    check(v);
  }
  // Any bit pattern at all: NaNs, infinities and huge values take the printf path.
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t pattern = rng();
    double v;
    std::memcpy(&v, &pattern, sizeof v);
    check(v);
  }
  // Floats as the efficiency cells get them: promoted to double.
  for (int i = 0; i < 400000; ++i) {
    const auto pattern = static_cast<std::uint32_t>(rng());
    float f;
    std::memcpy(&f, &pattern, sizeof f);
    check(static_cast<double>(f));
  }
  // Every tenth up to 20,000 and its neighbours one unit in the last place away.
  for (int k = 0; k <= 200000; ++k) {
    const double v = k / 10.0;
    check(v);
    check(std::nextafter(v, 0.0));
    check(std::nextafter(v, 1e300));
    check(static_cast<double>(static_cast<float>(v)));
  }
  // Near ties (k/20) and exact ties (k/4), also negative and far out.
  for (int k = 0; k <= 400000; ++k) {
    check(k / 20.0);
    check(-(k / 20.0));
    check(k / 4.0);
  }
  for (int i = 0; i < 100000; ++i) {
    const double whole = static_cast<double>(rng() % 1000000000000000ull);
    for (double part : {0.25, 0.75, 0.05, 0.5}) check(whole + part);
  }
  EXPECT_EQ(check.mismatches, 0);
}

TEST(IntCell, PlainAndZeroPaddedMatchPrintfForEveryWidthAndSign) {
  const std::int64_t values[] = {
      0, 1, -1, 9, 10, 99, 100, -99, -100, 999, 1000, -1000, 99999, 123456, -123456, 2147483647, -2147483648LL,
      std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
  };
  for (std::int64_t v : values)
    for (int width = 0; width <= 14; ++width) {
      const CellText got = int_cell(v, width);
      EXPECT_EQ(got.c_str(), printf_int(v, width)) << v << " width " << width;
      EXPECT_EQ(got.length, printf_int(v, width).size()) << v << " width " << width;
      const CellText zeros = zero_padded_cell(v, width);
      EXPECT_EQ(zeros.c_str(), printf_int(v, width, "%0*lld")) << v << " width " << width;
      EXPECT_EQ(zeros.length, printf_int(v, width, "%0*lld").size()) << v << " width " << width;
    }
  // Either side of every power of ten, where the digit count changes.
  for (std::uint64_t p = 10; p <= 1000000000000000000ull; p *= 10)
    for (const std::uint64_t m : {p - 1, p, p + 1})
      for (const std::int64_t v : {static_cast<std::int64_t>(m), -static_cast<std::int64_t>(m)})
        for (int width : {0, 3, 12, 31, 32})
          ASSERT_EQ(int_cell(v, width).c_str(), printf_int(v, width)) << v << " width " << width;
  std::mt19937_64 rng(77);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = rng();
    const auto v = static_cast<std::int64_t>(bits >> (bits % 64));  // every magnitude, both signs
    const int width = static_cast<int>(bits % 13);
    ASSERT_EQ(int_cell(v, width).c_str(), printf_int(v, width)) << v << " width " << width;
    ASSERT_EQ(zero_padded_cell(v, width).c_str(), printf_int(v, width, "%0*lld")) << v << " width " << width;
  }
  // Widths past the cell limit are taken as the limit; nothing runs over.
  EXPECT_EQ(int_cell(5, 1000).length, static_cast<std::size_t>(kMaxCellWidth));
  EXPECT_EQ(int_cell(5, -3).c_str(), std::string("5"));
}

TEST(TextCell, PadsOnTheLeftAndKeepsLongTextsWhole) {
  struct Case {
    std::string text;
    int width;
  };
  const Case cases[] = {{"", 12}, {"1,234", 12}, {"1,234", 9}, {"123,456,789,012,345", 12}, {"abc", 0},
                        {std::string(70, 'x'), 12}, {std::string(63, 'y'), 5}};
  for (const Case& c : cases) {
    char want[64];
    std::snprintf(want, sizeof want, "%*s", c.width, c.text.c_str());
    EXPECT_STREQ(text_cell(c.text.c_str(), c.width).c_str(), want) << c.text << " width " << c.width;
    EXPECT_EQ(text_cell(c.text.c_str(), c.width).length, std::strlen(want));
  }
}

// Grouping as it was first written: printf's digits with a comma before every third from the right.
std::string grouped_reference(std::int64_t value) {
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  if (value < 1000) return digits;
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string padded(const std::string& text, int width) {
  char out[64];
  std::snprintf(out, sizeof out, "%*s", width, text.c_str());
  return out;
}

TEST(FormatThousands, MatchesGroupedPrintfDigitsAlsoRightAligned) {
  const std::int64_t values[] = {std::numeric_limits<std::int64_t>::min(), -1, 0, 999, 1000, 9999, 10000, 100100,
                                 999999, 1000000, 1001001, std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t v : values) {
    EXPECT_EQ(format_thousands(v).c_str(), grouped_reference(v)) << v;
    for (int width : {0, 9, 12, 30}) EXPECT_EQ(thousands_cell(v, width).c_str(), padded(grouped_reference(v), width));
  }
  EXPECT_STREQ(format_thousands(std::numeric_limits<std::int64_t>::min()).c_str(), "-9223372036854775808");
  for (std::uint64_t p = 10; p <= 1000000000000000000ull; p *= 10)
    for (const std::uint64_t m : {p - 1, p, p + 1})
      for (const std::int64_t v : {static_cast<std::int64_t>(m), -static_cast<std::int64_t>(m)})
        for (int width : {0, 9, 26, 31, 32})
          ASSERT_EQ(thousands_cell(v, width).c_str(), padded(grouped_reference(v), width)) << v << " width " << width;
  std::mt19937_64 rng(5);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = rng();
    const auto v = static_cast<std::int64_t>(bits >> (bits % 64));
    ASSERT_EQ(format_thousands(v).c_str(), grouped_reference(v)) << v;
    const int width = static_cast<int>(bits % 14);
    const CellText cell = thousands_cell(v, width);
    ASSERT_EQ(cell.c_str(), padded(grouped_reference(v), width)) << v << " width " << width;
    ASSERT_EQ(cell.length, std::strlen(cell.c_str()));
  }
}

// Figures wider than their cells are written whole, each over the next cell's start.
TEST(ShowFigures, WideFiguresRunOverTheNextCells) {
  test_support::StatsRig r;
  show_figures(r.s, 123456789012345, 12345678901, -123456789, 12345.678f, 7, 10);
  // Laid out in writing order, as the screen takes them.
  std::string line(80, ' ');
  auto lay = [&](const std::string& text, int col) { line.replace(static_cast<std::size_t>(col), text.size(), text); };
  char text[64];
  std::snprintf(text, sizeof text, "%12s", format_thousands(123456789012345).c_str());
  lay(text, kBytesCol);
  std::snprintf(text, sizeof text, "%9s", format_thousands(12345678901).c_str());
  lay(text, kSecondsCol);
  std::snprintf(text, sizeof text, "%6lld", -123456789LL);
  lay(text, kCpsCol);
  std::snprintf(text, sizeof text, "%5.1f", static_cast<double>(12345.678f));
  lay(text, kEfficiencyCol);
  EXPECT_EQ(r.text(10, kBytesCol, 77 - kBytesCol), line.substr(kBytesCol, 77 - kBytesCol));
}

}  // namespace
