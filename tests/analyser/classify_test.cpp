/*
 * Checks how a raw log line becomes an event and what that event does to the statistics. The first
 * half calls the line functions directly: tab expansion, blanking of punctuation, the keyword at
 * column 17 and the row of a connect result. The second half feeds whole lines through a prepared
 * run and reads the store, the connection, the month and the screen. Those tests depend on the
 * order of their lines, because connection, script swap, filters and month carry over from one fed
 * line to the next.
 */
#include "analyser/classify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "analyser/line_text.h"
#include "analyser/tallex.h"
#include "log_lines.h"
#include "support/tallex_run.h"

namespace {

using test_support::TallexRun;
namespace L = tallex_test;

// Copies the text as it is and blanks nothing itself, so callers can pass it on to sanitise_line.
// strncpy cuts longer text at kLineColumns and fills the rest of those columns with zeros.
LogLine sanitised(const std::string& text) {
  LogLine line;
  std::strncpy(line.text, text.c_str(), kLineColumns);
  return line;
}

// What classify_line does with the driver's raw line: expand it.
int expanded(const std::string& text, LogLine& line) {
  // The length is cut first and the tab is searched for within that cut, so a tab beyond the last
  // column does not set the flag.
  const std::size_t length = std::min(text.size(), std::size_t{kLineColumns});
  const bool has_tab = text.substr(0, length).find('\t') != std::string::npos;
  return expand_line(text.data(), RawText{length, has_tab}, line);
}

// A tab at column 3 gives 5 blanks to reach 8, and one already on a stop, as at 8, gives a full 8.
// The last stop is 128: the tab at 125 gives 3 blanks, while at 128 or 130 it gives none and the Z
// follows directly.
TEST(ExpandTabs, StopsEveryEighthColumnUpTo128) {
  const struct {
    int tab_column;
    int blanks;
  } cases[] = {{0, 8}, {3, 5}, {7, 1}, {8, 8}, {125, 3}, {127, 1}, {128, 0}, {130, 0}};
  for (const auto& c : cases) {
    const std::string raw = std::string(static_cast<std::size_t>(c.tab_column), 'a') + "\tZ";
    LogLine line;
    const int columns = expanded(raw, line);
    const std::string expected = std::string(static_cast<std::size_t>(c.tab_column), 'a') +
                                 std::string(static_cast<std::size_t>(c.blanks), ' ') + "Z";
    EXPECT_EQ(std::string(line.text), expected.substr(0, kLineColumns)) << c.tab_column;
    EXPECT_EQ(columns, std::min<int>(static_cast<int>(expected.size()), kLineColumns)) << c.tab_column;
  }
}

TEST(ExpandTabs, NeverWritesPastColumn131) {
  std::string raw;
  // Tab and x alternate, starting with a tab. Each of the first 16 pairs ends one column past a
  // stop (9, 17, ... 129). After that the tabs add nothing, but the 49 remaining x's would still
  // run to column 178 if expansion did not stop at the line's end.
  for (int i = 0; i < 131; ++i) raw += i % 2 ? 'x' : '\t';
  LogLine line;
  // The filler makes sure that the closing zero checked below was written by expand_line and was
  // not there before.
  std::memset(line.text, 0x55, sizeof line.text);
  EXPECT_EQ(expanded(raw, line), kLineColumns);
  EXPECT_EQ(line.text[kLineColumns], '\0');
}

// Rows are found by the start of the message, so "CONNECT 1200/ARQ/V42" is row 2. "CONNECT 12000"
// starts with the same text and must still give row 7, hence the longest match. An incomplete rate
// such as "CONNECT 120" gives -1.
TEST(Classifier, ConnectResultTakesTheLongestText) {
  const struct {
    const char* message;
    int row;
  } cases[] = {
      {"CONNECT 12000", 7},     {"CONNECT 1200/ARQ/V42", 2}, {"CONNECT 1200", 2}, {"CONNECT 115200", 12},
      {"CONNECT 300", 1},       {"UNKNOWN", 0},              {"CONNECT: X", -1},  {"CONNECT 9", -1},
      {"connect 2400", -1},     {"CONNECT 2400", 3},         {"CONNECT 4800", 4},  {"CONNECT 7200", 5},
      {"CONNECT 9600", 6},      {"CONNECT 14400", 8},        {"CONNECT 19200", 9}, {"CONNECT 38400", 10},
      {"CONNECT 57600", 11},    {"CONNECT 3", -1},           {"CONNECT 11520", -1}, {"CONNECT 120", -1},
  };
  for (const auto& c : cases) {
    // The 17 blanks stand in for date and time and put the message in the column where it is
    // looked for.
    EXPECT_EQ(connect_result_row(sanitised(std::string(17, ' ') + c.message)), c.row) << c.message;
  }
}

// Date, time and two blanks take 8 + 1 + 6 + 2 = 17 columns. With one blank fewer the keyword
// starts at 16 and the line is Other. A bare "Dnl" is Other too: something has to follow the three
// letters.
TEST(Classifier, KeywordsAtColumn17) {
  const struct {
    const char* text;
    EventKind kind;
  } cases[] = {
      {"01/05/91 10:00:  COM-AND loaded", EventKind::Loaded},
      {"01/05/91 10:00:  COM-AND exited", EventKind::Exited},
      {"01/05/91 10:00:  CONNECT: X", EventKind::Connect},
      {"01/05/91 10:00:  DISCONNECT", EventKind::Disconnect},
      {"01/05/91 10:00:  CARRIER dropped", EventKind::CarrierDropped},
      {"01/05/91 10:00:  Upl X", EventKind::Upload},
      {"01/05/91 10:00:  Dnl X", EventKind::Download},
      {"01/05/91 10:00:  ACCESSORY", EventKind::Accessory},
      {"01/05/91 10:00:  * BBS script loaded", EventKind::ScriptLoaded},
      {"01/05/91 10:00:  Dnl", EventKind::Other},
      {"01/05/91 10:00: COM-AND loaded", EventKind::Other},
      {"01/05/91 10:00:  com-and loaded", EventKind::Other},
      {"COM-AND loaded", EventKind::Other},
      {"", EventKind::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(event_kind_of(sanitised(c.text)), c.kind) << c.text;
}

TEST(Classifier, SanitisingBlanksPunctuationAndEndsAtLineBreaks) {
  // The CR stands at column 30, after 17 columns of prefix and 13 of message. It turns into a
  // zero, so the string ends there and "xyz" begins at 31.
  LogLine line = sanitised("01/05/91 10:00:  Upl (a,b;c%d)\rxyz\n");
  sanitise_line(line, static_cast<int>(std::strlen(line.text)));
  EXPECT_STREQ(line.text, "01 05 91 10 00   Upl  a b c d ");
  EXPECT_STREQ(line.text + 31, "xyz");  // the bytes after the CR stay as they were
}

// Every byte value at every column and line length: only the seven marks and
// the two line breaks change, and nothing past the last column does. Copying
// a raw text sanitised makes the same columns, then its zeros.
TEST(Classifier, SanitisingMapsEveryByteAndStopsAtTheLastColumn) {
  const auto expected = [](unsigned char c) -> char {
    if (c == '\n' || c == '\r') return '\0';
    // strchr also finds the zero that ends its list, so without the second test a zero byte would
    // be expected to become a blank.
    if (std::strchr("%(),/:;", c) != nullptr && c != '\0') return ' ';
    return static_cast<char>(c);
  };
  // The lengths lie on both sides of 16 and 32 as well as at zero and at the end, so a slip of one
  // column at any of these limits shows.
  for (int columns : {0, 1, 15, 16, 17, 31, 32, 33, 100, 131, 132}) {
    for (int shift = 0; shift < 256; shift += 37) {
      LogLine line;
      // 7 and 256 share no factor, so no byte value repeats within 256 columns; the shift then
      // brings other values to the same column.
      for (std::size_t i = 0; i < sizeof line.text; ++i) line.text[i] = static_cast<char>((i * 7 + shift) % 256);
      const LogLine before = line;
      sanitise_line(line, columns);
      for (std::size_t i = 0; i < sizeof line.text; ++i) {
        const auto c = static_cast<unsigned char>(before.text[i]);
        const char want = static_cast<int>(i) < columns ? expected(c) : before.text[i];
        ASSERT_EQ(line.text[i], want) << "column " << i << " of " << columns << ", byte " << int{c};
      }
      // copy_sanitised is compared for lengths up to kReadChars; longer ones are covered by
      // sanitise_line alone.
      if (columns > kReadChars) continue;
      LogLine copy;
      std::memset(copy.text, 0x55, sizeof copy.text);
      ASSERT_EQ(copy_sanitised(before.text, static_cast<std::size_t>(columns), copy), columns);
      for (std::size_t i = 0; i < static_cast<std::size_t>(columns); ++i)
        ASSERT_EQ(copy.text[i], line.text[i]) << "copied column " << i << " of " << columns;
      EXPECT_EQ(copy.text[columns], '\0');
      EXPECT_EQ(copy.text[kLineColumns], '\0');
    }
  }
}

// A run prepared without a log; lines are fed one at a time.
class Feed : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so rates, month and options set in one test do
  // not reach the next.
  void SetUp() override { run.prepare(); }
  StatisticsStore& store() { return run.t->stats.store; }
  ConnectionState& conn() { return run.t->stats.store.conn; }
  void feed(const std::string& line) { run.feed(line); }
  TallexRun run;
};

TEST_F(Feed, ConnectResultLinesMoveTheRate) {
  // While not connected, only the announced rate index changes.
  feed(L::event("01/05/91", "CONNECT 2400"));
  // Index 3 is the row that connect_result_row gives for "CONNECT 2400"; the rate itself waits for
  // a connection.
  EXPECT_EQ(conn().current_rate_index, 3);
  EXPECT_EQ(conn().current_rate, 0);
  for (int i = 0; i < kRateSlots; ++i) ASSERT_EQ(store().rates.conns_by_rate[i], 0);

  feed(L::connect("01/05/91", "BOARD", "2400"));
  ASSERT_EQ(store().rates.calls_by_rate[3], 1);
  ASSERT_EQ(conn().rate_counted, 1);
  feed(L::event("01/05/91", "CONNECT 2400"));  // the same rate: nothing moves
  EXPECT_EQ(store().rates.calls_by_rate[3], 1);
  EXPECT_EQ(store().rates.conns_by_rate[3], 1);

  // The call already counted under 2400 is taken out of slot 3 and entered in slot 6, so it is not
  // counted twice.
  feed(L::event("01/05/91", "CONNECT 9600"));
  EXPECT_EQ(store().rates.calls_by_rate[3], 0);
  EXPECT_EQ(store().rates.conns_by_rate[3], 0);
  EXPECT_EQ(store().rates.calls_by_rate[6], 1);
  EXPECT_EQ(store().rates.conns_by_rate[6], 1);
  EXPECT_EQ(conn().current_rate, 9600);
  EXPECT_EQ(conn().current_rate_index, 6);

  // Not counted yet (a rate outside the table): only the connection moves,
  // and from then on the rate counts as entered.
  feed(L::disconnect("01/05/91"));
  feed(L::connect("01/05/91", "BOARD", "2500"));
  ASSERT_EQ(conn().rate_counted, 0);
  feed(L::event("01/05/91", "CONNECT 12000"));
  // Since 2500 has no slot, the index left to move away from is 6, from the earlier 9600. Slot 6
  // held one connection after that line and ends at 0, slot 7 gets one, and the call count of slot
  // 7 stays at 0.
  EXPECT_EQ(store().rates.conns_by_rate[6], 0);
  EXPECT_EQ(store().rates.conns_by_rate[7], 1);
  EXPECT_EQ(store().rates.calls_by_rate[7], 0);
  EXPECT_EQ(conn().rate_counted, 1);
  EXPECT_EQ(conn().current_rate, 12000);
}

TEST_F(Feed, TransfersOnlyCountDuringAConnection) {
  feed(L::transfer("01/05/91", "Dnl"));
  feed(L::accessory("01/05/91"));
  feed(L::connect("01/05/91", "BOARD"));
  feed(L::transfer("01/05/91", "Dnl"));
  feed(L::disconnect("01/05/91"));
  feed(L::transfer("01/05/91", "Upl"));
  feed(L::aborted("01/05/91", "Upl"));
  feed(L::accessory("01/05/91"));
  // One line counts, the Dnl between connect and disconnect. Aborts and accessories outside a
  // connection are dropped by the same rule.
  EXPECT_EQ(store().totals.transfer_count, 1);
  EXPECT_EQ(store().totals.download_count, 1);
  EXPECT_EQ(store().totals.abort_count, 0);
  EXPECT_EQ(store().totals.accessory_count, 0);
}

TEST_F(Feed, ScriptSwapHoldsAcrossConnectionsAndMonths) {
  feed(L::connect("01/05/91", "BOARD"));
  feed(L::transfer("01/05/91", "Upl"));
  EXPECT_EQ(store().totals.upload_count, 1);
  feed(L::event("01/05/91", "* BBS script loaded"));
  feed(L::transfer("01/05/91", "Upl"));
  feed(L::disconnect("01/05/91"));
  feed(L::connect("02/05/91", "BOARD"));  // a new month (Esc in the viewer)
  feed(L::transfer("02/05/91", "Upl"));
  feed(L::transfer("02/05/91", "Dnl"));
  EXPECT_EQ(run.t->driver.month.month, 2);
  // With the swap on, February's Upl is the one download and its Dnl the one upload. January's two
  // transfers are no longer in these totals; otherwise both counts would be 2.
  EXPECT_EQ(store().totals.download_count, 1);
  EXPECT_EQ(store().totals.upload_count, 1);

  // With -U the swapped upload line is a download and is skipped.
  run.t->stats.opts.uploads_only = 1;
  feed(L::transfer("02/05/91", "Upl"));
  // The filter looks at the direction after the swap, so this Dnl line passes as an upload and
  // takes the count from 1 to 2.
  feed(L::transfer("02/05/91", "Dnl"));
  EXPECT_EQ(store().totals.download_count, 1);
  EXPECT_EQ(store().totals.upload_count, 2);
}

TEST_F(Feed, DirectionAndProtocolFilters) {
  run.t->stats.opts.downloads_only = 1;
  std::snprintf(run.t->stats.opts.protocol_filter, sizeof run.t->stats.opts.protocol_filter, "ZMODEM");
  run.t->stats.opts.protocol_filter_set = 1;
  feed(L::connect("01/05/91", "BOARD"));
  feed(L::transfer("01/05/91", "Upl", "A", 100, "00:00:01", "ZMODEM"));
  feed(L::transfer("01/05/91", "Dnl", "B", 100, "00:00:01", "KERMIT"));
  feed(L::transfer("01/05/91", "Dnl", "C", 100, "00:00:01", "ZMODEM"));
  // The direction fits, but KERMIT does not, so the protocol filter holds for aborts as well. Of
  // the transfers above, A fails on direction, B on protocol, and C passes both.
  feed(L::aborted("01/05/91", "Dnl", "DOS error", "KERMIT"));
  EXPECT_EQ(store().totals.transfer_count, 1);
  EXPECT_EQ(store().totals.download_count, 1);
  EXPECT_EQ(store().totals.abort_count, 0);
}

TEST_F(Feed, ServiceFilterSkipsConnectLinesBeforeTheMonthCheck) {
  std::snprintf(run.t->stats.opts.service_filter, sizeof run.t->stats.opts.service_filter, "Compu");
  feed(L::connect("01/05/91", "GEnie"));
  feed(L::connect("01/06/91", "compuserve"));  // case-sensitive
  // Dates are month first, so both skipped lines are from January. The month is still 0 because
  // the filter turns them away before they can open one.
  EXPECT_EQ(run.t->driver.month.month, 0);
  EXPECT_FALSE(run.t->stats.report_open);
  EXPECT_EQ(store().totals.call_count, 0);

  feed(L::connect("02/05/91", "CompuServe"));
  EXPECT_EQ(run.t->driver.month.month, 2);
  EXPECT_EQ(store().totals.call_count, 1);
  // February is the first month opened. Had a skipped line set January, this connect would have
  // ended that month and the viewer would have waited for a key.
  EXPECT_EQ(run.key_reads(), 0);
}

TEST_F(Feed, AbortTagsGoToTheAbortList) {
  feed(L::connect("01/05/91", "BOARD"));
  feed(L::aborted("01/05/91", "Dnl", "COM-AND error"));
  feed(L::aborted("01/05/91", "Upl", "DOS error"));
  feed(L::transfer("01/05/91", "Dnl"));
  EXPECT_EQ(store().totals.abort_count, 2);
  EXPECT_EQ(store().totals.transfer_count, 1);
  // The tag must be gone once its abort is recorded, or the plain transfer that follows would be
  // taken for another abort.
  EXPECT_FALSE(run.t->classifier.abort_tag_comand);
  EXPECT_FALSE(run.t->classifier.abort_tag_dos);
}

TEST_F(Feed, FullListsShowTheirMessagesAndReadingGoesOn) {
  const struct {
    const char* name;
    std::string line;
    int capacity;
    const char* message;
    bool every_time;
  } cases[] = {
      {"aborts", L::aborted("01/05/91", "Dnl"), kMaxAborts, " Too Many Aborts ", true},
      {"accessories", L::accessory("01/05/91"), kMaxAccessories, " Too Many Accessories ", true},
      {"transfers", L::transfer("01/05/91", "Dnl"), kMaxTransfers, " Too Many Transfers ", false},
  };
  feed(L::connect("01/05/91", "BOARD"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the lists but leaves the connection up, so the next lines count without a new
    // connect line.
    store_reset(run.t->stats);
    // Key reads and screens add up over the whole run, so each case compares against the numbers
    // from before its own lines.
    const int reads = run.key_reads();
    const int shown = run.screens_showing(c.message);
    for (int i = 0; i < c.capacity + 3; ++i) feed(c.line);
    // Three lines go past the capacity. Aborts and accessories stop for a key at each of them,
    // transfers at the first one.
    EXPECT_EQ(run.key_reads() - reads, c.every_time ? 3 : 1);
    EXPECT_EQ(run.screens_showing(c.message) - shown, c.every_time ? 3 : 1);
    EXPECT_FALSE(run.t->driver.stop_reading);
  }
  // A reference into the store, so it shows the current counts after later lines and after
  // store_reset.
  const MonthTotals& totals = store().totals;
  EXPECT_EQ(totals.transfer_count, kMaxTransfers);
  // An untagged transfer after the full abort list, and an abort after the
  // full transfer list, are still recorded.
  feed(L::aborted("01/05/91", "Dnl"));
  // The count is 1 because the reset before the transfers case had emptied the abort list.
  EXPECT_EQ(totals.abort_count, 1);
  store_reset(run.t->stats);
  for (int i = 0; i < kMaxAborts; ++i) feed(L::aborted("01/05/91", "Dnl"));
  feed(L::transfer("01/05/91", "Dnl"));
  EXPECT_EQ(totals.transfer_count, 1);
}

TEST_F(Feed, FullServiceListPassesConnectLinesSilently) {
  // Each line names a new service, so the last two find the list full. Their calls are not counted
  // either, and no message asks for a key.
  for (int i = 0; i < kMaxServices + 2; ++i) feed(L::connect("01/05/91", "SERVICE " + std::to_string(i)));
  EXPECT_EQ(store().totals.service_count, kMaxServices);
  EXPECT_EQ(store().totals.call_count, kMaxServices);
  EXPECT_EQ(run.key_reads(), 0);
  feed(L::disconnect("01/05/91"));
  // This has to be a name not yet in the list, which holds as long as kMaxServices is at most 600.
  // With no room for it, the line does not open a connection.
  feed(L::connect("01/05/91", "SERVICE 600"));
  EXPECT_EQ(conn().connected, 0);
}

TEST_F(Feed, StatusFieldShowsTheLastEvent) {
  const auto status = [this] { return TallexRun::text(run.video(), 2, 21, 44); };
  feed(L::loaded("01/05/91"));
  EXPECT_EQ(status(), L::pad("COM-AND loaded", 44));
  EXPECT_EQ(TallexRun::attr(run.video(), 2, 21), 3);
  feed(L::event("01/05/91", "something else"));
  // A line of no known kind blanks all 44 columns, so the text of the previous event does not
  // linger.
  EXPECT_EQ(status(), std::string(44, ' '));
  feed(L::event("01/05/91", "COM-AND exited"));
  EXPECT_EQ(status(), L::pad("COM-AND exited", 44));
}

// Tabs move the message to column 17: a line is classified as expanded,
// whether or not its kind reads the text.
TEST_F(Feed, TabsBeforeTheMessageAreExpandedFirst) {
  const auto status = [this] { return TallexRun::text(run.video(), 2, 21, 44); };
  // The date ends before column 8, the tab there leads to 16, and the one blank after it puts the
  // message at 17.
  feed("01/05/91\t CONNECT 2400\n");
  EXPECT_EQ(conn().current_rate_index, 3);
  feed("01/05/91\t COM-AND exited\n");
  EXPECT_EQ(status(), L::pad("COM-AND exited", 44));
  // COM-AND fills columns 17 to 23. The tab at 24 becomes 8 blanks, so "exited" starts at 32 and
  // the single blank of the keyword is missing.
  feed("01/05/91 10:00:  COM-AND\texited\n");  // no longer the keyword once expanded
  EXPECT_EQ(status(), std::string(44, ' '));
}

TEST_F(Feed, BuffersAreZeroAfterEveryLine) {
  // The longest line goes first, so that anything it left behind would still show after the
  // shorter ones.
  feed(std::string(131, 'q'));
  feed(L::connect("01/05/91", "BOARD"));
  feed("\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t");
  // The last line expands to blanks, which are not zeros, so the buffer has to be cleared after
  // use for this to hold.
  for (char c : run.t->classifier.line.text) ASSERT_EQ(c, '\0');
}

}  // namespace
