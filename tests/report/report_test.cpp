/*
 * Checks the text report of one month down to its exact bytes. The tests fill the store of a Rig
 * by hand, have the report written, and compare the result with a golden file, its date line
 * masked, or with single lines. A carrier loss goes through on_disconnect first, which writes its
 * line into the report file ahead of the report itself. Other tests cover a copied month, the date
 * stamp, the screen copy, percentages, extreme values and a full transfer list.
 */
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/month_fixture.h"
#include "support/report_rig.h"
#include "report/report_sections.h"

namespace report_test {
using namespace test_support;
using Rig = ReportRig;
namespace {

// Compares the whole line, trailing blanks included, so a changed column width or a lost blank at
// the end makes it fail.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

// A carrier loss on the UNISON IBMSIG connection, as the classifier hands it on.
LogLine carrier_dropped_line() {
  LogLine line;
  std::snprintf(line.text, sizeof line.text, "%s", "03/04/91 21:12:07CARRIER dropped  (00:12:34)");
  // Blanks out the punctuation in place, so the date becomes 03 04 91. The loop has to stop at the
  // terminator, since strchr would match that too. The full month's first report line still
  // expects the punctuation.
  for (char* c = line.text; *c; ++c)
    if (std::strchr("%(),/:;", *c)) *c = ' ';
  return line;
}

TEST(ReportGolden, EmptyMonthHasOnlyScreenCopyAndRateTable) {
  Rig r;
  draw_screen(r);
  expect_golden("empty_month.txt", mask_stamp(r.report()));
}

TEST(ReportGolden, ConnectionsOnlyMonth) {
  Rig r;
  draw_screen(r);
  fill_connections_only(r.s.store);
  const std::string text = r.report();
  expect_golden("connections_only.txt", mask_stamp(text));

  const auto lines = lines_of(text);
  // 3725 seconds is 1 hour, 2 minutes and 5 seconds; minutes and seconds are padded with blanks,
  // not zeros.
  EXPECT_TRUE(has_line(lines, "  1 CompuServe           3   0   0          0   0          0   0   0.0   1: 2: 5"));
  // The time service shows no time in its own row, but its number does.
  EXPECT_TRUE(has_line(lines, "  2 USNAVAL OBSERVATOR   1   0   0          0   0          0   0   0.0 "));
  EXPECT_TRUE(has_line(lines, "  2 USNAVAL OBSERVATORY    1    0   0: 2: 5 1-202-653-0351"));
  // Calls, their share, connections, their share, then the rate: 3 of the month's 4 calls is 75.0.
  EXPECT_TRUE(has_line(lines, "    3   75.0     3   75.0   2400 "));
  EXPECT_TRUE(has_line(lines, "    1   25.0     1   25.0   1200 "));
  EXPECT_TRUE(has_line(lines, "    0    0.0     0    0.0   9600 "));
  // A section with no entries leaves out its heading as well, so none of these words may occur
  // anywhere in the text.
  for (const char* absent : {"Transfer Aborts", "Accessories Used", "Date     Time"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

TEST(ReportGolden, FullMonthFollowsTheCarrierLossCopies) {
  Rig r;
  draw_screen(r);
  fill_full_month(r.s);
  r.s.store.conn.connected = 1;
  // The index counts from 0, so 2 is the third service, UNISON IBMSIG, listed as 3. It must be set
  // before on_disconnect, which ends the copied line with that service's name.
  r.s.store.conn.current_service = 2;
  r.s.store.conn.current_number = 2;
  on_disconnect(r.s, carrier_dropped_line(), EventKind::CarrierDropped);
  const std::string text = r.report();
  expect_golden("full_month.txt", mask_stamp(text));

  const auto lines = lines_of(text);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "03/04/91 21:12:07CARRIER dropped  (00:12:34) UNISON IBMSIG");
  // The stamp begins with CR LF, which makes the empty line before it.
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].substr(0, 11), "TALLEX 2.6 ");
  // Services keep their list number when one before them is passed over.
  EXPECT_TRUE(has_line(lines,
                       "  1 CompuServe           3   2   1  1,234,567   1 12,345,678   1  93.0   1: 2: 5"));
  EXPECT_TRUE(has_line(lines, "  3 UNISON IBMSIG        1   0   0          0   0          0   0   0.0   0:12:34"));
  // The two downloads below, at 347.2 and 53.4, average 200.3; with more than one transfer 0.5 is
  // added, giving 200.8.
  EXPECT_TRUE(has_line(lines, "  5 GEnie Information    2   2   0          0   2  4,001,024   1 200.8  10: 0: 0"));
  // Byte counts wider than the column push the rest of the row right.
  EXPECT_TRUE(has_line(lines, "03/02/91 10:15 Dnl BIGFILE.ZIP   12,345,678   1   11   3,384   3648  95.0  95.0   3  38400 "));
  EXPECT_TRUE(has_line(lines, "03/05/91 22:03 Dnl FAST.GIF      4,000,000   5   13     100  40000 347.2 347.2   0 115200 "));
  EXPECT_TRUE(has_line(lines, "03/05/91 22:05 Dnl README.TXT      1,024   5   13       2    512  53.4  53.4   0   9600 "));
  // The 02 is the protocol slot, not a reason code; the reason follows as text.
  EXPECT_TRUE(has_line(lines, "03/02/91 10:55 Upl   1 REJECT.TXT    02 Access Denied"));
  EXPECT_TRUE(has_line(lines, "03/05/91 22:10 Dnl   5 LOST.ZIP      11 Carrier Has Been Dropped"));
  EXPECT_TRUE(has_line(lines, "03/05/91 22:11 Dnl   5 ODD.ZIP       11 Unknown"));
  EXPECT_TRUE(has_line(lines, "03/02/91 10:20   1 Directory of Files       *.ZIP        "));
  EXPECT_TRUE(has_line(lines, "03/09/91 08:00    Editor                   NOTES.TXT    "));
  EXPECT_TRUE(has_line(lines, "13    = HS Link"));
  EXPECT_TRUE(has_line(lines, "15    = SEAlink"));
  // Slot 12 has no name, so the legend skips it.
  EXPECT_FALSE(has_line(lines, "12    = "));
  EXPECT_EQ(text.find("00    = "), std::string::npos) << "slot 0 is not in the legend";
  EXPECT_TRUE(has_line(lines, "  3 UNISON IBMSIG          1    1   0:12:34 555-0000"));
}

// A month taken as a copy (to be written on another thread) makes the same
// bytes as the store written in place, and leaves the screen as it does.
TEST(ReportCopy, WritesWhatTheStoreWrites) {
  Rig r;
  draw_screen(r);
  fill_full_month(r.s);
  r.s.store.conn.connected = 1;
  r.s.store.conn.current_service = 2;
  r.s.store.conn.current_number = 2;
  on_disconnect(r.s, carrier_dropped_line(), EventKind::CarrierDropped);
  ReportCopy copy;
  copy.take(r.s);
  // Saved between take and report: the report clears the status line, so the screen can match
  // afterwards if take has already cleared it.
  const console::VideoState after_take = r.con.video;
  const std::string in_place = r.report();
  EXPECT_EQ(r.con.video.memory, after_take.memory) << "the copy cleared the status line as the report does";
  // The store goes on (the next month): the copy keeps what it took.
  store_reset(r.s);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // The new file starts out empty, while in_place begins with the carrier-loss line, so the copy
  // has to carry that earlier text along as well.
  ASSERT_TRUE(report_write(copy, file));
  EXPECT_EQ(read_stream(file), in_place);
  std::fclose(file);
}

TEST(ReportRows, TimeServiceIsKnownByItsFirstNineteenCharacters) {
  Rig r;
  StatisticsStore& st = r.s.store;
  add_service(st, "USNAVAL OBSERVATORS ", 1, 3725);  // differs only past the 18 shown
  add_service(st, "USNAVAL OBSERVATORY2", 1, 3725);
  add_service(st, "USNAVAL OBSERVATORY", 1, 3725);  // a name cut short by its line
  const auto lines = lines_of(r.report());
  EXPECT_TRUE(has_line(lines, "  1 USNAVAL OBSERVATOR   1   0   0          0   0          0   0   0.0   1: 2: 5"));
  // Recognised as the time service, so the time column stays empty although 3725 seconds were
  // stored; the 20th character does not matter.
  EXPECT_TRUE(has_line(lines, "  2 USNAVAL OBSERVATOR   1   0   0          0   0          0   0   0.0 "));
  EXPECT_TRUE(has_line(lines, "  3 USNAVAL OBSERVATOR   1   0   0          0   0          0   0   0.0 "));
}

TEST(ReportStamp, WritesProgramVersionAndEnglishDateTime) {
  struct Case {
    std::int64_t time;
    const char* text;
  };
  // The times include the epoch itself, a leap day in a century year and the last second of 1999;
  // days are written with two digits.
  const Case cases[] = {
      {kMarch7th1991, "Thu Mar 07 09:05:03 1991"}, {0, "Thu Jan 01 00:00:00 1970"},
      {951782400, "Tue Feb 29 00:00:00 2000"},    {1700000000, "Tue Nov 14 22:13:20 2023"},
      {946684799, "Fri Dec 31 23:59:59 1999"},
  };
  for (const Case& c : cases) {
    // A new rig for each time gives a new file, so the stamp is compared as the file's entire
    // content.
    Rig r;
    r.clk.set(c.time);
    ASSERT_TRUE(report_stamp(r.s, r.file));
    EXPECT_EQ(read_stream(r.file), std::string("\r\nTALLEX 2.6 ") + c.text + "\r\n") << c.time;
  }
}

TEST(ReportScreenCopy, StatusLineIsClearedBeforeTheCopy) {
  Rig r;
  draw_screen(r);
  // Window column 40 is the first one past the 39 cleared cells.
  r.s.show("stays", 3, 1, 40);
  const auto lines = lines_of(r.report());
  // Line 0 is the empty line, 1 the stamp, 2 the title row, 3 the status row.
  ASSERT_GE(lines.size(), 4u);
  // Blanks at the end of a screen row are not written to the report.
  EXPECT_EQ(lines[2], "                   Processing Input For Mar");
  EXPECT_EQ(lines[3], std::string(39, ' ') + "stays");
  EXPECT_EQ(r.screen(2, 2, 39), std::string(39, ' '));
  // Screen columns 2 to 40 are window columns 1 to 39, so these two lines check the first and the
  // last cleared cell.
  EXPECT_EQ(r.con.video.attr(2, 2), 7);
  EXPECT_EQ(r.con.video.attr(2, 40), 7);
}

TEST(ReportArithmetic, RatePercentagesOfTheMonthsCalls) {
  EXPECT_FLOAT_EQ(rate_percentage(3, 4), 75.0f);
  EXPECT_FLOAT_EQ(rate_percentage(1, 3), 100.0f / 3.0f);
  // With no calls the share is 0, even where the count itself is not, so no division by zero
  // reaches the table.
  EXPECT_FLOAT_EQ(rate_percentage(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(rate_percentage(5, 0), 0.0f);
}

TEST(ReportRows, HostileValuesPrintWithoutOverflow) {
  constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  Rig r;
  StatisticsStore& st = r.s.store;
  ServiceRecord& sv = add_service(st, "Saturated           ", big, std::numeric_limits<std::int64_t>::min());
  sv.uploads = big;
  sv.downloads = big;
  sv.upload_bytes = huge;
  add_number(st, "1", 7, big, big, huge);  // a service index outside the list
  add_transfer(st, "", "", "", 1, huge, 1, big, -1, huge, 0.0f);
  add_abort(st, "", "", "", 0, big, 99, 1, -1);
  add_accessory(st, "", "", big, "", "");
  st.totals.call_count = -1;
  st.rates.calls_by_rate[5] = big;
  const std::string text = r.report();
  const auto lines = lines_of(text);
  SCOPED_TRACE(text);
  // The two transfer counts are added in 64 bits: 2 x 2147483647 = 4294967294. The efficiency is
  // the average of a zero sum plus 0.5. The smallest 64-bit time splits into hours, minutes and
  // seconds that each keep the minus sign, as C++ division leaves it.
  EXPECT_TRUE(has_line(lines, "  1 Saturated          2147483647 4294967294 2147483647 9,223,372,036,854,775,807 "
                              "2147483647          0   0   0.5 -2562047788015215:-30:-8"));
  // The service index is raised by 1 in 64 bits, so 2147483647 prints as 2147483648 instead of
  // wrapping negative. One second makes the CPS equal to the byte count.
  EXPECT_TRUE(has_line(lines, "  Upl  9,223,372,036,854,775,807 2147483648   -1       1 9223372036854775807   0.0   0.0"
                              "   0 9223372036854775807 "));
  // Protocol 99 prints as it is, and reason -1 has no text of its own, so it reads Unknown.
  EXPECT_TRUE(has_line(lines, "  Dnl 2147483648  99 Unknown"));
  EXPECT_TRUE(has_line(lines, "  2147483648  "));
  // Service index 7 is outside the list of one, so the name is left empty.
  EXPECT_TRUE(has_line(lines, "  1  2147483647  2147483647 2562047788015215:30: 7 1"));
  // The call count of -1 is divided by as it stands. As a float 2147483647 rounds to 2147483648,
  // which gives -214748364800.0, and 0 connections give -0.0.
  EXPECT_TRUE(has_line(lines, "2147483647  -214748364800.0     0   -0.0   7200 "));
}

// A full transfer list runs to many times the writer's block; every row
// must come out as the row's printf format makes it, line feeds inside a
// field turned into CR LF like the rest.
TEST(ReportRows, AFullTransferListMatchesItsPrintfRows) {
  Rig r;
  StatisticsStore& st = r.s.store;
  std::uint64_t seed = 12345;
  // Steps a 64-bit generator that wraps on overflow and returns its upper 31 bits, as the low bits
  // of such a generator repeat quickly. The fixed seed gives the same rows on every run.
  const auto next = [&seed] { return seed = seed * 6364136223846793005u + 1442695040888963407u, seed >> 33; };
  std::string expected;
  for (int i = 0; i < kMaxTransfers; ++i) {
    const auto bytes = static_cast<std::int64_t>(next() % 50000000);
    const auto seconds = static_cast<std::int64_t>(next() % 20000 + 1);
    // Steps of 1/64 are exact in a float, so a value such as 0.25 lies exactly between two tenths
    // and tests how printf rounds a tie.
    const float eff = static_cast<float>(next() % 20000) / 64.0f;
    const char* name = i == 5 ? "TWO\nLINES" : "FILE.ZIP     ";
    TransferRecord& t = add_transfer(st, "03/02/91", "10:15", name, i % 2, bytes, seconds, i % 7,
                                     static_cast<std::int32_t>(next() % 16), 2400 * (i % 5), eff);
    // The range is -2 to 1497, so the count can be negative or wider than its three columns.
    t.errors = static_cast<std::int32_t>(next() % 1500) - 2;
    char row[256];
    // Formatted from the stored record rather than the local values, so the fields that
    // add_transfer fills in are taken as they are.
    std::snprintf(row, sizeof row, "%s %s %s%s %7s %3lld   %02d  %6s %6lld %5.1f %5.1f %3d %6lld \n", t.date, t.time,
                  t.direction ? "Upl " : "Dnl ", t.filename, format_thousands(t.bytes).c_str(),
                  static_cast<long long>(t.service) + 1, t.protocol, format_thousands(t.seconds).c_str(),
                  static_cast<long long>(t.cps), static_cast<double>(t.reff), static_cast<double>(t.ceff), t.errors,
                  static_cast<long long>(t.rate));
    for (const char* c = row; *c; ++c) expected += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
  }
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(write_transfer_section(report_input(r.s), file));
  const std::string text = read_stream(file);
  std::fclose(file);
  const std::string heading = "  RATE\r\n";
  const std::size_t rows = text.find(heading);
  ASSERT_NE(rows, std::string::npos);
  // After the heading line come the rows and one empty line, with nothing else behind them.
  EXPECT_EQ(text.substr(rows + heading.size()), expected + "\r\n");
}

}  // namespace
}  // namespace report_test
