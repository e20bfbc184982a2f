/*
 * Checks how year-and-month texts, and the options built on them, are parsed. One table drives
 * parse_year_month directly with good and malformed texts. The other two tests go through
 * parse_command_line: one reads the parsed range back from the port options, the other expects a
 * refusal and a message for each bad argument list.
 */
#include "analyser/month_range.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analyser/command_line.h"

namespace {

// Counts months from January of year 0, so 1989-11 is 1989 * 12 + 10 = 23878. Neighbouring months
// differ by one even across a year's end, so a range needs only two plain integers.
constexpr int month_number(int year, int month) { return year * 12 + month - 1; }

TEST(MonthRange, YearMonthTexts) {
  const struct {
    const char* text;
    int month;  // -1: refused
  } cases[] = {
      {"1989-11", month_number(1989, 11)}, {"2079-12", month_number(2079, 12)}, {"0000-01", 0},
      {"1989-13", -1}, {"1989-00", -1}, {"89-11", -1}, {"1989/11", -1}, {"1989-1", -1},
      {"1989-011", -1}, {"", -1}, {"198a-11", -1}, {" 989-11", -1}, {"1989-+1", -1},
  };
  for (const auto& c : cases) {
    int month = -1;
    const bool ok = parse_year_month(c.text, month);
    // 0000-01 is month 0 and must be accepted, hence >= 0 and not > 0.
    EXPECT_EQ(ok, c.month >= 0) << c.text;
    if (ok) {
      EXPECT_EQ(month, c.month) << c.text;
    }
  }
}

TEST(MonthRange, PortOptionsTakeTheArchiveOptions) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(parse_command_line({"--by-year", "--from", "1989-11", "-a", "--to", "2001-02", "--csv", "out",
                                  "--json", "-", "-I", "-"},
                                 line, error))
      << error;
  const PortOptions& p = line.port;
  EXPECT_TRUE(p.archive.by_year);
  EXPECT_EQ(p.archive.range.first, month_number(1989, 11));
  EXPECT_EQ(p.archive.range.last, month_number(2001, 2));
  EXPECT_EQ(p.archive.csv_dir, "out");
  EXPECT_EQ(p.archive.json_path, "-");
  EXPECT_EQ(line.switches.opts.accumulate, 1);
  EXPECT_STREQ(line.switches.opts.input_path, "-");
  EXPECT_TRUE(p.archive.range.holds(month_number(1989, 11)));
  EXPECT_FALSE(p.archive.range.holds(month_number(1989, 10)));
  EXPECT_FALSE(p.archive.range.holds(month_number(2001, 3)));

  CommandLine open_ended;
  ASSERT_TRUE(parse_command_line({"--to", "1990-01"}, open_ended, error));
  // One bound is enough to make the range limited; with no --from, even 1980-01 is held.
  EXPECT_TRUE(open_ended.port.archive.range.limited());
  EXPECT_TRUE(open_ended.port.archive.range.holds(month_number(1980, 1)));
}

TEST(MonthRange, BadArchiveOptionsAreErrors) {
  for (const std::vector<std::string>& args : {
           std::vector<std::string>{"--from", "1989-13"},
           {"--to", "89-11"},
           {"--from"},
           {"--csv"},
           {"--json", ""},
           {"--html"},
           {"--from", "1990-02", "--to", "1990-01"},
       }) {
    CommandLine line;
    std::string error;
    EXPECT_FALSE(parse_command_line(args, line, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
