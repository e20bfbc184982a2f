// Aborted transfers and accessory runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "stats/stats.h"
#include "support/stats_rig.h"

namespace {

using test_support::log_line;
using Rig = test_support::StatsRig;

// Log lines with their text set at fixed columns go straight into the handlers for aborts,
// accessory runs and transfers, and the tests check the records in the store, the running counts
// and the counter cells on the screen. An abort or accessory record takes its service from
// st.conn.current_service, which the first two tests set by hand because no connection is opened.
// The last test drives each list to its limit and then counts the boxes that tell of a full list.
TEST(OnAbort, ReadsTheReasonAfterItsTagAndCountsProtocolAndService) {
  // The error number stands further right behind the longer tag: column 47 after "DOS error",
  // column 51 after "COM-AND error". Its text depends on kind and number together, so 5 under kind
  // 1 reads "Access Denied" and 27 under kind 0 "Carrier Has Been Dropped". A line without a
  // number gives reason 0, "Unknown".
  const struct {
    LogLine line;
    bool comand, dos;
    Direction dir;
    int kind, reason, direction;
    const char* text;
  } cases[] = {
      {log_line({{0, "03/15/91 14:05:59Upl BIG.ZIP"}, {34, "DOS error"}, {47, "5"}, {62, "ZMODEM"}}), false, true,
       Direction::Upload, 1, 5, 1, "Access Denied"},
      {log_line({{0, "03/15/91 14:05:59Dnl BIG.ZIP"}, {34, "COM-AND error"}, {51, "27"}, {62, "ZMODEM"}}), true,
       false, Direction::Download, 0, 27, 0, "Carrier Has Been Dropped"},
      {log_line({{0, "03/15/91 14:05:59Dnl BIG.ZIP"}, {34, "COM-AND error"}, {62, "ZMODEM"}}), true, false,
       Direction::Download, 0, 0, 0, "Unknown"},
  };
  for (const auto& c : cases) {
    Rig r;
    StatisticsStore& st = r.s.store;
    st.conn.current_service = 1;
    // The caller passes the protocol as an index, 11 here, and the same index picks the counters
    // and the screen row checked below.
    on_abort(r.s, c.line, c.comand, c.dos, c.dir, 11);
    const AbortRecord& a = st.aborts[0];
    EXPECT_STREQ(a.date, "03/15/91");
    EXPECT_STREQ(a.time, "14:05");
    // Columns 21 to 33 are stored with their blanks, 7 characters of name and 6 of padding.
    EXPECT_STREQ(a.filename, "BIG.ZIP      ");
    EXPECT_EQ(a.service, 1);
    EXPECT_EQ(a.protocol, 11);
    EXPECT_EQ(a.direction, c.direction);
    EXPECT_EQ(a.reason_kind, c.kind);
    EXPECT_EQ(a.reason, c.reason);
    EXPECT_STREQ(reason_text(a.reason_kind, a.reason), c.text);

    EXPECT_EQ(st.totals.abort_count, 1);
    EXPECT_EQ(st.protocols[11].aborts, 1);
    EXPECT_EQ(st.services[1].aborts, 1);
    // An aborted transfer must not count as a finished one, neither in the totals nor for its
    // protocol, and it adds no bytes.
    EXPECT_EQ(st.totals.transfer_count, 0);
    EXPECT_EQ(st.protocols[11].transfers, 0);
    EXPECT_EQ(st.totals.total_bytes, 0);
    EXPECT_EQ(r.text(21, 25, 3), "  1");
    EXPECT_EQ(r.attr(21, 25), 7);
    EXPECT_EQ(r.text(ProtocolRows[11], 25, 3), "  1");
    EXPECT_EQ(r.attr(ProtocolRows[11], 25), 6);
  }
}

TEST(OnAccessory, StoresTheCurrentServiceAndTheNameColumns) {
  Rig r;
  StatisticsStore& st = r.s.store;
  st.conn.current_service = 2;  // the third service
  on_accessory(r.s, log_line({{0, "03/15/91 14:05:59ACCESSORY"}, {28, "Editor"}, {53, "NOTES.TXT"}}));
  const AccessoryRecord& a = st.accessories[0];
  EXPECT_STREQ(a.date, "03/15/91");
  EXPECT_STREQ(a.time, "14:05");
  EXPECT_EQ(a.service, 2);
  EXPECT_STREQ(a.name, "Editor                  ");
  EXPECT_STREQ(a.filename, "NOTES.TXT");
  EXPECT_EQ(st.totals.accessory_count, 1);
  EXPECT_EQ(r.text(4, 20, 3), "  1");
  EXPECT_EQ(r.attr(4, 20), 4);

  // This line ends at column 40: the name stops at column 39, no file name.
  on_accessory(r.s, log_line({{0, "03/15/91 14:05:59ACCESSORY"}, {28, "Phone Bookx"}}));
  EXPECT_STREQ(st.accessories[1].name, "Phone Bookx");
  EXPECT_STREQ(st.accessories[1].filename, "");
  EXPECT_EQ(r.text(4, 20, 3), "  2");
}

}  // namespace

namespace {

// Each list-keeping handler says whether it recorded its line; at the list's
// limit it records nothing (not even a count on the screen), and telling of
// a full transfer list happens once a month.
TEST(ListFull, HandlersSayWhetherTheyRecordedAndTheTransferBoxComesOnce) {
  const LogLine transfer = log_line({{0, "03/15/91 14:05:59Dnl A.ZIP"}, {34, "1000"}, {62, "ZMODEM"}});
  const LogLine aborted = log_line({{0, "03/15/91 14:05:59Dnl A.ZIP"}, {34, "DOS error"}, {47, "5"}});
  const LogLine accessory = log_line({{0, "03/15/91 14:05:59ACCESSORY: Editor"}});
  const struct {
    const char* name;
    std::int32_t MonthTotals::*count;
    int limit;
    std::function<Recorded(Rig&)> handle;
  } cases[] = {
      {"transfers", &MonthTotals::transfer_count, kMaxTransfers,
       [&](Rig& r) { return on_transfer(r.s, transfer, 1, Direction::Download); }},
      {"aborts", &MonthTotals::abort_count, kMaxAborts,
       [&](Rig& r) { return on_abort(r.s, aborted, false, true, Direction::Download, 1); }},
      {"accessories", &MonthTotals::accessory_count, kMaxAccessories,
       [&](Rig& r) { return on_accessory(r.s, accessory); }},
  };
  for (const auto& c : cases) {
    Rig r;
    // Starting one short of the limit, the first call takes the last place and the second finds
    // the list full, without the list having to be filled first.
    r.s.store.totals.*c.count = c.limit - 1;
    EXPECT_EQ(c.handle(r), Recorded::Yes) << c.name;
    EXPECT_EQ(r.s.store.totals.*c.count, c.limit) << c.name;
    // Copied after the accepted call, so that bytes added by that one are no difference; the
    // refused call must leave the sum alone.
    const MonthTotals before = r.s.store.totals;
    const std::string screen(reinterpret_cast<const char*>(r.w.con.video.memory.data()), console::kVideoBytes);
    EXPECT_EQ(c.handle(r), Recorded::ListFull) << c.name;
    EXPECT_EQ(r.s.store.totals.*c.count, c.limit) << c.name;
    EXPECT_EQ(r.s.store.totals.total_bytes, before.total_bytes) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.w.con.video.memory.data()), console::kVideoBytes), screen)
        << c.name;
  }
  Rig r;
  show_list_full(r.s, FullList::Transfers);
  show_list_full(r.s, FullList::Transfers);
  show_list_full(r.s, FullList::Aborts);
  // Each box waits for one key, so key reads count boxes: one for the first full transfer list,
  // none for its repeat, one for the aborts. After store_reset the transfer box comes again, which
  // makes three.
  EXPECT_EQ(r.be.key_reads(), 2);
  store_reset(r.s);
  show_list_full(r.s, FullList::Transfers);
  EXPECT_EQ(r.be.key_reads(), 3);
}

}  // namespace
