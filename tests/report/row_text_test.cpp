// The in-place row formatters against the cell formatters and printf they
// stand in for, over the values where a fast path ends: zero, the column's
// last width and one past it, negatives, the largest 16/32/64-bit values.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "report/row_text.h"
#include "stats/fast_format.h"

namespace {

using Put = char* (*)(char*, std::int64_t);

// The formatters return the position just past the last character they wrote, so the length comes
// from that pointer and no closing NUL is relied on. A stray byte or a missing one then shows up
// as a difference in the comparison.
std::string run(Put put, std::int64_t value) {
  char room[row::kRoom];
  const char* end = put(room, value);
  return std::string(room, static_cast<std::size_t>(end - room));
}

std::string run_tenths(char* (*put)(char*, double), double value) {
  char room[row::kRoom];
  const char* end = put(room, value);
  return std::string(room, static_cast<std::size_t>(end - room));
}

// The format must take exactly one long long. The widest text asked for here is the lowest 64-bit
// value, 20 characters with its sign, so 64 bytes hold it with room to spare.
std::string printed(const char* format, long long value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string cell(const CellText& c) { return std::string(c.text, c.length); }

// Most values come as neighbours on either side of a change in digit count, such as 99 and 100,
// where a two-column field stops being wide enough. The 64-bit minimum has no positive counterpart
// in its own type, so a formatter that simply negates would overflow on it; the minimum plus one
// is the lowest value that can be negated.
std::vector<std::int64_t> edge_integers() {
  std::vector<std::int64_t> v = {0,
                                 1,
                                 -1,
                                 9,
                                 10,
                                 99,
                                 100,
                                 999,
                                 1000,
                                 -999,
                                 -1000,
                                 9999,
                                 10000,
                                 99999,
                                 100000,
                                 999999,
                                 1000000,
                                 -1000000,
                                 9999999,
                                 10000000,
                                 999999999,
                                 1000000000,
                                 std::numeric_limits<std::int16_t>::max(),
                                 std::numeric_limits<std::int16_t>::min(),
                                 std::numeric_limits<std::uint16_t>::max(),
                                 std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min(),
                                 std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1,
                                 std::numeric_limits<std::uint32_t>::max(),
                                 std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::min() + 1};
  return v;
}

TEST(RowText, IntegersAsPrintfAndTheCells) {
  // The width is a template argument and cannot be set by a loop variable, so the table pairs it
  // with the matching instance. The two numbers in an entry must agree, since the expected text is
  // built from the first.
  struct Column {
    int width;
    Put put;
  };
  const Column columns[] = {{2, row::put_int<2>}, {3, row::put_int<3>}, {5, row::put_int<5>},
                            {6, row::put_int<6>}, {10, row::put_int<10>}, {19, row::put_int<19>}};
  for (const Column& c : columns) {
    for (std::int64_t v : edge_integers()) {
      // A printf width is a minimum: with 5 columns, 999 becomes two blanks and three digits,
      // while 1000000 comes out in full with seven. The formatters must spill over in the same way
      // and not cut.
      const std::string want = printed(("%" + std::to_string(c.width) + "lld").c_str(), v);
      EXPECT_EQ(run(c.put, v), want) << v << " in " << c.width;
      EXPECT_EQ(cell(int_cell(v, c.width)), want) << v << " in " << c.width;
    }
  }
}

// The width of two includes the sign, so 0 gives "00" and 9 gives "09", but -1 stays "-1" and 100
// keeps its three digits.
TEST(RowText, ZeroPaddedAsPrintf) {
  for (std::int64_t v : edge_integers())
    EXPECT_EQ(run(row::put_zero_padded2, v), printed("%02lld", v)) << v;
}

TEST(RowText, ThousandsAsTheCell) {
  struct Column {
    int width;
    Put put;
  };
  // Standard printf has no portable conversion that groups digits, so here the cell formatter
  // serves as the reference. The literal checks after the loop pin the text itself, in case both
  // formatters were to drift in the same way.
  const Column columns[] = {{6, row::put_thousands<6>}, {7, row::put_thousands<7>}, {10, row::put_thousands<10>}};
  for (const Column& c : columns)
    for (std::int64_t v : edge_integers())
      EXPECT_EQ(run(c.put, v), cell(thousands_cell(v, c.width))) << v << " in " << c.width;
  // 999,999 fills the seven columns exactly. One more makes nine characters with two separators,
  // and the text grows past the column without losing any.
  EXPECT_EQ(run(row::put_thousands<7>, 999999), "999,999");
  EXPECT_EQ(run(row::put_thousands<7>, 1000000), "1,000,000");
  EXPECT_EQ(run(row::put_thousands<6>, 999), "   999");
  // A negative number gets no separator: -5000 stays five characters and is padded by one blank,
  // where 5000 would have been grouped.
  EXPECT_EQ(run(row::put_thousands<6>, -5000), " -5000");
}

TEST(RowText, TenthsAsPrintf) {
  // The rounding cases depend on the binary value, not on the decimal one in the source. 0.25 is
  // an exact tie and goes to the even digit, 0.2; 0.15 is stored slightly low and gives 0.1; 99.95
  // is stored slightly high and gives 100.0, one character longer. 72.05f widened to double lies
  // above 72.05 and gives 72.1, while the double 72.05 would give 72.0.
  const double values[] = {0.0,
                           -0.0,
                           0.04,
                           0.05,
                           0.15,
                           0.25,
                           -0.04,
                           -0.05,
                           -12.34,
                           9.95,
                           99.95,
                           99.94999,
                           999.9,
                           999.95,
                           1000.0,
                           9999.9,
                           12345.65,
                           static_cast<double>(72.05f),
                           static_cast<double>(0.35f),
                           static_cast<double>(std::numeric_limits<std::int16_t>::max()),
                           static_cast<double>(std::numeric_limits<std::int32_t>::max()),
                           std::nextafter(1e15, 0.0),
                           1e15,
                           -1e15,
                           1e61,
                           FLT_MAX,
                           -FLT_MAX,
                           DBL_MAX,
                           FLT_TRUE_MIN,
                           4.9e-324,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN()};
  struct Column {
    int width;
    char* (*put)(char*, double);
  };
  const Column columns[] = {{3, row::put_tenths<3>}, {5, row::put_tenths<5>}, {8, row::put_tenths<8>}};
  for (const Column& c : columns) {
    for (double v : values) {
      // The longest text is that of DBL_MAX, 309 digits plus the point and one decimal, 311
      // characters in all.
      char want[400];
      std::snprintf(want, sizeof want, "%*.1f", c.width, v);
      // Past 63 characters the cell keeps what a 64-byte buffer holds.
      EXPECT_EQ(run_tenths(c.put, v), cell(tenths_cell(v, c.width))) << v << " in " << c.width;
      // 1e61 is the first value to fail this test: 62 digits and ".0" make 64 characters. From
      // there on the cell comparison above is the one that counts, because printf's full text is
      // longer than what the cell keeps.
      if (std::strlen(want) < 64) {
        EXPECT_EQ(run_tenths(c.put, v), want) << v << " in " << c.width;
      }
    }
  }
}

// What "%s" of a record's field shows: up to its NUL (or all of it), each
// line feed as CR LF.
template <std::size_t N>
std::string field_text(const char (&s)[N]) {
  std::string out;
  // The index is tested before the byte is read, so a field that fills its array without a NUL is
  // not read past its end.
  for (std::size_t i = 0; i < N && s[i] != '\0'; ++i) {
    if (s[i] == '\n') out += '\r';
    out += s[i];
  }
  return out;
}

// Both loops run up to and including N, and the last value means "absent": length N leaves the
// array without a NUL, and lf N leaves it without a line feed. For N = 6 that is 7 times 7, or 49
// fields.
template <std::size_t N>
void check_fields() {
  // Every length, with a line feed (or none) at every place, and bytes
  // after the NUL that must not show.
  for (std::size_t length = 0; length <= N; ++length) {
    for (std::size_t lf = 0; lf <= N; ++lf) {
      char s[N];
      for (std::size_t i = 0; i < N; ++i) s[i] = static_cast<char>('A' + i % 26);
      // The order matters when both land on the same place: the NUL is written last and wins, so
      // the field ends there and no CR LF is expected. A line feed placed after the NUL belongs to
      // the bytes that must stay hidden.
      if (lf < N) s[lf] = '\n';
      if (length < N) s[length] = '\0';
      char room[row::kRoom];
      const char* end = row::put_field(room, s);
      EXPECT_EQ(std::string(room, static_cast<std::size_t>(end - room)), field_text(s))
          << "field of " << N << ", length " << length << ", line feed at " << lf;
    }
  }
}

TEST(RowText, FieldsUpToTheirNulWithLineFeedsAsCrLf) {
  check_fields<6>();
  check_fields<9>();
  check_fields<14>();
  check_fields<21>();
  check_fields<25>();
  check_fields<30>();
  // Every byte value but NUL is kept as it is (cp437 text included).
  char all[16];
  // The blocks start at 1, 16, 31 and so on to 241, and 17 blocks of 15 cover 1 to 255 with
  // nothing repeated. Byte 10 falls in the first block and is the one that grows, to CR LF.
  for (int start = 1; start < 256; start += 15) {
    for (int i = 0; i < 15; ++i) all[i] = static_cast<char>(start + i > 255 ? 255 : start + i);
    all[15] = '\0';
    char room[row::kRoom];
    const char* end = row::put_field(room, all);
    EXPECT_EQ(std::string(room, static_cast<std::size_t>(end - room)), field_text(all)) << start;
  }
}

TEST(RowText, TextStopsAtItsLimit) {
  const char name[21] = "USNAVAL OBSERVATORY";
  char room[row::kRoom];
  // The name has 19 characters, so a limit of 18 drops just the final Y. The string is built from
  // the range between the start of the room and the returned end.
  EXPECT_EQ(std::string(room, row::put_text(room, name, 18)), "USNAVAL OBSERVATOR");
  EXPECT_EQ(std::string(room, row::put_text(room, "a\nb", 18)), "a\r\nb");
}

}  // namespace
