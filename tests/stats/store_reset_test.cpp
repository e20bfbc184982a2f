// Emptying the store between months.
#include <gtest/gtest.h>

#include <string>

#include "stats/stats.h"
#include "support/stats_rig.h"

namespace {

using test_support::log_line;
using Rig = test_support::StatsRig;

// Checks what store_reset clears and what it leaves, in the store, on the screen and in the
// protocol table. This helper sends one connection, one transfer, one abort and one accessory
// through the log handlers, so that records, sums and screen cells hold something to clear. The
// connection goes first because transfers are booked to the current service and rate. The last
// test needs no month: it sets the table's flag by hand.
void fill_a_month(Rig& r) {
  on_connect(r.s, log_line({{0, "03/15/91 14:05:00CONNECT: "}, {26, "CompuServe"}, {48, "  2400"}, {56, "COM1 5"}}));
  const LogLine transfer =
      log_line({{0, "03/15/91 14:06:00Dnl FILE.ZIP"}, {34, "12000"}, {42, "(00:00:50)"}, {62, "ZMODEM"}});
  // The slot found for the line is handed on to the handler; for this name it is 11, the same slot
  // the abort below is given.
  on_transfer(r.s, transfer, identify_protocol(r.s, transfer), Direction::Download);
  on_abort(r.s, log_line({{0, "03/15/91 14:07:00Upl A"}, {34, "DOS error"}, {47, "5"}}), false, true,
           Direction::Upload, 11);
  on_accessory(r.s, log_line({{0, "03/15/91 14:08:00ACCESSORY"}, {28, "Editor"}}));
  r.s.store.transfers_full_reported = true;
}

TEST(StoreReset, EmptiesTheMonthButKeepsTheOpenConnection) {
  Rig r;
  fill_a_month(r);
  store_reset(r.s);
  const StatisticsStore& st = r.s.store;
  const MonthTotals& t = st.totals;
  for (std::int32_t count : {t.service_count, t.number_count, t.transfer_count, t.abort_count, t.accessory_count,
                             t.call_count, t.upload_count, t.download_count, t.eff_count}) {
    EXPECT_EQ(count, 0);
  }
  EXPECT_EQ(t.total_bytes, 0);
  EXPECT_EQ(t.total_seconds, 0);
  EXPECT_EQ(t.overall_cps, 0);
  EXPECT_EQ(t.eff_sum, 0.0f);
  for (int i = 0; i < kRateSlots; ++i) {
    EXPECT_EQ(st.rates.calls_by_rate[i], 0);
    EXPECT_EQ(st.rates.conns_by_rate[i], 0);
  }
  EXPECT_STREQ(st.services[0].name, "");
  EXPECT_EQ(st.services[0].connections, 0);
  EXPECT_EQ(st.services[0].aborts, 0);
  EXPECT_STREQ(st.numbers[0].number, "");
  // -1 stands for no service, since 0 is the index of a real record.
  EXPECT_EQ(st.numbers[0].first_service, -1);
  EXPECT_EQ(st.protocols[11].transfers, 0);
  EXPECT_EQ(st.protocols[11].aborts, 0);
  EXPECT_EQ(st.aborts[0].reason_kind, -1);
  EXPECT_EQ(st.aborts[0].service, -1);
  EXPECT_EQ(st.accessories[0].service, -1);
  EXPECT_FALSE(st.transfers_full_reported);

  EXPECT_EQ(st.conn.connected, 1);
  // With the rate at 0, a transfer handled next would get an efficiency of 0.
  EXPECT_EQ(st.conn.current_rate, 0);
  EXPECT_EQ(st.conn.current_rate_index, 3);
  EXPECT_EQ(st.conn.rate_counted, 1);
  EXPECT_STREQ(st.conn.service_name, "CompuServe          ");
  // The built-in and learned names stay without ftp.cfg.
  EXPECT_STREQ(r.s.protocols.names[11], "ZMODEM");
}

TEST(StoreReset, BlanksEveryCounterCellIncludingTheCalls) {
  Rig r;
  fill_a_month(r);
  store_reset(r.s);
  for (int row = 2; row <= 21; ++row) {
    EXPECT_EQ(r.text(row, 20, 3), "   ") << row;
    EXPECT_EQ(r.attr(row, 20), 3) << row;
  }
  EXPECT_EQ(r.text(2, 34, 3), "   ");
  EXPECT_EQ(r.attr(2, 34), 3);
  for (int row : {int{ProtocolRows[11]}, 21}) {
    EXPECT_EQ(r.text(row, 25, 3), "   ") << row;
    // The 34 columns from 37 span bytes, seconds, cps and efficiency. The whole span is blank here
    // because the month's figures are too short to reach the leading columns that a reset leaves
    // alone.
    EXPECT_EQ(r.text(row, 37, 34), std::string(34, ' ')) << row;
  }
}

TEST(StoreReset, BlanksExactlyTheCounterColumns) {
  Rig r;
  const std::string filler(79, 'X');
  // Rows 0, 1 and 22 are filled too, so that a reset reaching beyond rows 2-21 would show.
  for (int row = 0; row <= 22; ++row) r.s.show(filler.c_str(), 0x1F, static_cast<std::int16_t>(row), 0);
  store_reset(r.s);
  // Where each row is blanked; the wide figures keep their leading columns
  // (37-39, 50-52, 59-60), which only a long value reaches.
  const auto blanked = [](int row, int col) {
    // The end is exclusive: in(40, 9) covers columns 40-48, room for a byte total up to 9,999,999
    // with its commas.
    const auto in = [col](int from, int width) { return col >= from && col < from + width; };
    if (row < 2 || row > 21) return false;
    if (in(20, 3) || (row == 2 && in(34, 3))) return true;
    return row >= 7 && (in(25, 3) || in(40, 9) || in(53, 6) || in(61, 4) || in(66, 5));
  };
  for (int row = 0; row <= 22; ++row) {
    std::string want;
    for (int col = 0; col < 79; ++col) want += blanked(row, col) ? ' ' : 'X';
    EXPECT_EQ(r.text(row, 0, 79), want) << "row " << row;
    for (int col = 0; col < 79; ++col) {
      // ASSERT ends the test at the first wrong cell; EXPECT could report up to 1,817 of them.
      ASSERT_EQ(r.attr(row, col), blanked(row, col) ? 3 : 0x1F) << row << "," << col;
    }
  }
}

TEST(StoreReset, EmptiesSlotsFromTheFileAndBlanksTheirNames) {
  Rig r;
  // The flag alone makes the reset drop the names; no file is loaded, and the table still holds
  // its built-in list.
  r.s.protocols.protocols_from_file = true;
  r.s.show("ZMODEM", 6, ProtocolRows[11], 2);
  store_reset(r.s);
  EXPECT_STREQ(r.s.protocols.names[0], "Unknown");
  for (int slot = 1; slot < kProtocolSlots; ++slot) {
    EXPECT_STREQ(r.s.protocols.names[slot], "") << slot;
    EXPECT_EQ(r.text(ProtocolRows[slot], 2, 13), std::string(13, ' ')) << slot;
    EXPECT_EQ(r.attr(ProtocolRows[slot], 2), 7) << slot;
  }
  // The month's first protocol then takes slot 1, coloured after slot 0.
  const LogLine line = log_line({{0, "03/15/91 14:06:00Dnl FILE.ZIP"}, {62, "ZMODEM"}});
  EXPECT_EQ(identify_protocol(r.s, line), 1);
  // A new name takes the colour after that of the slot before it. Slot 0 has 8, past the cycle's
  // last colour 7, so the cycle starts again at 2.
  EXPECT_EQ(r.s.protocols.colours[1], 2);
}

}  // namespace
