// The Connect Rates bars, the Protocol Efficiency chart and the legend.
#include <cstring>
#include <limits>

#include "support/month_fixture.h"
#include "support/viewer_rig.h"

namespace viewer_test {
using namespace test_support;
using Rig = ViewerRig;
namespace {

constexpr char kLight = '\xB0', kMedium = '\xB1', kFull = '\xDB', kDark = '\xB2';

// The run of one character from `col` on, and the first character after it.
int bar_cells(const Rig& r, int row, int col, const Screen* s, char ch) {
  int n = 0;
  while (col + n < 80 && r.text(row, col + n, 1, s)[0] == ch) ++n;
  return n;
}

// Rate rows: rate index 1 on window row 1 (screen row 10), bar from screen column 22.
TEST(RateRows, ShareAndBarLength) {
  struct Case {
    std::int32_t conns, calls;
    const char* prefix;
    int bar;
  } cases[] = {
      {1, 3, "    1   33.3    300 ", 17},
      {3, 3, "    3  100.0    300 ", 50},  // cells 0 to 49: the "1" of 100 stays empty
      {1, 50, "    1    2.0    300 ", 2},
      {1, 60, "    1    1.7    300 ", 0},  // below 2 %: no bar
      {5, 0, "    5    0.0    300 ", 0},   // a count moved in after the reset, no calls
      {-2, 3, "   -2    0.0    300 ", 0},
      {7, 3, "    7  233.3    300 ", 50},  // more connections than calls: still 50 at most
  };
  for (const Case& c : cases) {
    Rig r("Esc");
    r.s.store.rates.conns_by_rate[1] = c.conns;
    r.s.store.totals.call_count = c.calls;
    list_view(r.v, ListKind::ConnectRates, 13);
    const Screen* s = r.at_key(0);
    const int len = static_cast<int>(std::strlen(c.prefix));
    EXPECT_EQ(r.text(10, 2, len, s), c.prefix) << c.conns << "/" << c.calls;
    EXPECT_EQ(bar_cells(r, 10, 2 + len, s, kMedium), c.bar) << c.conns << "/" << c.calls;
    EXPECT_EQ(r.text(10, 2 + len + c.bar, 1, s), " ") << c.conns << "/" << c.calls;
  }
}

TEST(RateRows, HugeShareKeepsTheBarWithinFiftyCells) {
  Rig r("Esc");
  r.s.store.rates.conns_by_rate[12] = std::numeric_limits<std::int32_t>::max();
  r.s.store.totals.call_count = 1;
  list_view(r.v, ListKind::ConnectRates, 13);
  const Screen* s = r.at_key(0);
  // 2147483647 connections, a share of 2^31 * 100 as a float, then the bar.
  EXPECT_EQ(r.text(21, 2, 34, s), "2147483647  214748364800.0 115200 ");
  EXPECT_EQ(bar_cells(r, 21, 36, s, kLight), 80 - 36);  // the rest of the row...
  EXPECT_EQ(bar_cells(r, 22, 0, s, kLight), 50 - 44);  // ...and the start of the next
}

TEST(RateRows, CycleAdvancesOnEveryRowFromItsStoredPosition) {
  Rig r("Esc Esc");
  for (int i = 1; i <= 12; ++i) r.s.store.rates.conns_by_rate[i] = 1;
  r.s.store.totals.call_count = 12;  // 8.3 % each: a bar of 5
  list_view(r.v, ListKind::ConnectRates, 13);
  const char expected[] = {kMedium, kFull, kDark, kLight};
  for (int row = 1; row <= 12; ++row)
    EXPECT_EQ(r.text(9 + row, 22, 5, r.at_key(0)), std::string(5, expected[(row - 1) % 4])) << row;

  r.s.store.rates.conns_by_rate[2] = 0;  // a row without a bar still moves the cycle
  r.v.rate_cycle = 1;
  list_view(r.v, ListKind::ConnectRates, 13);
  EXPECT_EQ(r.text(10, 22, 5, r.at_key(1)), std::string(5, kFull));
  EXPECT_EQ(r.text(12, 22, 5, r.at_key(1)), std::string(5, kLight));
}

TEST(RateRows, OutOfRangeCyclePositionRestarts) {
  for (const std::int16_t start : {std::int16_t{-5}, std::int16_t{9}}) {
    Rig r("Esc");
    r.s.store.rates.conns_by_rate[1] = 1;
    r.s.store.totals.call_count = 1;
    r.v.rate_cycle = start;
    list_view(r.v, ListKind::ConnectRates, 13);
    EXPECT_EQ(r.text(10, 22, 1, r.at_key(0))[0], kLight) << start;
  }
}

struct ChartProtocol {
  int slot;
  std::int32_t transfers;
  float eff_sum;
};

void fill_protocols(Rig& r, std::initializer_list<ChartProtocol> protocols) {
  for (const ChartProtocol& p : protocols) {
    r.s.store.protocols[static_cast<std::size_t>(p.slot)].transfers = p.transfers;
    r.s.store.protocols[static_cast<std::size_t>(p.slot)].eff_sum = p.eff_sum;
    r.s.store.totals.eff_count += p.transfers;
    r.s.store.totals.eff_sum += p.eff_sum;
  }
}

void name_slot(Rig& r, int slot, const char* name, std::int16_t colour) {
  set_text(r.s.protocols.names[slot], name);
  r.s.protocols.colours[slot] = colour;
}

// Chart window rows start at screen row 5; text from screen column 2, bar from 23.
TEST(ProtocolChart, FrameHeaderAndBottomLine) {
  Rig r("Esc");
  protocol_chart(r.v);
  const Screen* s = r.at_key(0);
  EXPECT_EQ(static_cast<unsigned char>(r.text(4, 1, 1, s)[0]), 0xC9);
  EXPECT_EQ(static_cast<unsigned char>(r.text(22, 78, 1, s)[0]), 0xBC);
  EXPECT_EQ(r.text(4, 4, 21, s), " Protocol Efficiency ");
  EXPECT_EQ(r.attr(4, 4, s), 0x0E);
  EXPECT_EQ(r.text(5, 2, 76, s), " Protocol Name  %EFF 0....1....2....3....4....5....6....7....8....9....100% ");
  EXPECT_EQ(r.attr(5, 77, s), 0x70);
  EXPECT_EQ(r.text(24, 0, 69, s), "\xBA      \xBA    \xBA      \xBA   \xBA        \xBA" "ESC=Main  \xBA          \xBA             \xBA");
  EXPECT_EQ(r.attr(24, 0, s), 0x17);
  // Without transfers there are no rows.
  for (int row = 6; row <= 21; ++row) EXPECT_EQ(r.text(row, 2, 76, s), std::string(76, ' ')) << row;
  // Leaving draws the menu line and closes the window.
  EXPECT_EQ(r.text(24, 1, 8), "F1=Dials");
  EXPECT_EQ(r.w.depth, 0);
}

TEST(ProtocolChart, RowsAverageAndBars) {
  Rig r("Esc");
  name_slot(r, 2, "XMODEM  crc", 2);
  name_slot(r, 5, "CISB", 3);
  name_slot(r, 9, "Batch YMODEM", 4);
  name_slot(r, 15, "LAST", 6);
  fill_protocols(r, {{2, 1, 95.0f}, {5, 2, 190.0f}, {9, 1, 1.0f}, {15, 1, 60.0f}});
  protocol_chart(r.v);
  const Screen* s = r.at_key(0);
  struct Row {
    int screen_row;
    const char* prefix;
    char bar_char;
    int bar;
    std::uint8_t attr;
  } rows[] = {
      {7, "   XMODEM  crc  95.0 ", kMedium, 48, 2},  // one transfer: the average as it is
      {10, "          CISB  95.5 ", kFull, 48, 3},   // two: 0.5 added, L still 47
      {14, "  Batch YMODEM   1.0 ", kDark, 1, 4},    // always at least one cell
      {20, "   Overall Avg  69.7 ", kLight, 35, 7},  // 346 / 5 + 0.5
  };
  for (const Row& row : rows) {
    EXPECT_EQ(r.text(row.screen_row, 2, 21, s), row.prefix) << row.screen_row;
    EXPECT_EQ(bar_cells(r, row.screen_row, 23, s, row.bar_char), row.bar) << row.screen_row;
    EXPECT_EQ(r.text(row.screen_row, 23 + row.bar, 1, s), " ") << row.screen_row;
    EXPECT_EQ(r.attr(row.screen_row, 2, s), row.attr) << row.screen_row;
  }
  // Slot 15 has no row of its own (row 15 is the overall average), and
  // empty slots leave their rows blank.
  EXPECT_EQ(r.text(21, 2, 76, s), std::string(76, ' '));
  EXPECT_EQ(r.text(6, 2, 76, s), std::string(76, ' '));
}

TEST(ProtocolChart, HostileSumsStayWithinTheScale) {
  Rig r("Esc");
  name_slot(r, 1, "HUGE", 2);
  name_slot(r, 3, "NONE", 2);
  name_slot(r, 4, "NAN", 2);
  r.s.store.protocols[1] = ProtocolRecord{1, 0, 0, 0, 1.0e6f};
  r.s.store.protocols[3] = ProtocolRecord{-1, 0, 0, 0, 50.0f};  // no transfers: no row
  r.s.store.protocols[4] = ProtocolRecord{1, 0, 0, 0, std::numeric_limits<float>::quiet_NaN()};
  r.s.store.totals.eff_sum = std::numeric_limits<float>::infinity();
  r.s.store.totals.eff_count = 2;
  protocol_chart(r.v);
  const Screen* s = r.at_key(0);
  EXPECT_EQ(r.text(6, 2, 25, s), "          HUGE 1000000.0 ");
  EXPECT_EQ(bar_cells(r, 6, 27, s, kMedium), 50);
  EXPECT_EQ(r.text(8, 2, 76, s), std::string(76, ' '));
  EXPECT_EQ(r.text(9, 2, 76, s), std::string(76, ' '));
  EXPECT_EQ(r.text(20, 2, 21, s), "   Overall Avg   inf ");
  EXPECT_EQ(bar_cells(r, 20, 23, s, kFull), 50);
}

TEST(ProtocolChart, CycleContinuesOnTheNextOpening) {
  Rig r("Esc Esc");
  name_slot(r, 1, "WXMODEM", 5);
  fill_protocols(r, {{1, 1, 10.0f}});
  protocol_chart(r.v);
  protocol_chart(r.v);
  EXPECT_EQ(r.text(6, 23, 1, r.at_key(0))[0], kMedium);
  EXPECT_EQ(r.text(20, 23, 1, r.at_key(0))[0], kFull);
  EXPECT_EQ(r.text(6, 23, 1, r.at_key(1))[0], kDark);
  EXPECT_EQ(r.text(20, 23, 1, r.at_key(1))[0], kLight);
}

TEST(ProtocolChart, OnlyEscLeaves) {
  Rig r("F10 F8 q Q Enter F1 Esc");
  protocol_chart(r.v);
  EXPECT_EQ(r.be.screens.size(), 7u);
  EXPECT_EQ(r.be.beeps, 0);
}

TEST(ProtocolChart, Monochrome) {
  Rig r("Esc");
  r.set_mono();
  name_slot(r, 2, "XMODEM  crc", 2);
  fill_protocols(r, {{2, 1, 95.0f}});
  r.v.row_colour = 1;
  protocol_chart(r.v);
  const Screen* s = r.at_key(0);
  EXPECT_EQ(r.attr(4, 4, s), 7);
  EXPECT_EQ(r.attr(5, 2, s), 7);
  EXPECT_EQ(r.attr(7, 2, s), 7);
  EXPECT_EQ(r.attr(24, 0, s), 7);
  EXPECT_EQ(r.v.row_colour, 7);
}

// Legend window at (1, 2): interior from screen row 2, column 3; groups 16 apart.
TEST(Legend, ThreeColumnsOfFiveSlots) {
  for (const bool mono : {false, true}) {
    Rig r("");
    if (mono) r.set_mono();
    for (int slot = 1; slot < kProtocolSlots; ++slot) r.s.protocols.names[slot][0] = '\0';
    name_slot(r, 1, "WXMODEM", 5);
    name_slot(r, 7, "KERMIT", 4);
    name_slot(r, 15, "Super KERMIT1", 2);
    const WindowHandle h = win_open_at(r.w, 1, 2, 7, 50, r.s.colours.legend);
    draw_legend(r.v, h);
    EXPECT_EQ(r.text(1, 20, 11), " Protocols ");
    EXPECT_EQ(r.attr(1, 20), mono ? 7 : 2);
    EXPECT_EQ(r.text(2, 3, 16), "01=WXMODEM      ");
    EXPECT_EQ(r.attr(2, 3), mono ? 7 : 5);
    EXPECT_EQ(r.text(3, 19, 16), "07=KERMIT       ");
    EXPECT_EQ(r.attr(3, 19), mono ? 7 : 4);
    EXPECT_EQ(r.text(6, 35, 16), "15=Super KERMIT1");
    EXPECT_EQ(r.attr(6, 35), mono ? 7 : 2);
    EXPECT_EQ(r.text(2, 35, 16), std::string(16, ' '));  // empty slot 11
    EXPECT_EQ(r.attr(2, 35), mono ? 7 : 0x0E);
  }
}

}  // namespace
}  // namespace viewer_test
