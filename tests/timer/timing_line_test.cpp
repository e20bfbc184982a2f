/*
 * Fixes the text of the timing line to the byte and then checks that lines with wide figures can
 * still be read by column. Cases start from sample_fields(), change a few figures and go through
 * format_timing_line(), which may give up blanks, with format_plain_timing_line() as the classic
 * reference. Literal strings settle the ordinary widths; for wide figures the line goes through
 * tallex_read() and the numbers that come back are compared with those put in. file_field() and
 * transfer_efficiency() have tables of their own, since their results are fed into the fields.
 */
#include "timer/timing_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tallex_columns.h"
#include "timer/arguments.h"

namespace {

// A set of fields that gives the classic line as it stands, so a test overrides just what it is
// about. The efficiency rests on whole bytes per second: 123456 / 600 is 205, against 240
// characters per second at 2400, hence 85.4%. It is a stored figure, so changing size or elapsed
// leaves it as it was until the test sets it again.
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

// CR, LF and punctuation stay, so two lines that compare equal after this differ in spacing and
// nothing else.
std::string without_blanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out.push_back(c);
  return out;
}

// Comparing the printed form keeps float rounding out of the test: 205 / 240 * 100 is 85.41666...
// and becomes " 85.4". The width of 5 is a minimum, so 416.7 fills it and shorter values get
// leading blanks. The largest float has 39 digits before the point and fits the buffer.
std::string one_decimal(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%5.1f", static_cast<double>(value));
  return text;
}

// A path of up to 12 characters keeps its directory, a longer one is reduced to what follows its
// last separator, and the result is then cut or padded to 12. A long path that ends in a separator
// has nothing after it and gives 12 blanks.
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
    EXPECT_EQ(file_field(upper_case_ascii(c.pathname)), c.field) << c.pathname;
  }
}

// The rate is divided by ten in whole numbers before the percentage is taken, so a rate from 0 to
// 9 leaves a divisor of zero. That case and a negative rate must give 0.0, not an infinity or a
// negative share.
TEST(TransferEfficiency, AgainstTheModemsCharactersPerSecond) {
  struct Case {
    std::int64_t bytes_per_second;
    std::int32_t rate;
    const char* shown;
  };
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
    // Recomputed because elapsed has changed: 123456 / 3725 is 33 in whole bytes, and 33 / 240
    // gives the 13.8% of the last case.
    f.efficiency = transfer_efficiency(f.size / f.elapsed, 2400);
    EXPECT_EQ(format_timing_line(f), c.line) << c.what;
    // At these widths no blank has to go, so both formatters must agree.
    EXPECT_EQ(format_plain_timing_line(f), c.line) << c.what;
  }
}

// The widest ordinary values together: nothing is cut, midnight shows as 00:00 while the hours of
// the elapsed time stay blank-padded, and a file field without padding still leaves the size in
// its columns.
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

// Wide figures: which lines TALLEX can still read field by field.
TEST(TimingLine, WideFiguresStayReadableWhereALayoutExists) {
  struct Case {
    std::int64_t size;
    std::int64_t elapsed;
    float efficiency;
    // The file name is part of this check too. When it is false the formatter must fall back to
    // the plain line instead of some half-adjusted one.
    bool bytes_and_time_read_right;  // otherwise the plain line
    // Kept apart from the figures, since an efficiency that is too wide pushes the protocol to the
    // right while bytes and time are still read correctly.
    bool protocol_at_62;
  };
  const Case cases[] = {
      {1234567, 3725, 85.4f, true, true},
      {12345678, 3725, 85.4f, true, true},        // 8 digits: the blank before "(" goes
      {12345678, 36061, 85.4f, true, true},
      {123456789, 3725, 85.4f, true, true},       // 9 digits: "(" at 43, hour at 44
      {123456789, 36061, 85.4f, true, true},      // hours 44-45, minutes read past ":" at 46
      {123456789, 360061, 85.4f, false, false},   // 100 hours do not fit after 9 digits
      {1234567, 360061, 85.4f, true, true},       // hours 43-45
      {12345678, 360061, 85.4f, true, true},
      {1234567, 3600120, 85.4f, false, false},    // 1000 hours reach column 46
      {1234567890, 3725, 85.4f, false, false},    // 10 digits reach column 43
      {1234567, 3725, 1234567.8f, true, true},    // 9 characters: every blank around it goes
      {123456789, 36061, 123456.8f, true, true},  // 8 characters after a widened time
      {123456789, 36061, 1234567.8f, true, false},
      {1234567, 3725, 123456789.0f, true, false},
  };
  for (const Case& c : cases) {
    TimingFields f = sample_fields();
    f.size = c.size;
    f.elapsed = c.elapsed;
    f.efficiency = c.efficiency;
    const std::string line = format_timing_line(f);
    const TallexTransfer read = tallex_read(line);
    // The elapsed time is split as the line shows it: 36061 seconds must read back as 10, 1 and 1.
    // The name has 13 characters here because the reader takes columns 21-33, one more than the
    // field's 12, and that last column must be blank.
    const bool read_right = read.bytes == c.size && read.hours == c.elapsed / 3600 &&
                            read.minutes == c.elapsed % 3600 / 60 && read.seconds == c.elapsed % 60 &&
                            read.file == "X.ZIP        ";
    EXPECT_EQ(read_right, c.bytes_and_time_read_right) << line;
    EXPECT_EQ(read.protocol == "ZMODEM", c.protocol_at_62) << line;
    if (!c.bytes_and_time_read_right) {
      EXPECT_EQ(line, format_plain_timing_line(f));
    }
  }
}

// Over a grid of figures: a line differs from the classic one only by blanks,
// differs at all only when that keeps it readable, and the classic figures
// always give the classic line.
TEST(TimingLine, GivesUpOnlyBlanksAndOnlyToStayReadable) {
  // The values sit on both sides of the layout's limits: 7 to 10 digits of size, one to four
  // digits of hours, and efficiencies from 3 to 11 characters.
  const std::int64_t sizes[] = {0, 7, 1234567, 12345678, 123456789, 1234567890};
  const std::int64_t times[] = {1, 3725, 36061, 360061, 3600120};
  const float efficiencies[] = {0.0f, 85.4f, 1234.5f, 99999.9f, 999999.9f, 1234567.8f, 123456789.0f};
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
          const std::string plain = format_plain_timing_line(f);
          ASSERT_EQ(without_blanks(line), without_blanks(plain)) << line;
          ASSERT_EQ(line.substr(line.size() - 4), "  \r\n");
          // Up to 7 digits of size, less than 100 hours and less than 1000% fit the classic
          // columns, so no blank may be moved for them.
          const bool classic_widths = size < 10000000 && elapsed < 360000 && efficiency < 1000.0f;
          if (classic_widths) {
            ASSERT_EQ(line, plain);
          }
          // An unchanged line promises nothing about being readable; it may be the fallback for
          // figures that have no layout. A changed line has to earn the change by the checks
          // below.
          if (line == plain) continue;
          const TallexTransfer read = tallex_read(line);
          EXPECT_EQ(read.bytes, size) << line;
          EXPECT_EQ(read.hours, elapsed / 3600) << line;
          EXPECT_EQ(read.minutes, elapsed % 3600 / 60) << line;
          EXPECT_EQ(read.seconds, elapsed % 60) << line;
          // Up to 999999.9, which is 8 characters, the protocol must start at column 62. The two
          // blanks that end the text are included so that the empty protocol is checked as well.
          if (efficiency < 1000000.0f) {
            EXPECT_EQ(line.substr(62, std::string(protocol).size() + 2), std::string(protocol) + "  ") << line;
          }
        }
}

}  // namespace
