/*
 * Tables of date texts are run through the readers of months and years, and each result is
 * compared with a value written out by hand. The tests go from a bare two-digit year, through the
 * month in the date columns, to a whole date and a raw log line. Wherever a month cannot be read,
 * the expected result is -1.
 */
#include "stats/log_month.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Months counted on one scale, so that neighbours differ by one across a year's end: December 1999
// is 1999 * 12 + 11 = 23999 and January 2000 is 24000.
constexpr int month_number(int year, int month) { return year * 12 + month - 1; }

TEST(LogMonth, TwoDigitYearsPivotAtEighty) {
  const struct {
    int two, four;
  } cases[] = {{80, 1980}, {99, 1999}, {0, 2000}, {79, 2079}, {9, 2009}};
  for (const auto& c : cases) EXPECT_EQ(full_year(c.two), c.four) << c.two;
}

// The number may run on past two digits: "00000011" gives 11. A 10 that comes only after a run of
// blanks lies outside the date, so that row gives -1.
TEST(LogMonth, TheMonthIsReadFromTheDateColumnsOnly) {
  const struct {
    const char* date;
    int month;
  } cases[] = {
      {"03 15 91 10 00", 3}, {" 3 15 91", 3},  {"12 01 90", 12}, {"00000011", 11},
      {"        10 00", -1}, {"xx 15 91", -1}, {"", -1},         {"-1 05 91", -1},
  };
  for (const auto& c : cases) {
    char columns[20] = {};
    std::snprintf(columns, sizeof columns, "%s", c.date);
    EXPECT_EQ(read_month(columns), c.month) << c.date;
  }
}

TEST(LogMonth, ALineGivesItsMonthYearAndTheColumnThatNamesItsReport) {
  const struct {
    const char* date;
    LogMonth month;
  } cases[] = {
      {"03/15/91", {1991, 3, '1'}},
      {" 3/15/ 1", {2001, 3, '1'}},   // XFERCLOK's blank-padded month and year
      {"12/31/99", {1999, 12, '9'}},
      {"01/01/00", {2000, 1, '0'}},
      {"03/15/9x", {-1, 3, 'x'}},     // no year: the report is still named after the column
      {"xx/15/91", {1991, -1, '1'}},
  };
  for (const auto& c : cases) {
    const LogMonth read = read_log_month(c.date);
    EXPECT_EQ(read, c.month) << c.date;
    // The row with year -1 and month 3 must still be known: a readable month is enough.
    EXPECT_EQ(read.known(), c.month.month == 3 || c.month.month == 12 || c.month.month == 1) << c.date;
  }
}

TEST(LogMonth, DatesOfRawLogLines) {
  const struct {
    const char* line;
    int month;  // -1: the date cannot be read
  } cases[] = {
      {"11/05/89 10:00:  CONNECT", month_number(1989, 11)},
      {"03/01/80 x", month_number(1980, 3)},
      {"03/01/79 x", month_number(2079, 3)},
      {"12/31/99 x", month_number(1999, 12)},
      {"01/01/00 x", month_number(2000, 1)},
      {" 1/05/ 9 x", month_number(2009, 1)},  // blank-padded month and year
      {"13/01/89 x", -1},
      {"xx/01/89 x", -1},
      {"03/01/8x x", -1},
      {"03/01/x8 x", -1},
      {"\t3/01/89 x", -1},  // a tab moves the year out of its columns
      {"03/01/8", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(raw_line_month_number(c.line, std::strlen(c.line)), c.month) << c.line;
  }
}

}  // namespace
