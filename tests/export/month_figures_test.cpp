/*
 * Checks how a month's statistics store becomes the figures and rows that the reports show.
 * FilledMonth builds one small month by hand; the tests pass its store and protocol table to
 * month_figures and compare totals, section rows, protocol slots and rate shares. The expected
 * numbers follow from the sums in that fixture, so changing a value there means recomputing them
 * in several tests. The last test checks shown_tenths, which the others use to compare floats as
 * they are printed.
 */
#include "export/month_figures.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "stats/stats.h"
#include "support/month_fixture.h"

namespace {

using namespace test_support;

// Three services (one never connected, one the time service), two numbers,
// an upload and two downloads over two protocols, an abort of each reason
// kind and an accessory run outside any service.
struct FilledMonth {
  StatisticsStore store;
  ProtocolTable protocols;

  FilledMonth() {
    MonthTotals& t = store.totals;
    // The record's sums must agree with the transfers below: 1000 bytes up, 20000 + 30000 down,
    // and 41.7 + 83.3 + 60.0 = 185.0 for the efficiency.
    ServiceRecord& cis = add_service(store, "Caf\x82 BBS           ", 3, 3725);
    cis.uploads = 1;
    cis.downloads = 2;
    cis.upload_bytes = 1000;
    cis.download_bytes = 50000;
    cis.eff_sum = 185.0f;
    cis.aborts = 2;
    add_service(store, "Listed, no CONNECT  ", 0, 0);
    add_service(store, "USNAVAL OBSERVATORY ", 1, 0);

    add_number(store, "555-1212", 0, 3, 1, 3725);
    // Service index -1 ties the number to no service, so its row has an empty service name.
    add_number(store, "1-202-653-0351", -1, 0, 0, 60);

    // A transfer goes into the list and also into its protocol's slot, because the protocol rows
    // are made from the slots. Slot 11 ends with 2 transfers, 21000 bytes, 110 seconds and an
    // efficiency sum of 125.0.
    auto transfer = [&](const char* file, std::int32_t direction, std::int64_t bytes, std::int64_t seconds,
                        std::int32_t protocol, float eff) {
      add_transfer(store, "03/02/91", "10:15", file, direction, bytes, seconds, 0, protocol, 2400, eff);
      ProtocolRecord& p = store.protocols[static_cast<std::size_t>(protocol)];
      ++p.transfers;
      p.bytes += bytes;
      p.seconds += seconds;
      p.eff_sum += eff;
    };
    transfer("UP.ARC       ", 1, 1000, 10, 11, 41.7f);
    transfer("A.ZIP        ", 0, 20000, 100, 11, 83.3f);
    transfer("B.ZIP        ", 0, 30000, 200, 2, 60.0f);
    t.upload_count = 1;
    t.download_count = 2;
    t.total_bytes = 51000;
    t.total_seconds = 310;
    // Whole-number division: 51000 / 310 gives 164, the CPS expected of the totals.
    t.overall_cps = 51000 / 310;
    t.eff_sum = 185.0f;
    t.eff_count = 3;

    auto abort = [&](std::int32_t kind, std::int32_t reason, std::int32_t protocol) {
      add_abort(store, "", "", "LOST.ZIP     ", 0, 0, protocol, kind, reason);
      ++store.protocols[static_cast<std::size_t>(protocol)].aborts;
    };
    // The same reason number under two kinds must give two texts. The second abort also puts slot
    // 0 in use, which gives the protocol rows their Unknown entry.
    abort(0, 5, 11);
    abort(1, 5, 0);

    add_accessory(store, "", "", -1, "Editor                  ", "NOTES.TXT    ");

    t.call_count = 4;
    // Rate slots count from 1 here while rate_rows counts from 0, so slot 3 is read back as row 2
    // and slot 12 as row 11.
    count_calls(store, 3, 3, 3);
    count_calls(store, 12, 1, 1);
  }
};

TEST(MonthFigures, TotalsAddTheListsUpAsTheReportShowsThem) {
  const FilledMonth m;
  const MonthFigures f = month_figures(m.store, m.protocols, 1991, 3);
  EXPECT_EQ(f.year, 1991);
  EXPECT_EQ(f.month, 3);
  // The never-connected service still counts here, though it gets no row.
  EXPECT_EQ(f.services, 3);
  EXPECT_EQ(f.numbers, 2);
  EXPECT_EQ(f.calls, 4);
  EXPECT_EQ(f.connections, 4);
  // Connection time is the services' sum; the 60 seconds of the second number are not added.
  EXPECT_EQ(f.connect_seconds, 3725);
  EXPECT_EQ(f.transfers, 3);
  EXPECT_EQ(f.uploads, 1);
  EXPECT_EQ(f.upload_bytes, 1000);
  EXPECT_EQ(f.upload_seconds, 10);
  EXPECT_EQ(f.downloads, 2);
  EXPECT_EQ(f.download_bytes, 50000);
  // The seconds of the two downloads, 100 + 200; with the upload's 10 they make the 310 below.
  EXPECT_EQ(f.download_seconds, 300);
  EXPECT_EQ(f.bytes, 51000);
  EXPECT_EQ(f.seconds, 310);
  EXPECT_EQ(f.cps, 164);
  EXPECT_EQ(f.aborts, 2);
  EXPECT_EQ(f.accessories, 1);
  // 185 / 3 + 0.5, as the totals row shows it.
  EXPECT_DOUBLE_EQ(shown_tenths(f.efficiency), 62.2);
}

TEST(MonthFigures, RowsFollowTheReportSections) {
  const FilledMonth m;
  const MonthFigures f = month_figures(m.store, m.protocols, 1991, 3);

  // The never-connected service has no row; the others keep their list numbers.
  ASSERT_EQ(f.service_rows.size(), 2u);
  const ServiceFigures& cafe = f.service_rows[0];
  EXPECT_EQ(cafe.number, 1);
  EXPECT_EQ(cafe.name, "Caf\xC3\xA9 BBS");  // CP437 0x82 in UTF-8, trailing blanks gone
  EXPECT_EQ(cafe.transfers, 3);
  EXPECT_DOUBLE_EQ(shown_tenths(cafe.efficiency), 62.2);
  EXPECT_FALSE(cafe.time_service);
  EXPECT_EQ(f.service_rows[1].number, 3);
  EXPECT_TRUE(f.service_rows[1].time_service);

  ASSERT_EQ(f.number_rows.size(), 2u);
  EXPECT_EQ(f.number_rows[0].service, "Caf\xC3\xA9 BBS");
  EXPECT_EQ(f.number_rows[1].service, "");
  EXPECT_EQ(f.number_rows[1].dial_number, "1-202-653-0351");
  EXPECT_EQ(f.number_rows[1].connect_seconds, 60);

  ASSERT_EQ(f.transfer_rows.size(), 3u);
  EXPECT_TRUE(f.transfer_rows[0].upload);
  EXPECT_EQ(f.transfer_rows[0].filename, "UP.ARC");
  EXPECT_EQ(f.transfer_rows[0].date, "03/02/91");
  // Index 0 in the store is service 1 in the row, which leaves 0 free to mean no service, as the
  // accessory row below shows.
  EXPECT_EQ(f.transfer_rows[0].service, 1);

  ASSERT_EQ(f.abort_rows.size(), 2u);
  EXPECT_EQ(f.abort_rows[0].reason, reason_text(0, 5));
  EXPECT_EQ(f.abort_rows[1].reason, reason_text(1, 5));
  EXPECT_NE(f.abort_rows[0].reason, f.abort_rows[1].reason);

  ASSERT_EQ(f.accessory_rows.size(), 1u);
  EXPECT_EQ(f.accessory_rows[0].service, 0);
  EXPECT_EQ(f.accessory_rows[0].name, "Editor");
}

TEST(MonthFigures, ProtocolRowsAreTheNamedSlotsAndAnUnknownInUse) {
  FilledMonth m;
  MonthFigures f = month_figures(m.store, m.protocols, 1991, 3);
  // Slots 1 to 11 carry the built-in names; slot 0 had an abort.
  ASSERT_EQ(f.protocol_rows.size(), 12u);
  EXPECT_EQ(f.protocol_rows[0].slot, 0);
  EXPECT_EQ(f.protocol_rows[0].name, "Unknown");
  // No seconds were recorded in this slot, so the CPS is 0 rather than a division by zero.
  EXPECT_EQ(f.protocol_rows[0].cps, 0);
  const ProtocolFigures& zmodem = f.protocol_rows[11];
  EXPECT_EQ(zmodem.slot, 11);
  EXPECT_EQ(zmodem.name, "ZMODEM");
  EXPECT_EQ(zmodem.transfers, 2);
  EXPECT_EQ(zmodem.aborts, 1);
  EXPECT_EQ(zmodem.cps, 21000 / 110);
  EXPECT_DOUBLE_EQ(shown_tenths(zmodem.efficiency), 63.0);  // 125 / 2 + 0.5
  // One transfer: its own efficiency, no half added.
  EXPECT_DOUBLE_EQ(shown_tenths(f.protocol_rows[2].efficiency), 60.0);

  // Clearing slot 0 takes its row away and naming slot 13 adds one, so the count stays 12: slots 1
  // to 11 and 13. Slot 13 needs no traffic to appear, and the unnamed slot 12 is left out.
  m.store.protocols[0] = ProtocolRecord{};
  std::snprintf(m.protocols.names[13], sizeof m.protocols.names[13], "HS Link");
  f = month_figures(m.store, m.protocols, 1991, 3);
  ASSERT_EQ(f.protocol_rows.size(), 12u);
  EXPECT_EQ(f.protocol_rows.front().slot, 1);
  EXPECT_EQ(f.protocol_rows.back().name, "HS Link");
}

TEST(MonthFigures, RateRowsAreTheTwelveRatesWithTheirShares) {
  const FilledMonth m;
  const MonthFigures f = month_figures(m.store, m.protocols, 1991, 3);
  ASSERT_EQ(f.rate_rows.size(), 12u);
  EXPECT_EQ(f.rate_rows.front().rate, 300);
  EXPECT_EQ(f.rate_rows.back().rate, 115200);
  EXPECT_EQ(f.rate_rows[2].calls, 3);
  EXPECT_DOUBLE_EQ(shown_tenths(f.rate_rows[2].calls_percent), 75.0);
  EXPECT_DOUBLE_EQ(shown_tenths(f.rate_rows[11].connections_percent), 25.0);

  // A month without calls must give shares of 0, not the result of 0 / 0.
  const MonthFigures empty = month_figures(StatisticsStore{}, m.protocols, 2001, 1);
  EXPECT_EQ(empty.rate_rows[2].calls_percent, 0.0f);
  EXPECT_TRUE(empty.service_rows.empty());
  EXPECT_EQ(empty.efficiency, 0.0f);
}

TEST(MonthFigures, TenthsRoundAsPrintfDoes) {
  // 2.25 is exact in binary and goes to even; the float of 2.35 lies below
  // 2.35, that of 2.45 above 2.45.
  EXPECT_DOUBLE_EQ(shown_tenths(2.25f), 2.2);
  EXPECT_DOUBLE_EQ(shown_tenths(2.35f), 2.3);
  EXPECT_DOUBLE_EQ(shown_tenths(2.45f), 2.5);
  EXPECT_DOUBLE_EQ(shown_tenths(0.04f), 0.0);
  // The float nearest 347.2 lies slightly above it; the result must be the double 347.2, not the
  // widened float.
  EXPECT_DOUBLE_EQ(shown_tenths(347.2f), 347.2);
}

}  // namespace
