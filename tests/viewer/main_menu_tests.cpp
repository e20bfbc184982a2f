// The main menu: month line, bar and select box, the key table, Selection Help.
#include <cstring>

#include "stats/cells.h"
#include "support/files.h"
#include "support/month_fixture.h"
#include "support/viewer_rig.h"

namespace viewer_test {
using namespace test_support;
using Rig = ViewerRig;
namespace {

// As F is a hex digit, each \xBA has to end its literal before a key name. The labels start at
// columns 1, 10, 19, 29, 44, 52 and 61, and the line is 69 cells long.
const std::string kMenuLine = "\xBA" "F1=Dials\xBA" "F2=Files\xBA" "F3=Aborts\xBA" "F4=Accessories\xBA" "F5=Nums\xBA"
                              "F6=Graph\xBA" "F7=Rate\xBA";

// Month numbers 0 and 14 are outside 1 to 12 and must give "Unknown" instead of reading past the
// names. The 23 blanks belong to the line and overwrite what stood to its right.
TEST(MainMenu, MonthLineInTheProcessingWindow) {
  struct Case {
    std::int16_t month;
    bool mono;
    const char* name;
  } cases[] = {{0, false, "Unknown"}, {3, false, "Mar"}, {12, true, "Dec"}, {14, false, "Unknown"}};
  for (const Case& c : cases) {
    Rig r("Esc");
    if (c.mono) r.set_mono();
    r.s.processing_window = win_open_at(r.w, 0, 0, 24, 80, r.s.colours.processing);
    r.v.current_month = c.month;
    main_menu(r.v);
    const std::string line = std::string(c.name) + " Completed" + std::string(23, ' ');
    EXPECT_EQ(r.text(1, 21, static_cast<int>(line.size())), line) << c.month;
    EXPECT_EQ(r.attr(1, 21), c.mono ? 7 : 0x0C) << c.month;
  }
}

// The last protocol slot's row is the title row: figures still held for its
// cells are written before the month line, which stands over them.
TEST(MainMenu, MonthLineCoversHeldCellsOfTheTitleRow) {
  Rig r("Esc");
  r.s.processing_window = win_open_at(r.w, 0, 0, 24, 80, r.s.colours.processing);
  // The count and figures go in before main_menu runs, so that the menu finds them held and has to
  // put its own line on top.
  show_count(r.s, 4, 6, kTitleCell.row, kCountCol);
  show_figures(r.s, 270891, 246, 1101, 65.6f, 6, kTitleCell.row);
  r.v.current_month = 12;
  main_menu(r.v);
  const std::string line = "Dec Completed" + std::string(23, ' ');
  // The line is 13 + 23 = 36 cells, columns 21 to 56. It is checked at the first key and again
  // after leaving, as the held figures must not come through later either.
  EXPECT_EQ(r.text(1, 21, static_cast<int>(line.size()), r.at_key(0)), line);
  EXPECT_EQ(r.text(1, 21, static_cast<int>(line.size())), line);
  EXPECT_EQ(r.text(1, 62, 4), "1101");  // beyond the month line the figures stand
}

TEST(MainMenu, BarModeLineAndHighlights) {
  Rig r("Esc");
  main_menu(r.v);
  const Screen* s = r.at_key(0);
  EXPECT_EQ(r.text(24, 0, 69, s), kMenuLine);
  struct Mark {
    int col;
    std::uint8_t attr;
  } marks[] = {{0, 0x70},  {1, 0x5F},  {4, 0x5F},  {5, 0x70},  {10, 0x2F}, {19, 0x4F}, {29, 0x1F},
               {32, 0x1F}, {33, 0x70}, {44, 0x3F}, {52, 0x6F}, {61, 0x07}, {64, 0x07}, {65, 0x70}, {68, 0x70}};
  // The highlight covers the key name, the equals sign and the first letter, as in "F1=D" at
  // columns 1 to 4; column 5 is back to 0x70.
  for (const Mark& m : marks) EXPECT_EQ(r.attr(24, m.col, s), m.attr) << m.col;
  EXPECT_EQ(r.be.screens.size(), 1u);
}

TEST(MainMenu, MonochromeBarIsPlain) {
  Rig r("Esc");
  r.set_mono();
  main_menu(r.v);
  for (int col = 0; col < 69; ++col) ASSERT_EQ(r.attr(24, col, r.at_key(0)), 7) << col;
}

// The box has its own highlight colours, not those of the bar: F1 is 0x2F here and 0x5F there, and
// F2 the other way round. Each highlight is five cells, as the leading blank is included.
TEST(MainMenu, WindowModeSelectBox) {
  Rig r("Esc");
  r.set_window_mode();
  const Screen before = r.con.video.memory;
  EXPECT_EQ(main_menu(r.v), MenuResult::Continue);
  const Screen* s = r.at_key(0);
  EXPECT_EQ(static_cast<unsigned char>(r.text(0, 53, 1, s)[0]), 0xC9);
  EXPECT_EQ(r.text(0, 61, 8, s), " Select ");
  EXPECT_EQ(r.text(1, 55, 22, s), " F1 Dials    F2 Files ");
  EXPECT_EQ(r.text(4, 55, 22, s), " F7 Rates (Modem)     ");
  EXPECT_EQ(r.text(5, 59, 13, s), " Esc to Main ");
  EXPECT_EQ(r.attr(1, 55, s), 0x2F);  // " F1 D"
  EXPECT_EQ(r.attr(1, 60, s), 0x70);
  EXPECT_EQ(r.attr(1, 67, s), 0x5F);  // " F2 F"
  EXPECT_EQ(r.attr(3, 67, s), 0x0F);  // " F6 G"
  EXPECT_EQ(r.attr(4, 55, s), 0x3F);  // " F7 R"
  EXPECT_EQ(r.text(24, 0, 16, s), "F10 to Terminate");
  EXPECT_EQ(r.attr(24, 0, s), 7);
  // Esc blanks row 24 and closes the box.
  EXPECT_EQ(r.text(0, 53, 26), r.text(0, 53, 26, &before));
  EXPECT_EQ(r.text(24, 0, 69), std::string(69, ' '));
}

TEST(MainMenu, MonochromeSelectBoxHasNoHighlights) {
  Rig r("Esc");
  r.set_mono();
  r.set_window_mode();
  main_menu(r.v);
  for (int col = 54; col < 78; ++col) ASSERT_EQ(r.attr(1, col, r.at_key(0)), 7) << col;
}

// Row 24 is blanked in both modes, and its attribute tells the two ways out apart: 7 when the
// program continues, 0x70 when it terminates.
TEST(MainMenu, LeavingKeys) {
  struct Case {
    const char* keys;
    bool window_mode;
    MenuResult result;
    std::uint8_t row24_attr;
  } cases[] = {
      {"Esc", false, MenuResult::Continue, 7},   {"Q", false, MenuResult::Continue, 7},
      {"q", true, MenuResult::Continue, 7},      {"F10", false, MenuResult::Terminate, 0x70},
      {"X", true, MenuResult::Terminate, 0x70},  {"x", false, MenuResult::Terminate, 0x70},
  };
  for (const Case& c : cases) {
    Rig r(c.keys);
    if (c.window_mode) r.set_window_mode();
    EXPECT_EQ(main_menu(r.v), c.result) << c.keys;
    EXPECT_EQ(r.text(24, 0, 69), std::string(69, ' ')) << c.keys;
    for (int col = 0; col < 69; ++col) ASSERT_EQ(r.attr(24, col), c.row24_attr) << c.keys << " " << col;
    EXPECT_EQ(r.w.depth, 0) << c.keys;
  }
}

// The first Esc closes the view and the second leaves the menu, so the view is on screen 1. Lists
// have their title on row 8 and the chart on row 4. The absence of beeps shows that the key was
// bound.
TEST(MainMenu, EveryBoundKeyOpensItsView) {
  struct Case {
    const char* key;
    int title_row;
    const char* title;
  } cases[] = {
      {"F1", 8, " Dial Service "},      {"1", 8, " Dial Service "},       {"D", 8, " Dial Service "},
      {"d", 8, " Dial Service "},       {"F2", 8, " File Transfers "},    {"2", 8, " File Transfers "},
      {"f", 8, " File Transfers "},     {"F3", 8, " Transfer Aborts "},   {"3", 8, " Transfer Aborts "},
      {"T", 8, " Transfer Aborts "},    {"t", 8, " Transfer Aborts "},    {"F4", 8, " Accessories "},
      {"4", 8, " Accessories "},        {"a", 8, " Accessories "},        {"F5", 8, " Dial Numbers "},
      {"5", 8, " Dial Numbers "},       {"N", 8, " Dial Numbers "},       {"F6", 4, " Protocol Efficiency "},
      {"6", 4, " Protocol Efficiency "}, {"C", 4, " Protocol Efficiency "}, {"c", 4, " Protocol Efficiency "},
      {"F7", 8, " Connect Rates "},     {"7", 8, " Connect Rates "},      {"r", 8, " Connect Rates "},
  };
  for (const Case& c : cases) {
    Rig r(std::string(c.key) + " Esc Esc");
    fill_month(r.s);
    EXPECT_EQ(main_menu(r.v), MenuResult::Continue) << c.key;
    EXPECT_EQ(r.text(c.title_row, 4, static_cast<int>(std::strlen(c.title)), r.at_key(1)), c.title) << c.key;
    EXPECT_EQ(r.be.beeps, 0) << c.key;
  }
}

TEST(MainMenu, TransferListsOpenTheLegendAbove) {
  for (const char* key : {"F2", "F3"}) {
    Rig r(std::string(key) + " Esc Esc");
    fill_month(r.s);
    // Taken before the menu opens, this copy is what must show again under the legend once the
    // list has closed.
    const Screen before = r.con.video.memory;
    main_menu(r.v);
    const Screen* s = r.at_key(1);
    EXPECT_EQ(r.text(1, 20, 11, s), " Protocols ") << key;
    EXPECT_EQ(static_cast<unsigned char>(r.text(1, 2, 1, s)[0]), 0xC9) << key;
    EXPECT_EQ(r.attr(1, 3, s), 0x0E) << key;  // the legend window's own colour
    // Back at the menu, the legend has gone again.
    EXPECT_EQ(r.text(2, 2, 50, r.at_key(2)), r.text(2, 2, 50, &before)) << key;
    EXPECT_EQ(r.w.depth, 0) << key;
  }
}

// The first list ends on colour 3 after its two services. Without a fresh start the second opening
// would go on with 4.
TEST(MainMenu, RowColourStartsAfreshForEveryKey) {
  Rig r("F1 Esc F1 Esc Esc");
  fill_month(r.s);
  main_menu(r.v);
  EXPECT_EQ(r.attr(10, 2, r.at_key(1)), 2);
  EXPECT_EQ(r.attr(11, 2, r.at_key(1)), 3);
  EXPECT_EQ(r.attr(10, 2, r.at_key(3)), 2);
}

// When a view terminates, only the first 24 cells of row 24 are blanked, with attribute 7. This
// differs from F10 in the menu itself, which blanks all 69 with 0x70.
TEST(MainMenu, ViewThatTerminatesLeavesShortBlank) {
  Rig r("F1 F10");
  fill_month(r.s);
  EXPECT_EQ(main_menu(r.v), MenuResult::Terminate);
  EXPECT_EQ(r.text(24, 0, 24), std::string(24, ' '));
  for (int col = 0; col < 24; ++col) ASSERT_EQ(r.attr(24, col), 7) << col;
  // The rest is the menu line that the view put back.
  EXPECT_EQ(r.text(24, 24, 45), kMenuLine.substr(24));
}

// A list hands F10 on as Terminate and the menu returns it. The chart ignores F10 and F8, so its
// script takes five reads: F6, the two ignored keys, Esc out of the chart and Esc out of the menu.
TEST(MainMenu, ConnectRatesF10TerminatesAndChartF10DoesNot) {
  Rig rates("F7 F10");
  EXPECT_EQ(main_menu(rates.v), MenuResult::Terminate);

  Rig chart("F6 F10 F8 Esc Esc");
  EXPECT_EQ(main_menu(chart.v), MenuResult::Continue);
  EXPECT_EQ(chart.be.screens.size(), 5u);
  EXPECT_EQ(chart.be.beeps, 0);
}

TEST(MainMenu, WindowModeTerminateFromViewClosesEverything) {
  Rig r("F3 F10");
  r.set_window_mode();
  fill_month(r.s);
  const Screen before = r.con.video.memory;
  EXPECT_EQ(main_menu(r.v), MenuResult::Terminate);
  EXPECT_EQ(r.w.depth, 0);
  // Row 0 holds the top edge of the Select box, so an unchanged row shows that it was closed
  // although the key was read inside the view.
  EXPECT_EQ(r.text(0, 0, 80), r.text(0, 0, 80, &before));
  EXPECT_EQ(r.text(24, 0, 24), std::string(24, ' '));
}

// Screens 0, 2 and 4 belong to the menu, 1 to the list and 3 to the chart. The chart draws the
// menu line on leaving whatever the mode, while the Select box stays open.
TEST(MainMenu, WindowModeChartLeavesTheMenuLineOnRow24) {
  Rig r("F1 Esc 6 Esc Esc");
  r.set_window_mode();
  main_menu(r.v);
  EXPECT_EQ(r.text(24, 0, 16, r.at_key(2)), "F10 to Terminate");  // after a list
  EXPECT_EQ(r.text(24, 0, 69, r.at_key(4)), kMenuLine);        // after the chart
  EXPECT_EQ(r.text(0, 61, 8, r.at_key(4)), " Select ");
}

TEST(MainMenu, UnboundKeyBeepsAndShowsSelectionHelp) {
  // G is highlighted as "Graph" but the chart's letter is C.
  for (const char* dismiss : {"F1", "Down", "Enter"}) {
    // F1 would open Dial Service if it got through to the menu, and that view would need a further
    // key read. Three reads are therefore the unbound key, the dismissing key and Esc.
    Rig r(std::string("G ") + dismiss + " Esc");
    const Screen before = r.con.video.memory;
    EXPECT_EQ(main_menu(r.v), MenuResult::Continue) << dismiss;
    EXPECT_EQ(r.be.beeps, 1) << dismiss;
    // The whole dismissing key is taken: nothing of it reaches the menu.
    EXPECT_EQ(r.be.screens.size(), 3u) << dismiss;
    const Screen* s = r.at_key(1);
    EXPECT_EQ(r.text(6, 32, 16, s), " Selection Help ");
    EXPECT_EQ(r.text(7, 23, 34, s), " --- Keys -- - Display/Actions    ");
    EXPECT_EQ(r.text(14, 23, 34, s), " F6    6   C - Protocol Bar Chart ");
    EXPECT_EQ(r.text(16, 23, 34, s), "           H - Command Line Help  ");
    EXPECT_EQ(r.text(17, 30, 21, s), " Any Key To Continue ");
    // 0xF0 is the box colour 0x70 with the blink bit 0x80 set.
    EXPECT_EQ(r.attr(17, 30, s), 0xF0);
    EXPECT_EQ(r.attr(7, 23, s), 0x70);
    EXPECT_EQ(r.text(6, 22, 36, r.at_key(2)), r.text(6, 22, 36, &before));
  }
}

TEST(MainMenu, MonochromeSelectionHelpBlinksInSeven) {
  Rig r("B Esc Esc");
  r.set_mono();
  main_menu(r.v);
  EXPECT_EQ(r.attr(7, 23, r.at_key(1)), 7);
  // Monochrome keeps the blink bit: 7 + 0x80 = 0x87.
  EXPECT_EQ(r.attr(17, 30, r.at_key(1)), 0x87);
}

// Both cases of the letter call the installed function, and the menu goes on reading keys after
// each call. The function holds shown by reference, so shown has to live until main_menu returns.
TEST(MainMenu, HelpKeyRunsTheInstalledHelp) {
  Rig r("H h Esc");
  int shown = 0;
  r.v.show_help = [&] { ++shown; };
  EXPECT_EQ(main_menu(r.v), MenuResult::Continue);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(r.be.beeps, 0);
}

TEST(MainMenu, F8PrintsTheMenuScreen) {
  const std::string path = scratch_path("menu-f8.prn");
  std::remove(path.c_str());
  Rig r("F8 Esc", path);
  // The month line is written into this window, and it is the text looked for in the printout.
  r.s.processing_window = win_open_at(r.w, 0, 0, 24, 80, r.s.colours.processing);
  r.v.current_month = 5;
  main_menu(r.v);
  // ASSERT ends the test here if nothing was printed, before the file is read.
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_NE(read_file(path).find("May Completed"), std::string::npos);
}

}  // namespace
}  // namespace viewer_test
