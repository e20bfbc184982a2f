// Protocol slots of transfer lines and the record of a successful transfer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "stats/stats.h"
#include "support/stats_rig.h"

namespace {

using test_support::log_line;
using Rig = test_support::StatsRig;

LogLine transfer_line(const char* kind, const char* bytes, const char* duration, const char* protocol,
                      const char* errors = "", const char* file = "FILE.ZIP") {
  return log_line({{0, "03/15/91 14:05:59"},
                   {17, kind},
                   {21, file},
                   {34, bytes},
                   {42, duration},
                   {62, protocol},
                   {75, errors}});
}

void connect_at(Rig& r, std::int64_t rate) {
  r.s.store.conn.connected = 1;
  r.s.store.conn.current_rate = rate;
}

TEST(IdentifyProtocol, MatchesAStoredNameThatBeginsTheLinesName) {
  Rig r;
  const std::pair<const char*, int> cases[] = {
      {"ZMODEM", 11},       {"ZMODEM-90", 11},   {"KERMIT", 7}, {"KERMIT/SLIDE", 7},
      {"Super KERMIT", 8},  {"XMODEM  chk", 3},  {"XMODEM", 12},
  };
  for (const auto& [name, slot] : cases) {
    EXPECT_EQ(identify_protocol(r.s, transfer_line("Dnl ", "100", "(00:00:01)", name)), slot) << name;
  }
  // "XMODEM" was new: it took the first empty slot, since the stored
  // "XMODEM  crc" is longer than it and does not begin it.
  EXPECT_STREQ(r.s.protocols.names[12], "XMODEM");
}

TEST(IdentifyProtocol, RegistersNewNamesWithTheNextColourAndDrawsThem) {
  Rig r;
  const struct {
    const char* name;
    int slot;
    int colour;
  } cases[] = {{"JMODEM", 12, 7}, {"HSLINK", 13, 2}, {"PUMA", 14, 3}, {"MPT", 15, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(identify_protocol(r.s, transfer_line("Upl ", "100", "(00:00:01)", c.name)), c.slot);
    EXPECT_STREQ(r.s.protocols.names[c.slot], c.name);
    EXPECT_EQ(r.s.protocols.colours[c.slot], c.colour);
    const int row = ProtocolRows[c.slot];
    EXPECT_EQ(r.text(row, 2, static_cast<int>(std::strlen(c.name))), c.name);
    EXPECT_EQ(r.attr(row, 2), c.colour);
  }
  // Every slot is taken now: an unknown name is counted as "Unknown".
  EXPECT_EQ(identify_protocol(r.s, transfer_line("Upl ", "100", "(00:00:01)", "SEALINK")), 0);
}

TEST(IdentifyProtocol, CycleWrapsAfterSevenAndMonochromeDrawsInSeven) {
  Rig r(true);
  r.s.protocols.colours[11] = 7;
  EXPECT_EQ(identify_protocol(r.s, transfer_line("Upl ", "100", "(00:00:01)", "JMODEM")), 12);
  EXPECT_EQ(r.s.protocols.colours[12], 2);
  EXPECT_EQ(r.attr(ProtocolRows[12], 2), 7);
}

TEST(IdentifyProtocol, FilterPassesOnlyNamesThatBeginIt) {
  Rig r;
  r.s.opts.protocol_filter_set = 1;
  std::strcpy(r.s.opts.protocol_filter, "ZMODEM");
  EXPECT_EQ(identify_protocol(r.s, transfer_line("Dnl ", "100", "(00:00:01)", "ZMODEM       ")), 11);
  EXPECT_EQ(identify_protocol(r.s, transfer_line("Dnl ", "100", "(00:00:01)", "JMODEM")), 0);
  // The filter must begin with the line's name, not the other way round:
  // a longer name is turned away although the stored ZMODEM would take it.
  EXPECT_EQ(identify_protocol(r.s, transfer_line("Dnl ", "100", "(00:00:01)", "ZMODEM-90")), 0);
  EXPECT_STREQ(r.s.protocols.names[12], "");
  // A shorter one passes, and as no stored name begins it, it is registered.
  EXPECT_EQ(identify_protocol(r.s, transfer_line("Dnl ", "100", "(00:00:01)", "ZMOD")), 12);
  EXPECT_STREQ(r.s.protocols.names[12], "ZMOD");
}

TEST(IdentifyProtocol, BlankProtocolColumnsLandInTheFirstEmptySlotWithoutFillingIt) {
  Rig r;
  EXPECT_EQ(identify_protocol(r.s, transfer_line("Dnl ", "100", "(00:00:01)", "             ")), 12);
  EXPECT_EQ(identify_protocol(r.s, log_line("03/15/91 14:05:59Dnl FILE.ZIP")), 12);
  EXPECT_STREQ(r.s.protocols.names[12], "");
  EXPECT_EQ(identify_protocol(r.s, transfer_line("Dnl ", "100", "(00:00:01)", "JMODEM")), 12);
}

TEST(OnTransfer, ComputesCpsAndEfficiencyAndShowsTheProtocolAndTotalRows) {
  Rig r;
  connect_at(r, 2400);
  on_transfer(r.s, transfer_line("Dnl ", "   12000", "(00:00:50)", "ZMODEM"), 11, Direction::Download);
  const TransferRecord& first = r.s.store.transfers[0];
  EXPECT_EQ(first.cps, 240);
  EXPECT_EQ(first.seconds, 50);
  EXPECT_FLOAT_EQ(first.reff, 100.0f);
  EXPECT_FLOAT_EQ(first.ceff, 100.0f);
  const int row = ProtocolRows[11];
  // One transfer: the protocol shows its efficiency, the total row adds 0.5.
  EXPECT_EQ(r.text(row, 20, 3), "  1");
  EXPECT_EQ(r.text(row, 37, 34), "      12,000        50   240 100.0");
  EXPECT_EQ(r.text(21, 37, 34), "      12,000        50   240 100.5");
  EXPECT_EQ(r.attr(row, 37), 6);
  EXPECT_EQ(r.attr(21, 66), 7);

  on_transfer(r.s, transfer_line("Dnl ", "   12000", "(00:01:00)", "ZMODEM"), 11, Direction::Download);
  const TransferRecord& second = r.s.store.transfers[1];
  EXPECT_EQ(second.cps, 200);
  EXPECT_EQ(second.seconds, 60);
  EXPECT_FLOAT_EQ(second.ceff, static_cast<float>(200.0 / 240.0 * 100.0));
  // Two transfers: the mean of 100.0 and 83.3, plus 0.5.
  EXPECT_EQ(r.text(row, 20, 3), "  2");
  EXPECT_EQ(r.text(row, 37, 34), "      24,000       110   218  92.2");
  EXPECT_EQ(r.text(21, 20, 3), "  2");
  EXPECT_EQ(r.text(21, 37, 34), "      24,000       110   218  92.2");
  EXPECT_EQ(r.text(5, 20, 3), "  2");
  EXPECT_EQ(r.attr(5, 20), 6);
  EXPECT_EQ(r.text(1, 20, 14), "Dnl           ");
}

// 127.75 four times and 128.25 sum to 639.25, whose mean plus 0.5 is 128.35:
// as a double just below it, so the screen shows 128.3 in the protocol's row
// and the total row. Held as a float it would be just above, and show 128.4.
TEST(OnTransfer, ShownAveragesAreNotRoundedToAFloatFirst) {
  Rig r;
  connect_at(r, 12000);
  for (const char* bytes : {"1533", "1533", "1533", "1533", "1539"})
    on_transfer(r.s, transfer_line("Dnl ", bytes, "(00:00:01)", "ZMODEM"), 11, Direction::Download);
  EXPECT_FLOAT_EQ(r.s.store.totals.eff_sum, 639.25f);
  EXPECT_EQ(r.text(ProtocolRows[11], 66, 5), "128.3");
  EXPECT_EQ(r.text(21, 66, 5), "128.3");
}

TEST(OnTransfer, ZeroDurationCountsAsOneSecondAndARateBelowTenGivesZero) {
  const struct {
    std::int64_t rate;
    const char* duration;
    std::int64_t seconds, cps;
    float efficiency;
    const char* shown;
  } cases[] = {
      {2400, "(00:00:00)", 1, 1000, 1000.0f / 240.0f * 100.0f, "416.7"},
      {2400, "", 1, 1000, 1000.0f / 240.0f * 100.0f, "416.7"},
      {0, "(00:00:10)", 10, 100, 0.0f, "  0.0"},
      {9, "(00:00:10)", 10, 100, 0.0f, "  0.0"},
  };
  for (const auto& c : cases) {
    Rig r;
    connect_at(r, c.rate);
    on_transfer(r.s, transfer_line("Upl ", "1000", c.duration, "ZMODEM"), 11, Direction::Upload);
    const StatisticsStore& st = r.s.store;
    EXPECT_EQ(st.transfers[0].seconds, c.seconds);
    EXPECT_EQ(st.transfers[0].cps, c.cps);
    EXPECT_FLOAT_EQ(st.transfers[0].ceff, c.efficiency);
    EXPECT_FLOAT_EQ(st.services[0].eff_sum, c.efficiency);
    EXPECT_FLOAT_EQ(st.totals.eff_sum, c.efficiency);
    EXPECT_EQ(r.text(ProtocolRows[11], 66, 5), c.shown);
  }
}

TEST(OnTransfer, FillsTheRecordAndTheServiceAndMonthSums) {
  Rig r;
  connect_at(r, 9600);
  StatisticsStore& st = r.s.store;
  st.conn.current_service = 2;
  on_transfer(r.s, transfer_line("Upl ", "  5000", "(00:00:10)", "KERMIT", "  3", "A.TXT"), 7, Direction::Upload);
  on_transfer(r.s, transfer_line("Dnl ", "  7000", "(00:00:07)", "KERMIT"), 7, Direction::Download);

  const TransferRecord& t = st.transfers[0];
  EXPECT_STREQ(t.filename, "A.TXT        ");
  EXPECT_STREQ(t.date, "03/15/91");
  EXPECT_STREQ(t.time, "14:05");
  EXPECT_EQ(t.protocol, 7);
  EXPECT_EQ(t.service, 2);
  EXPECT_EQ(t.rate, 9600);
  EXPECT_EQ(t.direction, 1);
  EXPECT_EQ(t.bytes, 5000);
  EXPECT_EQ(t.errors, 3);
  EXPECT_EQ(st.transfers[1].direction, 0);
  EXPECT_EQ(st.transfers[1].errors, 0);

  const ServiceRecord& service = st.services[2];
  EXPECT_EQ(service.uploads, 1);
  EXPECT_EQ(service.downloads, 1);
  EXPECT_EQ(service.upload_bytes, 5000);
  EXPECT_EQ(service.download_bytes, 7000);
  EXPECT_FLOAT_EQ(service.eff_sum, t.ceff + st.transfers[1].ceff);

  const MonthTotals& m = st.totals;
  EXPECT_EQ(m.transfer_count, 2);
  EXPECT_EQ(m.upload_count, 1);
  EXPECT_EQ(m.download_count, 1);
  EXPECT_EQ(m.total_bytes, 12000);
  EXPECT_EQ(m.total_seconds, 17);
  EXPECT_EQ(m.overall_cps, 705);
  EXPECT_EQ(m.eff_count, 2);
  EXPECT_EQ(st.protocols[7].transfers, 2);
  EXPECT_EQ(st.protocols[7].bytes, 12000);
  EXPECT_EQ(st.protocols[7].seconds, 17);
  EXPECT_EQ(r.text(6, 20, 3), "  1");
  EXPECT_EQ(r.attr(6, 20), 7);
}

TEST(OnTransfer, SlotZeroIsCountedButHasNoRowOfItsOwn) {
  Rig r;
  connect_at(r, 2400);
  on_transfer(r.s, transfer_line("Dnl ", "2400", "(00:00:10)", "Unknown"), 0, Direction::Download);
  EXPECT_EQ(r.s.store.protocols[0].transfers, 1);
  // Row 21 holds the totals, all in attribute 7; slot 0's colour 8 is never used.
  for (int col = 20; col < 71; ++col) ASSERT_NE(r.attr(21, col), 8) << col;
}

}  // namespace
