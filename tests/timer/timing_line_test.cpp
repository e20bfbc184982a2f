/*
 * Checks the pieces a timing line is built from, the file field and the efficiency, and then the
 * whole line as the formatter gives it. Ordinary figures are compared with lines written out in
 * full. Wide figures are also read back through tallex_read, because there the layout bends and
 * what has to survive is the reading: size, run time, file and protocol. The timing-line cases
 * start from sample_fields, and the read-back helper relies on the direction and file name set
 * there.
 */
#include "timer/timing_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tallex_columns.h"
#include "timer/arguments.h"

namespace {

// The efficiency comes from whole bytes per second: 123456 / 600 is 205 in integer division, and
// 205 / 240 * 100 shows as 85.4. It is a stored field, so a test that changes size or elapsed has
// to set it again if the two should agree.
TimingFields sample_fields() {
  TimingFields f;
  f.month = 7;
  f.day = 4;
  f.year = 89;
  f.hour = 14;
  f.minute = 5;
  f.direction = "Dnl";
  f.file_field = "X.ZIP       ";
  f.size = 123456;
  f.elapsed = 600;
  f.efficiency = transfer_efficiency(123456 / 600, 2400);
  f.protocol = "ZMODEM";
  return f;
}

// The width of 5 pads on the left, which is why expected texts carry leading blanks, as in "
// 0.0".
std::string one_decimal(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%5.1f", static_cast<double>(value));
  return text;
}

TEST(FileField, TakesTheBaseNameOfLongPathsAndPadsToTwelve) {
  struct Case {
    const char* pathname;
    const char* field;
  };
  const Case cases[] = {
      {"c:\\download\\files\\x.zip", "X.ZIP       "},
      {"a.zip", "A.ZIP       "},
      {"C:\\DL\\ABC.ZI", "C:\\DL\\ABC.ZI"},  // exactly 12: kept with its directory
      {"dl/a.zip", "DL/A.ZIP    "},
      {"/home/u/dl/file.tar.gz", "FILE.TAR.GZ "},
      {"c:\\dl/sub\\mixed.zip", "MIXED.ZIP   "},  // the last of either separator
      {"/home/u/dl/a-very-long-name.tar.gz", "A-VERY-LONG-"},
      {"averyverylongname.zip", "AVERYVERYLON"},  // no separator: cut
      {"/home/u/downloads/", "            "},
      {"", "            "},
  };
  for (const Case& c : cases) {
    // Upper-casing happens outside file_field, so the two are tested in sequence. The result is 12
    // characters long whether the name was padded or cut.
    EXPECT_EQ(file_field(upper_case_ascii(c.pathname)), c.field) << c.pathname;
  }
}

TEST(TransferEfficiency, AgainstTheModemsCharactersPerSecond) {
  struct Case {
    std::int64_t bytes_per_second;
    std::int32_t rate;
    const char* shown;
  };
  // The rate is divided by 10 as an integer first: 5 bytes per second at rate 19 gives 5 / 1 * 100
  // = 500.0, where a divisor of 1.9 would give 263.2. A quotient of zero or less gives 0.0.
  const Case cases[] = {
      {205, 2400, " 85.4"},   // 205 / 240 * 100
      {200, 2000, "100.0"},   // an unlisted rate still counts
      {240, 2400, "100.0"},
      {1000, 2400, "416.7"},  // no upper bound
      {0, 9600, "  0.0"},
      {5, 19, "500.0"},       // 19 / 10 is 1 character per second
      {500, 9, "  0.0"},      // below 10: nothing to divide by
      {500, 0, "  0.0"},
      {500, -2400, "  0.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(one_decimal(transfer_efficiency(c.bytes_per_second, c.rate)), c.shown)
        << c.bytes_per_second << " at " << c.rate;
  }
}

TEST(TimingLine, LaysOutTheClassicColumns) {
  struct Case {
    const char* what;
    int year;
    std::int64_t elapsed;
    const char* line;
  };
  const Case cases[] = {
      {"ten minutes", 89, 600, " 7/04/89 14:05:  Dnl X.ZIP         123456 ( 0:10:00)    85.4% ZMODEM  \r\n"},
      {"year 2000", 0, 600, " 7/04/ 0 14:05:  Dnl X.ZIP         123456 ( 0:10:00)    85.4% ZMODEM  \r\n"},
      {"year 2005", 5, 600, " 7/04/ 5 14:05:  Dnl X.ZIP         123456 ( 0:10:00)    85.4% ZMODEM  \r\n"},
      {"1:02:05", 89, 3725, " 7/04/89 14:05:  Dnl X.ZIP         123456 ( 1:02:05)    13.8% ZMODEM  \r\n"},
  };
  for (const Case& c : cases) {
    TimingFields f = sample_fields();
    f.year = c.year;
    f.elapsed = c.elapsed;
    // Set again because elapsed changed: 123456 / 3725 is 33 whole bytes per second, and 33 / 240
    // * 100 = 13.75 is shown as 13.8.
    f.efficiency = transfer_efficiency(f.size / f.elapsed, 2400);
    EXPECT_EQ(format_timing_line(f), c.line) << c.what;
    EXPECT_EQ(format_plain_timing_line(f), c.line) << c.what;
  }
}

TEST(TimingLine, TwoDigitMonthAndTwentyCharacterProtocol) {
  TimingFields f = sample_fields();
  f.month = 12;
  f.day = 31;
  f.hour = 0;
  f.minute = 0;
  f.direction = "Upl";
  f.file_field = "C:\\DL\\ABC.ZI";
  f.size = 0;
  f.efficiency = 0.0f;
  f.protocol = "ABCDEFGHIJKLMNOPQRST";
  EXPECT_EQ(format_timing_line(f),
            "12/31/89 00:00:  Upl C:\\DL\\ABC.ZI       0 ( 0:10:00)     0.0% ABCDEFGHIJKLMNOPQRST  \r\n");
}

// The efficiency as the line shows it, between the blanks and the "%".
double shown_efficiency(const std::string& line) {
  // The caller must know that the line has a percent sign; without one rfind gives npos and the
  // scan would start outside the line.
  const std::size_t percent = line.rfind('%');
  std::size_t start = percent;
  while (start > 0 && line[start - 1] != ' ' && line[start - 1] != ')') --start;
  return std::strtod(line.substr(start, percent - start).c_str(), nullptr);
}

// The run time is compared as a total because a wide line may spread it oddly: 6 hours, 0 minutes
// and -21580 seconds still make 21600 - 21580 = 20. An ASSERT in here leaves only this helper, so
// a caller that loops has to look for failures itself.
void expect_read_by_tallex(const TimingFields& f, const std::string& line) {
  const TallexTransfer read = tallex_read(line);
  EXPECT_EQ(read.keyword, "Dnl ") << line;
  EXPECT_EQ(read.file, "X.ZIP        ") << line;
  EXPECT_EQ(read.bytes, f.size) << line;
  EXPECT_EQ(read.total_seconds(), f.elapsed) << line;
  const std::string protocol(f.protocol);
  EXPECT_EQ(line.substr(62, protocol.size() + 4), protocol + "  \r\n") << line;
  ASSERT_GT(line.size(), 61u);
  EXPECT_NE(line[61], '\0');
}

// Wide figures, as fast links and large files give them.
TEST(TimingLine, WideFiguresKeepTheColumnsTallexReads) {
  struct Case {
    std::int64_t size;
    std::int64_t elapsed;
    const char* from_size_on;  // the line from column 34 up to the protocol
  };
  // Odd-looking minutes and seconds still add up to the run time: in 0:99:354121, 99 * 60 + 354121
  // = 360061.
  const Case cases[] = {
      {12345678, 3725, "12345678( 1:02:05)    85.4% "},   // the blank before "(" goes
      {123456789, 36061, "123456789(10:01:01)   85.4% "},  // "(" at 43
      {1234567, 360061, "1234567 (100:01:01)   85.4% "},   // hours 43-45
      {123456789, 360061, "123456789(0:99:354121) 85.4%"},  // 0 hours, the minutes and seconds of the time
      {1234567, 3600120, "1234567 ( 0:99:3594180)85.4%"},
      {999999999, 1, "999999999(0:00:01)416666656%"},        // the decimal goes, not the columns
      {1100000000, 1, "1100000000(:00:01)458333344%"},       // the last size digit, 0, is read as the hours
      {1610612736, 20, "1610612736(:00:-21580)3.4e7%"},      // 6 read as hours, less 21580 s
      {2147483647, 25300, "2147483647(:01:40) 35366.7% "},    // 7 read as hours, and 1:40 more
      {1234567890, 3725, "1234567890(:62:05)    85.4% "},     // 0 read as hours: 62 minutes
  };
  for (const Case& c : cases) {
    TimingFields f = sample_fields();
    f.size = c.size;
    f.elapsed = c.elapsed;
    // The condition picks the rows that show a plain 85.4, so that only size and time are wide
    // there. The other rows use the computed figure, which is a float: 999999999 / 240 * 100 is
    // about 416666666, but floats of that size are 32 apart and the nearest is 416666656.
    f.efficiency = c.elapsed == 3725 || c.elapsed % 3600 == 61 || c.elapsed == 3600120
                       ? 85.4f
                       : transfer_efficiency(c.size / c.elapsed, 2400);
    const std::string line = format_timing_line(f);
    EXPECT_EQ(line.substr(34), std::string(c.from_size_on) + "ZMODEM  \r\n") << c.size << " " << c.elapsed;
    expect_read_by_tallex(f, line);
  }
}

// Over a grid of figures: TALLEX reads every field right, the protocol stands
// at 62, the efficiency shown is the efficiency to the digits it keeps, and
// the classic figures give the classic line.
TEST(TimingLine, EverySizeUpToThirtyTwoBitsIsReadRight) {
  const std::int64_t sizes[] = {0, 7, 1234567, 12345678, 123456789, 999999999, 1000000000, 1610612736, 2147483647};
  const std::int64_t times[] = {1, 59, 3599, 3725, 25199, 36061, 360061, 3600120, 9999999};
  const float efficiencies[] = {0.0f, 85.4f, 999.9f, 1234.5f, 99999.9f, 1234567.8f, 123456789.0f, 2.1e11f};
  const char* protocols[] = {"ZMODEM", "", "ABCDEFGHIJKLMNOPQRST"};
  for (std::int64_t size : sizes)
    for (std::int64_t elapsed : times)
      for (float efficiency : efficiencies)
        for (const char* protocol : protocols) {
          TimingFields f = sample_fields();
          f.size = size;
          f.elapsed = elapsed;
          f.efficiency = efficiency;
          f.protocol = protocol;
          const std::string line = format_timing_line(f);
          // Up to seven size digits, less than 100 hours and an efficiency of at most 999.9 must
          // give the plain line exactly. Beyond these bounds only the readings are checked.
          const bool classic_widths = size < 10000000 && elapsed < 360000 && efficiency < 1000.0f;
          if (classic_widths) {
            ASSERT_EQ(line, format_plain_timing_line(f));
          }
          expect_read_by_tallex(f, line);
          if (line.find('%') != std::string::npos) {
            const double shown = shown_efficiency(line);
            const double value = efficiency;
            const std::string shown_text = line.substr(line.rfind(')') + 1);
            // A missing character gives npos, which is never less than the position of the percent
            // sign, so each test asks whether the character stands before it. One decimal may be
            // off by half a tenth and a whole number by a half, each with a little slack. Exponent
            // form keeps few digits: 1e6 for 1234567.8 would pass.
            const double tolerance = shown_text.find('e') < shown_text.find('%')   ? value * 0.5
                                     : shown_text.find('.') < shown_text.find('%') ? 0.051
                                                                                   : 0.51;
            EXPECT_LE(std::abs(shown - value), tolerance) << line;
          }
          // Stops at the first bad combination; the grid has 9 * 9 * 8 * 3 = 1944 of them, and one
          // fault could fail in most.
          if (::testing::Test::HasFailure()) return;
        }
}

}  // namespace
