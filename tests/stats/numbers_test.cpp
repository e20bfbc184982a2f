// Column readers, thousands separators and the shared efficiency arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "stats/stats.h"
#include "support/stats_rig.h"

namespace {

using test_support::log_line;

// Leading blanks, tabs and a sign are skipped or taken as scanf would, and reading stops at the
// first character that is no digit. Values outside 32 bits stop at the nearer limit, so 2147483648
// gives 2147483647. A column before the line or past its end holds no number.
TEST(ReadNumber, ReadsAsPercentLdDoes) {
  struct Case {
    const char* text;
    int col;
    std::int32_t want;
    bool present;
  };
  const Case cases[] = {
      {"   42x", 0, 42, true},
      {"-17", 0, -17, true},
      {"+8", 0, 8, true},
      {"  123456789 cps", 0, 123456789, true},
      {"  1234567890", 0, 1234567890, true},
      {"\t\v 7", 0, 7, true},
      {"            12345", 0, 12345, true},
      {"                 9", 0, 9, true},
      {"abc", 0, 0, false},
      {"  - 5", 0, 0, false},
      {"", 0, 0, false},
      {"99999999999", 0, std::numeric_limits<std::int32_t>::max(), true},
      {"-99999999999", 0, std::numeric_limits<std::int32_t>::min(), true},
      {"2147483648", 0, std::numeric_limits<std::int32_t>::max(), true},
      {"-2147483648", 0, std::numeric_limits<std::int32_t>::min(), true},
      {"12", 132, 0, false},
      {"12", 500, 0, false},
      {"12", -1, 0, false},
  };
  for (const Case& c : cases) {
    const LogLine line = log_line(c.text);
    // 1234 is none of the expected values, so finding it afterwards proves that parse_number left
    // its output alone when no number was there. read_number has no such signal and returns 0.
    std::int32_t got = 1234;
    EXPECT_EQ(parse_number(line, c.col, got), c.present) << c.text << " @" << c.col;
    EXPECT_EQ(got, c.present ? c.want : 1234) << c.text;
    EXPECT_EQ(read_number(line, c.col), c.want) << c.text << " @" << c.col;
  }
}

TEST(ReadNumber, ReadsEveryRunOfBlanksAndDigits) {
  const std::string digits = "1987263540";  // all ten within the 32-bit range
  // Each count of blanks meets each count of digits: two blanks and three digits make "  198 cps",
  // which must read as 198.
  for (std::size_t blanks = 0; blanks <= 12; ++blanks)
    for (std::size_t count = 1; count <= digits.size(); ++count) {
      const std::string text = std::string(blanks, ' ') + digits.substr(0, count) + " cps";
      EXPECT_EQ(read_number(log_line(text.c_str()), 0), std::stol(digits.substr(0, count))) << '"' << text << '"';
    }
}

TEST(ReadNumber, StopsAtTheEndOfAFullBuffer) {
  LogLine line;
  // With no NUL to stop at, only the buffer's size of 133 can end a read. From column 130 three
  // sevens remain, and from column 125 eight, although the field asks for 13.
  std::memset(line.text, '7', sizeof line.text);  // no terminator anywhere
  EXPECT_EQ(read_number(line, 130), 777);
  char out[14];
  copy_field(line, 125, 13, out);
  EXPECT_STREQ(out, "77777777");
}

// take_field is copy_field into a zeroed field, with the closing blanks
// counted: over lines that end inside the field, hold a NUL with text after
// it (a carriage return sanitised), fill it, or end it in blanks.
template <int Col, std::size_t Size>
void expect_taken_as_copied(const LogLine& line, const char* what) {
  char want[Size] = {};
  copy_field(line, Col, static_cast<int>(Size) - 1, want);
  // Filled with 'x' so that a byte take_field fails to write shows up in the comparison, which
  // covers the whole array and not just the text before the NUL.
  char got[Size];
  std::memset(got, 'x', sizeof got);
  const FieldTaken taken = take_field<Col>(line, got);
  EXPECT_EQ(std::memcmp(got, want, Size), 0) << what << " @" << Col;
  std::string text = want;
  EXPECT_EQ(taken.length, static_cast<int>(text.size())) << what << " @" << Col;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  EXPECT_EQ(taken.trimmed, static_cast<int>(text.size())) << what << " @" << Col;
}

TEST(CopyFields, TakeFieldIsCopyFieldIntoAZeroedField) {
  std::string filled(kLineColumns, 'M');
  // Column 30 falls inside the field at 21, which ends in an 'M' at column 33, so a blank in the
  // middle must not shorten its trimmed length.
  for (int i = 30; i < kLineColumns; i += 7) filled[static_cast<std::size_t>(i)] = ' ';
  LogLine after_nul = log_line("03/15/91 14:05:59Dnl FILE.ZIP     12 (00:00:01)  12 cps ZMODEM        0");
  // The NUL at column 25 cuts the field at 21 down to "FILE", length 4, with more text standing
  // behind it.
  after_nul.text[25] = '\0';
  after_nul.text[66] = '\0';
  const struct {
    const char* what;
    LogLine line;
  } cases[] = {
      {"empty", log_line("")},
      {"short", log_line("03/15/91 14:05:59Dnl FI")},
      {"blanks", log_line("03/15/91 14:05:59Dnl A            123 (00:00:01)  12 cps Z             0")},
      {"whole", log_line("03/15/91 14:05:59CONNECT: CompuServe Information 2400 baud COM1 555")},
      {"filled", log_line(filled.c_str())},
      {"after a NUL", after_nul},
  };
  for (const auto& c : cases) {
    expect_taken_as_copied<0, 9>(c.line, c.what);
    expect_taken_as_copied<21, 14>(c.line, c.what);
    expect_taken_as_copied<26, 21>(c.line, c.what);
    expect_taken_as_copied<62, 14>(c.line, c.what);
    expect_taken_as_copied<100, 30>(c.line, c.what);
  }
}

TEST(LineLength, IsTheFirstNulWhereverItStands) {
  for (int length : {0, 1, 15, 16, 17, 100, 116, 117, 127, 128, 129, 131, 132, 133}) {
    LogLine line;
    std::memset(line.text, 'x', sizeof line.text);
    if (length < static_cast<int>(sizeof line.text)) line.text[length] = '\0';
    // A second NUL two columns on catches a search that reports a later one. Length 133 writes no
    // NUL at all, so the whole buffer is the length.
    if (length + 2 < static_cast<int>(sizeof line.text)) line.text[length + 2] = '\0';
    EXPECT_EQ(line_length(line), length);
  }
}

TEST(CopyFields, PutTheSeparatorsBackAndStayTerminated) {
  char date[9];
  char time[6];
  const LogLine full = log_line("03/15/91 14:05:59Dnl");
  copy_date(full, date);
  copy_time(full, time);
  EXPECT_STREQ(date, "03/15/91");
  EXPECT_STREQ(time, "14:05");

  const LogLine month_blank = log_line(" 3/15/91 14:05:59");
  copy_date(month_blank, date);
  EXPECT_STREQ(date, " 3/15/91");

  // With nothing but the month on the line, the date still gets its first slash and then ends; the
  // time stays empty.
  const LogLine shorter = log_line({{0, "03"}});
  copy_date(shorter, date);
  copy_time(shorter, time);
  EXPECT_STREQ(date, "03/");
  EXPECT_STREQ(time, "");
}

// Negative values are below one thousand and so get no commas, however many digits they have:
// -1234 stays as it is.
TEST(FormatThousands, GroupsOnlyFromOneThousandUp) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {999, "999"},
      {1000, "1,000"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {1000000000, "1,000,000,000"},
      {2147483647, "2,147,483,647"},
      {-1234, "-1234"},
      {0, "0"},
      {12345678901234, "12,345,678,901,234"},
      {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
  };
  for (const auto& [value, want] : cases) EXPECT_STREQ(format_thousands(value).c_str(), want) << value;
}

// A character counts as ten bits, so 2400 bit/s carry 240 characters a second, and 200 cps come to
// 83.3 percent.
TEST(Efficiency, ComparesCpsWithTheCharacterRate) {
  EXPECT_FLOAT_EQ(transfer_efficiency(240, 2400), 100.0f);
  EXPECT_FLOAT_EQ(transfer_efficiency(200, 2400), static_cast<float>(200.0 / 240.0 * 100.0));
  EXPECT_FLOAT_EQ(transfer_efficiency(300, 2400), 125.0f);  // no upper bound
  // Below 10 bit/s there is no character rate: 0.0 percent.
  EXPECT_EQ(transfer_efficiency(1000, 0), 0.0f);
  EXPECT_EQ(transfer_efficiency(1000, 9), 0.0f);
  EXPECT_EQ(transfer_efficiency(1000, -9), 0.0f);
}

// The half is added after the division: 185 / 2 + 0.5 = 93. With a single transfer the service
// average becomes 90.5, but the other two stay at 90. A count of zero gives 0 and must not divide.
TEST(Averages, AddHalfOnlyOverMoreThanTheirThreshold) {
  // Services: any transfer at all; protocols and charts: more than one.
  EXPECT_FLOAT_EQ(service_average(185.0f, 2), 93.0f);
  EXPECT_FLOAT_EQ(service_average(90.0f, 1), 90.5f);
  EXPECT_FLOAT_EQ(service_average(0.0f, 0), 0.0f);
  EXPECT_FLOAT_EQ(protocol_average(185.0f, 2), 93.0f);
  EXPECT_FLOAT_EQ(protocol_average(90.0f, 1), 90.0f);
  EXPECT_FLOAT_EQ(chart_average(185.0f, 2), 93.0f);
  EXPECT_FLOAT_EQ(chart_average(90.0f, 1), 90.0f);
}

TEST(AddSat, StopsAtTheLimits) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(add_sat(2, 3), 5);
  EXPECT_EQ(add_sat(kMax - 1, 5), kMax);
  EXPECT_EQ(add_sat(kMin + 1, -5), kMin);
  // A sum that starts at the limit but moves away from it is exact, not held there.
  EXPECT_EQ(add_sat(kMax, -1), kMax - 1);
}

// A code inside a table may have an empty text, which differs from a stray code: for kind 0, code
// 39 gives "" and 40 gives "Unknown". Kind 1 changes over between 19 and 20.
TEST(ReasonText, LooksUpEitherTableAndNamesStrayCodesUnknown) {
  EXPECT_STREQ(reason_text(1, 5), "Access Denied");
  EXPECT_STREQ(reason_text(0, 27), "Carrier Has Been Dropped");
  EXPECT_STREQ(reason_text(0, 9), "NAK rcvd/xmitted, Retrying");
  EXPECT_STREQ(reason_text(0, 31), "ZMODEM Waiting Recovery");
  EXPECT_STREQ(reason_text(1, 18), "No More Files");
  EXPECT_STREQ(reason_text(0, 32), "");
  EXPECT_STREQ(reason_text(0, 39), "");
  EXPECT_STREQ(reason_text(1, 19), "");
  // Kinds other than 0 and 1 must be caught as well, even with a code that either table holds.
  for (const auto& [kind, code] : {std::pair{0, 40}, {0, -1}, {1, 20}, {1, -3}, {-1, 0}, {2, 1}}) {
    EXPECT_STREQ(reason_text(kind, code), "Unknown") << kind << "/" << code;
  }
}

}  // namespace
