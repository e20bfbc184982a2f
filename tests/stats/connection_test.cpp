// Opening and closing connections: services, numbers, rates, durations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "stats/stats.h"
#include "support/stats_rig.h"

namespace {

using test_support::log_line;
using Rig = test_support::StatsRig;

// The name starts at column 26, the rate at 48 and the port with the number at 56. Rates are
// passed right-aligned in six characters, hence the leading blanks in the callers.
LogLine connect_line(const char* service, const char* rate, const char* tail = "COM1 555-1212") {
  return log_line({{0, "03/15/91 14:05:00CONNECT: "}, {26, service}, {48, rate}, {56, tail}});
}

LogLine disconnect_line(const char* duration) {
  return log_line({{0, "03/15/91 15:00:00DISCONNECT "}, {28, duration}});
}

// The duration sits at column 34 here, against 28 for an ordinary disconnect, because the event's
// text is longer. Its ten characters end at column 43, and further text starts at 45.
LogLine carrier_line(const char* duration, const char* after = "") {
  return log_line({{0, "03/15/91 15:00:00CARRIER dropped "}, {34, duration}, {45, after}});
}

TEST(OnConnect, RecordsServiceNumberAndRateAndShowsTheCounts) {
  Rig r;
  on_connect(r.s, connect_line("CompuServe", "  2400"));
  const StatisticsStore& st = r.s.store;
  EXPECT_EQ(st.conn.connected, 1);
  EXPECT_EQ(st.totals.call_count, 1);
  EXPECT_EQ(st.totals.service_count, 1);
  // Names are kept at the full twenty columns of the log field, so the ten letters are followed by
  // ten blanks. The dial number below, in contrast, is stored without padding.
  EXPECT_STREQ(st.services[0].name, "CompuServe          ");
  EXPECT_STREQ(st.conn.service_name, "CompuServe          ");
  EXPECT_EQ(st.services[0].connections, 1);
  EXPECT_EQ(st.totals.number_count, 1);
  EXPECT_STREQ(st.numbers[0].number, "555-1212");
  EXPECT_EQ(st.numbers[0].dial_count, 1);
  // An index into the services, not a count: 0 is the service that this connect has just added.
  EXPECT_EQ(st.numbers[0].first_service, 0);
  EXPECT_EQ(st.conn.current_rate, 2400);
  EXPECT_EQ(st.conn.current_rate_index, 3);
  EXPECT_EQ(st.conn.rate_counted, 1);
  EXPECT_EQ(st.rates.calls_by_rate[3], 1);
  EXPECT_EQ(st.rates.conns_by_rate[3], 1);

  struct Cell {
    int row, col;
    const char* text;
    int attr;
  };
  // Row 2 holds the number of services at column 20 and the number of calls at column 34; row 3
  // holds the number of dial numbers. The label is padded to 14 characters, the same length as the
  // one shown on a disconnect, so either can overwrite the other completely.
  for (const Cell& c : {Cell{1, 20, "CONNECT:      ", 3}, Cell{2, 20, "  1", 5}, Cell{2, 34, "  1", 14},
                        Cell{3, 20, "  1", 2}}) {
    EXPECT_EQ(r.text(c.row, c.col, static_cast<int>(std::string(c.text).size())), c.text) << c.row << "," << c.col;
    EXPECT_EQ(r.attr(c.row, c.col), c.attr) << c.row << "," << c.col;
  }
}

TEST(OnConnect, CountCellsUseAttributeSevenOnMonochrome) {
  // The argument selects the monochrome screen, where the four different colour attributes of the
  // previous test all give way to 7.
  Rig r(true);
  on_connect(r.s, connect_line("CompuServe", "  2400"));
  EXPECT_EQ(r.attr(1, 20), 7);
  EXPECT_EQ(r.attr(2, 20), 7);
  EXPECT_EQ(r.attr(2, 34), 7);
  EXPECT_EQ(r.attr(3, 20), 7);
}

TEST(OnConnect, TakesTheDialNumberAfterTheLastCom) {
  const std::string long_number(40, '9');
  // The number starts five characters after the last COM, past the port digit and a blank. The
  // first case needs the last one, since its service name holds COM twice. Brackets turn into
  // blanks, and blanks at the end are dropped down to a single remaining character, which is why
  // the line with blanks alone still yields one.
  const struct {
    LogLine line;
    const char* want;
  } cases[] = {
      {connect_line("COMPUSERVE COM", "  2400", "COM1 555-1212"), "555-1212"},
      {connect_line("CompuServe", "  2400", "COM1 555-1212    "), "555-1212"},
      {connect_line("CompuServe", "  2400", "COM1 (555) 121-2"), " 555  121-2"},
      {connect_line("CompuServe", "  2400", "COM1"), ""},
      {connect_line("CompuServe", "  2400", "COM1 555-C1CO"), "555-C1CO"},  // a C without OM is passed
      {connect_line("CompuServe", "  2400", "COM1 555 COM"), ""},             // the last COM ends the line
      {connect_line("CompuServe", "  2400", "COM1 "), ""},
      {connect_line("CompuServe", "  2400", "COM1    "), " "},
      {connect_line("CompuServe", "  2400", "modem 1"), "Bad Number"},
      {log_line("COM1 555"), "Bad Number"},  // column 0 is not searched
      {connect_line("CompuServe", "  2400", ("COM1 " + long_number).c_str()), "99999999999999999999999999999"},
      // The cut to 29 comes first, so a blank that the cut leaves at the end goes too.
      {connect_line("CompuServe", "  2400", ("COM1 " + std::string(28, '8') + "  X").c_str()),
       "8888888888888888888888888888"},
  };
  for (const auto& c : cases) {
    Rig r;
    on_connect(r.s, c.line);
    EXPECT_STREQ(r.s.store.conn.dial_number, c.want) << c.line.text;
    // The text is also filed as a number record in its own right, and that includes the empty
    // string and "Bad Number".
    EXPECT_STREQ(r.s.store.numbers[0].number, c.want) << c.line.text;
  }
}

TEST(OnConnect, ReadsTheRateTextOrNumber) {
  const struct {
    const char* field;
    std::int64_t rate;
    int index;
  } cases[] = {
      {"  14.4", 14400, 8}, {"  19.2", 19200, 9},  {"  38.4", 38400, 10}, {"  57.6", 57600, 11},
      {"  115K", 115200, 12}, {"  2400", 2400, 3}, {"   300", 300, 1},    {"     0", 0, 0},
  };
  for (const auto& c : cases) {
    Rig r;
    on_connect(r.s, connect_line("CompuServe", c.field));
    EXPECT_EQ(r.s.store.conn.current_rate, c.rate) << c.field;
    EXPECT_EQ(r.s.store.conn.current_rate_index, c.index) << c.field;
    EXPECT_EQ(r.s.store.rates.calls_by_rate[c.index], 1) << c.field;
    EXPECT_EQ(r.s.store.rates.conns_by_rate[c.index], 1) << c.field;
  }
}

TEST(OnConnect, UnreadableRateKeepsThePreviousAndUnknownRateCountsNoHistogram) {
  Rig r;
  StatisticsStore& st = r.s.store;
  on_connect(r.s, connect_line("CompuServe", "  9600"));
  // Nothing can be read from this field, so the 9600 of the connect before it stays in force and
  // is counted a second time, under index 6.
  on_connect(r.s, connect_line("CompuServe", "  ????"));
  EXPECT_EQ(st.conn.current_rate, 9600);
  EXPECT_EQ(st.rates.calls_by_rate[6], 2);

  // Cleared by hand, because the earlier connects have set it. Still finding 0 afterwards shows
  // that the unknown rate did not mark itself as counted.
  st.conn.rate_counted = 0;
  on_connect(r.s, connect_line("CompuServe", "  1234"));
  EXPECT_EQ(st.conn.current_rate, 1234);
  // 1234 has no place among the known rates, so the index keeps its old value although the rate
  // itself changes. The call is nevertheless counted for the service and in the total.
  EXPECT_EQ(st.conn.current_rate_index, 6);
  EXPECT_EQ(st.conn.rate_counted, 0);
  EXPECT_EQ(st.rates.calls_by_rate[6], 2);
  EXPECT_EQ(st.totals.call_count, 3);
  EXPECT_EQ(st.services[0].connections, 3);
  EXPECT_EQ(r.text(2, 34, 3), "  3");
}

TEST(OnConnect, MatchesServicesOverTwentyColumnsAndKeepsTheFirstServiceOfANumber) {
  Rig r;
  StatisticsStore& st = r.s.store;
  // These differ only from column 46 on, which is past the name.
  on_connect(r.s, log_line({{0, "03/15/91 14:05:00CONNECT: "}, {26, "ABCDEFGHIJKLMNOPQRSTUV"}, {56, "COM1 1"}}));
  on_connect(r.s, log_line({{0, "03/15/91 14:05:00CONNECT: "}, {26, "ABCDEFGHIJKLMNOPQRSTXY"}, {56, "COM1 1"}}));
  EXPECT_EQ(st.totals.service_count, 1);
  EXPECT_EQ(st.services[0].connections, 2);

  // Number 1 is dialled for a second service here. Its count rises to 3, but it stays with service
  // 0, the one that brought it in. The next connect, with a new number, is credited to service 1.
  on_connect(r.s, connect_line("GEnie", "  2400", "COM1 1"));
  on_connect(r.s, connect_line("GEnie", "  2400", "COM2 2"));
  EXPECT_EQ(st.totals.service_count, 2);
  EXPECT_EQ(st.conn.current_service, 1);
  EXPECT_EQ(st.totals.number_count, 2);
  EXPECT_EQ(st.numbers[0].dial_count, 3);
  EXPECT_EQ(st.numbers[0].first_service, 0);
  EXPECT_EQ(st.numbers[1].first_service, 1);
  EXPECT_EQ(r.text(2, 20, 3), "  2");
  EXPECT_EQ(r.text(3, 20, 3), "  2");
}

TEST(OnConnect, FullNumberListWarnsEachTimeAndRecordsNoNumber) {
  Rig r;
  StatisticsStore& st = r.s.store;
  // Setting the count to its limit makes the list full without 500 connects, and leaves the
  // records at zero, which the check after the disconnect relies on.
  st.totals.number_count = kMaxNumbers;
  on_connect(r.s, connect_line("CompuServe", "  2400"));
  EXPECT_EQ(r.be.key_reads(), 1);  // the message box waited for a key
  EXPECT_EQ(st.conn.current_number, -1);
  EXPECT_EQ(st.totals.number_count, kMaxNumbers);
  EXPECT_EQ(r.text(3, 20, 3), "500");
  EXPECT_EQ(st.totals.service_count, 1);
  EXPECT_EQ(st.rates.calls_by_rate[3], 1);

  // With the current number at -1 there is no number record to charge, so the 60 seconds go to the
  // service alone. The loop looks through all the records to catch a write to the wrong one, and
  // stops at the first it finds.
  on_disconnect(r.s, carrier_line("(00:01:00)"), EventKind::CarrierDropped);
  EXPECT_EQ(st.services[0].connect_seconds, 60);
  for (const NumberRecord& n : st.numbers) {
    ASSERT_EQ(n.carrier_drops, 0);
    ASSERT_EQ(n.connect_seconds, 0);
  }
  on_connect(r.s, connect_line("CompuServe", "  2400"));
  EXPECT_EQ(r.be.key_reads(), 2);
}

TEST(OnDisconnect, ReadsTheDurationColumnsOfItsKind) {
  const struct {
    LogLine line;
    EventKind kind;
    std::int64_t seconds;
  } cases[] = {
      {disconnect_line("(10:00:00)"), EventKind::Disconnect, 36000},
      {disconnect_line("(01:02:03)"), EventKind::Disconnect, 3723},
      {disconnect_line(""), EventKind::Disconnect, 0},
      {carrier_line("(00:05:30)"), EventKind::CarrierDropped, 330},
  };
  for (const auto& c : cases) {
    Rig r;
    on_connect(r.s, connect_line("CompuServe", "  2400"));
    on_disconnect(r.s, c.line, c.kind);
    const StatisticsStore& st = r.s.store;
    EXPECT_EQ(st.services[0].connect_seconds, c.seconds) << c.line.text;
    EXPECT_EQ(st.numbers[0].connect_seconds, c.seconds) << c.line.text;
    // Both kinds add their seconds to the number, but just the carrier loss raises its count of
    // drops.
    EXPECT_EQ(st.numbers[0].carrier_drops, c.kind == EventKind::CarrierDropped ? 1 : 0);
    EXPECT_EQ(st.conn.connected, 0);
    EXPECT_EQ(r.text(1, 20, 14), "DISCONNECT    ");
    EXPECT_EQ(r.attr(1, 20), 3);
  }
}

TEST(OnDisconnect, ObservatoryTimeCountsOnlyForTheNumber) {
  Rig r;
  // This service name is the exception: its half minute is left out of the service's time and kept
  // for the number.
  on_connect(r.s, connect_line("USNAVAL OBSERVATORY", "  1200"));
  on_disconnect(r.s, disconnect_line("(00:00:30)"), EventKind::Disconnect);
  EXPECT_EQ(r.s.store.services[0].connect_seconds, 0);
  EXPECT_EQ(r.s.store.numbers[0].connect_seconds, 30);
}

TEST(OnDisconnect, KeepsUnisonCarrierLossesForTheHeadOfTheOpenReport) {
  Rig r;
  on_connect(r.s, connect_line("UNISON IBMSIG", "  2400"));
  on_disconnect(r.s, carrier_line("(00:05:30)"), EventKind::CarrierDropped);
  // The first loss comes while report_open is still false, so no line is kept for it, though the
  // drop is counted.
  EXPECT_EQ(r.s.store.report_head, "") << "no report is open";
  r.s.report_open = true;
  on_connect(r.s, connect_line("UNISON IBMSIG", "  2400"));
  // An ordinary disconnect leaves no line even with the report open, and neither does the carrier
  // loss of another service further down. That leaves one line out of four connections.
  on_disconnect(r.s, disconnect_line("(00:01:00)"), EventKind::Disconnect);
  on_connect(r.s, connect_line("UNISON IBMSIG", "  2400"));
  on_disconnect(r.s, carrier_line("(00:05:30)", "x,y;z"), EventKind::CarrierDropped);
  on_connect(r.s, connect_line("OTHER", "  2400"));
  on_disconnect(r.s, carrier_line("(00:05:30)"), EventKind::CarrierDropped);

  // The line is the log's own text with comma and semicolon turned into blanks, then the service
  // name without its padding and a line feed.
  EXPECT_EQ(r.s.store.report_head, "03/15/91 15:00:00CARRIER dropped  (00:05:30) x y z UNISON IBMSIG\n");
  // All four connects use the same default number, so its drops include the loss before the report
  // was open and the one of the other service.
  EXPECT_EQ(r.s.store.numbers[0].carrier_drops, 3);
}

}  // namespace
