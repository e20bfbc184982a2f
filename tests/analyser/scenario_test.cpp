// Whole-program scenarios: logs run through the driver, the viewer, the
// report writer and the window library together, with the screens seen at
// every key read and the files left behind compared against what the user
// of the DOS program saw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_lines.h"
#include "support/golden.h"
#include "support/tallex_run.h"

namespace {

using test_support::TallexRun;
using Screen = console::VideoState;

std::string text(const Screen& s, int row, int col, int len) { return TallexRun::text(s, row, col, len); }
int attr(const Screen& s, int row, int col) { return TallexRun::attr(s, row, col); }
int ch(const Screen& s, int row, int col) { return static_cast<unsigned char>(text(s, row, col, 1)[0]); }

// True when every cell of the run has the attribute.
bool attrs_are(const Screen& s, int row, int col, int len, int a) {
  for (int i = 0; i < len; ++i)
    if (attr(s, row, col + i) != a) return false;
  return true;
}

using test_support::lines_of;

// The plain-text copy of rows 0-23 and columns 2-75 of a screen, made the
// way the program copies it: low control characters as blanks, trailing
// blanks cut to one, rows starting with a frame character left out.
std::vector<std::string> screen_copy(const Screen& s) {
  std::vector<std::string> out;
  for (int row = 0; row < 24; ++row) {
    std::string line;
    for (int col = 2; col <= 75; ++col) {
      const int c = ch(s, row, col);
      line.push_back(c < 0x14 ? ' ' : static_cast<char>(c));
    }
    while (line.size() > 1 && line.back() == ' ') line.pop_back();
    if (static_cast<unsigned char>(line[0]) < 0x7F) out.push_back(line);
  }
  return out;
}

// What report_write does to the screen before it copies it: 39 blanks at
// processing-window row 1, column 1 (screen row 2, column 2).
Screen with_found_row_cleared(Screen s) {
  for (int col = 2; col < 2 + 39; ++col) {
    s.memory[static_cast<std::size_t>((2 * 80 + col) * 2)] = ' ';
    s.memory[static_cast<std::size_t>((2 * 80 + col) * 2 + 1)] = 7;
  }
  return s;
}

// The screen copy at the head of a report: after the empty line and the stamp.
std::vector<std::string> report_screen_copy(const std::string& report) {
  const auto all = lines_of(report);
  std::vector<std::string> out;
  for (std::size_t i = 2; i < all.size() && !all[i].empty(); ++i) out.push_back(all[i]);
  return out;
}

const std::string kMenuLine =
    "\xBA"
    "F1=Dials\xBA"
    "F2=Files\xBA"
    "F3=Aborts\xBA"
    "F4=Accessories\xBA"
    "F5=Nums\xBA"
    "F6=Graph\xBA"
    "F7=Rate\xBA";

// Row 24 as draw_menu_bar leaves it on a colour display.
void expect_colour_menu_bar(const Screen& s) {
  EXPECT_EQ(text(s, 24, 0, 69), kMenuLine);
  struct Highlight {
    int col;
    int attr;
  };
  for (const Highlight h : {Highlight{1, 0x5F}, {10, 0x2F}, {19, 0x4F}, {29, 0x1F}, {44, 0x3F}, {52, 0x6F}, {61, 0x07}}) {
    EXPECT_TRUE(attrs_are(s, 24, h.col, 4, h.attr)) << "highlight at " << h.col;
    EXPECT_EQ(attr(s, 24, h.col + 4), 0x70) << "after highlight at " << h.col;
  }
  EXPECT_EQ(attr(s, 24, 0), 0x70);
  EXPECT_EQ(attr(s, 24, 68), 0x70);
}

// Jan: a download; Feb: a connection only.
std::string two_month_log() {
  using namespace tallex_test;
  return loaded("01/05/91") + connect("01/05/91", "CIS") + transfer("01/05/91", "Dnl") + disconnect("01/05/91") +
         loaded("02/01/91") + connect("02/01/91", "GENIE") + disconnect("02/01/91");
}

// ---------------------------------------------------------------- month change

TEST(MonthChange, NoticeMonthLineAndMenuBarThenTheOldMonthsReport) {
  TallexRun run("");
  run.write("COM-AND.LOG", two_month_log());
  ASSERT_EQ(run.run({}), 0);
  ASSERT_EQ(run.screens.size(), 2u);  // the menu at the change and the final one

  const Screen& change = run.screens[0];
  // The notice " ESC to Continue ": rows 3-5, columns 31-49, attribute 14.
  EXPECT_EQ(text(change, 4, 32, 17), " ESC to Continue ");
  EXPECT_TRUE(attrs_are(change, 4, 32, 17, 14));
  EXPECT_EQ(ch(change, 3, 31), 0xC9);
  EXPECT_EQ(ch(change, 5, 49), 0xBC);
  EXPECT_EQ(attr(change, 3, 31), 14);
  // The month line over the title, at processing-window row 0, column 20.
  EXPECT_EQ(text(change, 1, 21, 36), "Jan Completed" + std::string(23, ' '));
  EXPECT_TRUE(attrs_are(change, 1, 21, 36, 0x0C));
  EXPECT_EQ(ch(change, 1, 57), ' ');
  EXPECT_EQ(attr(change, 1, 57), 3);
  expect_colour_menu_bar(change);

  // The January report copies the screen as report_write found it: the
  // notice and the menu gone, the month line still there, "Found" cleared.
  const auto copy = report_screen_copy(run.read("STATS.011"));
  ASSERT_GE(copy.size(), 3u);
  EXPECT_EQ(copy[0], std::string(19, ' ') + "Jan Completed");
  EXPECT_EQ(copy[1], " ");
  EXPECT_EQ(copy[2], " Dialnames           1  Calls      1");
  EXPECT_EQ(copy.size(), 22u);  // rows 1 to 22; the frame rows are left out

  // The final menu names February; its report is the final screen's copy.
  const Screen& last = run.screens[1];
  EXPECT_EQ(text(last, 1, 21, 36), "Feb Completed" + std::string(23, ' '));
  EXPECT_EQ(text(last, 3, 26, 12), "Calls      1");  // no notice left over the counters
  EXPECT_EQ(report_screen_copy(run.read("STATS.021")), screen_copy(with_found_row_cleared(last)));
}

// After the change, a message box shows what the change left: row 24 blank
// in attribute 7 (Esc), the title of the new month in its blinking colour.
std::string accessories(const std::string& date, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += tallex_test::accessory(date);
  return s;
}

TEST(MonthChange, EscLeavesRow24BlankAndTheTitleNamesTheNewMonth) {
  using namespace tallex_test;
  TallexRun run("");
  run.write("COM-AND.LOG", loaded("01/05/91") + connect("01/05/91", "CIS") + loaded("02/01/91") +
                               accessories("02/01/91", 501));
  ASSERT_EQ(run.run({}), 0);
  ASSERT_EQ(run.screens.size(), 3u);  // change menu, " Too Many Accessories ", final menu
  const Screen& box = run.screens[1];
  EXPECT_EQ(text(box, 4, 29, 22), " Too Many Accessories ");
  EXPECT_EQ(text(box, 24, 0, 69), std::string(69, ' '));
  EXPECT_TRUE(attrs_are(box, 24, 0, 69, 7));
  EXPECT_EQ(text(box, 1, 21, 36), "Processing Input For Feb" + std::string(12, ' '));
  EXPECT_TRUE(attrs_are(box, 1, 21, 24, 0x8E));
  EXPECT_TRUE(attrs_are(box, 1, 45, 12, 0x0C));  // the end of the month line stays
  EXPECT_TRUE(attrs_are(box, 4, 29, 22, 0x4F));
}

TEST(MonthChange, TerminateAtTheFirstChangeEndsWithoutTheFinalViewer) {
  TallexRun run("F10");
  run.write("COM-AND.LOG", two_month_log());
  ASSERT_EQ(run.run({}), 0);
  EXPECT_EQ(run.screens.size(), 1u);
  EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG", "STATS.011"}));
  const auto copy = report_screen_copy(run.read("STATS.011"));
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(copy[0], std::string(19, ' ') + "Jan Completed");
  // The line that changed the month was not recorded, and no February store began.
  EXPECT_EQ(run.t->stats.store.totals.service_count, 1);
}

}  // namespace

namespace {

// One month with `services` connections, each to a service of its own, one
// download on the first.
std::string services_log(int services) {
  using namespace tallex_test;
  std::string log = loaded("03/02/91");
  for (int i = 0; i < services; ++i) {
    log += connect("03/02/91", "SERVICE " + std::to_string(i + 1));
    if (i == 0) log += transfer("03/02/91", "Dnl");
    log += disconnect("03/02/91");
  }
  return log;
}

// ---------------------------------------------------------------- window mode

TEST(WindowMode, PagingBoxOverTheSelectBoxAndTheChartLeavesTheMenuLine) {
  TallexRun run("F1 Esc F5 Esc F6 Esc");
  run.write("COM-AND.LOG", services_log(13));
  ASSERT_EQ(run.run({"-b"}), 0);
  ASSERT_EQ(run.screens.size(), 7u);

  const Screen& menu = run.screens[0];
  EXPECT_EQ(text(menu, 0, 61, 8), " Select ");
  EXPECT_EQ(text(menu, 1, 55, 22), " F1 Dials    F2 Files ");
  EXPECT_EQ(text(menu, 4, 55, 22), " F7 Rates (Modem)     ");
  EXPECT_EQ(text(menu, 5, 59, 13), " Esc to Main ");
  EXPECT_TRUE(attrs_are(menu, 1, 55, 5, 0x2F));
  EXPECT_TRUE(attrs_are(menu, 1, 67, 5, 0x5F));
  EXPECT_TRUE(attrs_are(menu, 3, 67, 5, 0x0F));
  EXPECT_TRUE(attrs_are(menu, 4, 55, 5, 0x3F));
  EXPECT_EQ(attr(menu, 4, 60), 0x70);
  EXPECT_EQ(text(menu, 24, 0, 16), "F10 to Terminate");
  EXPECT_TRUE(attrs_are(menu, 24, 0, 16, 7));

  // 13 services: the paging box carries the paging texts.
  const Screen& dials = run.screens[1];
  EXPECT_EQ(text(dials, 0, 61, 8), " Select ");
  EXPECT_EQ(text(dials, 1, 55, 18), "PgUp/\x18 - Page Up  ");
  EXPECT_EQ(text(dials, 2, 55, 19), "Home-Top/End-Bottom");
  EXPECT_EQ(text(dials, 3, 55, 18), "PgDn/\x19 - Page Down");
  EXPECT_EQ(text(dials, 4, 59, 13), " Esc to Main ");
  EXPECT_TRUE(attrs_are(dials, 1, 54, 24, 0x70));
  EXPECT_EQ(text(dials, 5, 54, 24), std::string(24, '\xCD'));  // no footer on the frame
  EXPECT_EQ(text(dials, 24, 0, 16), "F10 to Terminate");
  EXPECT_EQ(text(dials, 8, 4, 14), " Dial Service ");

  // One number: the box without the paging texts.
  const Screen& numbers = run.screens[3];
  EXPECT_EQ(text(numbers, 1, 54, 24), std::string(24, ' '));
  EXPECT_EQ(text(numbers, 3, 54, 24), std::string(24, ' '));
  EXPECT_EQ(text(numbers, 4, 59, 13), " Esc to Main ");

  // Each view closed back onto the SelectBox as it was.
  EXPECT_EQ(text(run.screens[2], 0, 0, 80 * 8), text(menu, 0, 0, 80 * 8));
  EXPECT_EQ(text(run.screens[4], 0, 0, 80 * 8), text(menu, 0, 0, 80 * 8));

  // The chart draws its own line on row 24 and leaves the bar-mode menu line.
  const Screen& chart = run.screens[5];
  EXPECT_EQ(text(chart, 4, 4, 21), " Protocol Efficiency ");
  EXPECT_EQ(text(chart, 24, 0, 69),
            "\xBA      \xBA    \xBA      \xBA   \xBA        \xBA"
            "ESC=Main  \xBA          \xBA             \xBA");
  EXPECT_TRUE(attrs_are(chart, 24, 0, 69, 0x17));
  expect_colour_menu_bar(run.screens[6]);
  EXPECT_EQ(text(run.screens[6], 0, 61, 8), " Select ");  // the SelectBox is still open
}

// ---------------------------------------------------------------- monochrome

TEST(Monochrome, EveryScreenInAttributeSeven) {
  using namespace tallex_test;
  TallexRun run("F1 Esc Esc x");
  run.write("COM-AND.LOG", loaded("01/05/91") + connect("01/05/91", "CIS") + transfer("01/05/91", "Dnl") +
                               loaded("02/01/91") + accessories("02/01/91", 501));
  ASSERT_EQ(run.run({"-S", "mono"}), 0);
  ASSERT_EQ(run.screens.size(), 5u);

  const Screen& change = run.screens[0];
  EXPECT_EQ(text(change, 0, 3, 12), " TALLEX 2.6 ");
  EXPECT_TRUE(attrs_are(change, 0, 3, 12, 7));
  EXPECT_TRUE(attrs_are(change, 1, 21, 36, 7));  // month line
  EXPECT_TRUE(attrs_are(change, 4, 32, 17, 7));  // notice
  EXPECT_EQ(text(change, 24, 0, 69), kMenuLine);
  EXPECT_TRUE(attrs_are(change, 24, 0, 69, 7));
  for (int row = 2; row < 23; ++row)
    for (int col = 2; col < 78; ++col)
      if (!(row >= 3 && row <= 5 && col >= 31 && col <= 49)) {
        ASSERT_EQ(attr(change, row, col), 7) << row << "," << col;
      }

  const Screen& dials = run.screens[1];
  EXPECT_TRUE(attrs_are(dials, 8, 4, 14, 7));    // title
  EXPECT_TRUE(attrs_are(dials, 9, 2, 76, 7));    // header band
  EXPECT_TRUE(attrs_are(dials, 10, 2, 76, 7));   // first row
  EXPECT_TRUE(attrs_are(dials, 24, 0, 69, 7));   // plain bottom line
  EXPECT_EQ(ch(dials, 24, 0), 0xBA);

  // The title of the new month blinks in 0x87; the box is in 7.
  const Screen& box = run.screens[3];
  EXPECT_EQ(text(box, 1, 21, 24), "Processing Input For Feb");
  EXPECT_TRUE(attrs_are(box, 1, 21, 24, 0x87));
  EXPECT_TRUE(attrs_are(box, 4, 29, 22, 7));
}

TEST(Monochrome, ProcessingLabelsBeforeAnyMonth) {
  TallexRun run("");
  run.write("COM-AND.LOG", "no dates here\r\n");
  ASSERT_EQ(run.run({"-s", "MONO"}), 0);
  ASSERT_EQ(run.screens.size(), 1u);
  const Screen& s = run.screens[0];
  EXPECT_EQ(text(s, 1, 21, 36), "Unknown Completed" + std::string(19, ' '));
  for (int row = 2; row < 23; ++row)
    for (int col = 1; col < 79; ++col) ASSERT_EQ(attr(s, row, col), 7) << row << "," << col;
}

}  // namespace

namespace {

std::string repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

// ---------------------------------------------------------------- accumulate

TEST(Accumulate, NoNoticeUntilTheEndOneReportAndTheTitleFollowsTheLog) {
  using namespace tallex_test;
  TallexRun run("x");
  run.write("COM-AND.LOG", loaded("01/05/91") + connect("01/05/91", "CIS") + accessories("01/05/91", 500) +
                               disconnect("01/05/91") + connect("02/03/91", "GENIE") + disconnect("02/03/91") +
                               loaded("03/04/91") + connect("03/04/91", "BIX") + accessory("03/04/91"));
  ASSERT_EQ(run.run({"-a"}), 0);
  ASSERT_EQ(run.screens.size(), 2u);  // " Too Many Accessories " and the final menu
  const Screen& box = run.screens[0];
  EXPECT_EQ(text(box, 4, 29, 22), " Too Many Accessories ");
  EXPECT_EQ(text(box, 1, 21, 24), "Processing Input For Mar");
  EXPECT_TRUE(attrs_are(box, 1, 21, 24, 0x8E));
  EXPECT_EQ(text(box, 2, 3, 5), "Found");  // no report has been written yet
  EXPECT_EQ(text(run.screens[1], 1, 21, 13), "Mar Completed");

  EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG", "STATS.011"}));
  const std::string report = run.read("STATS.011");
  const auto at = [&](const std::string& s) { return report.find(s); };
  ASSERT_NE(at("  1 CIS "), std::string::npos);
  EXPECT_LT(at("  1 CIS "), at("  2 GENIE "));
  EXPECT_LT(at("  2 GENIE "), at("  3 BIX "));
  EXPECT_EQ(report_screen_copy(report), screen_copy(with_found_row_cleared(run.screens[1])));
}

// ---------------------------------------------------------------- filters

// Which transfers a filtered run records, as file name and direction.
std::vector<std::string> recorded_transfers(const std::vector<std::string>& args) {
  using namespace tallex_test;
  const std::string d = "04/01/91";
  TallexRun run("");
  run.write("COM-AND.LOG", loaded(d) + connect(d, "CIS") + transfer(d, "Upl", "A.ZIP") +
                               transfer(d, "Dnl", "B.ZIP", 12000, "00:00:50", "KERMIT") + disconnect(d) +
                               connect(d, "GENIE") + transfer(d, "Upl", "C.ZIP") + disconnect(d) +
                               event(d, "* BBS script loaded") + connect(d, "CIS") + transfer(d, "Upl", "D.ZIP") +
                               transfer(d, "Dnl", "E.ZIP") + disconnect(d) + transfer(d, "Dnl", "F.ZIP"));
  if (run.run(args) != 0) return {"run failed"};
  std::vector<std::string> out;
  // The report's transfer rows: date, time, direction, file name.
  for (const auto& line : lines_of(run.read("STATS.041")))
    if (line.size() > 30 && line.substr(0, 9) == d + " " && (line.substr(15, 4) == "Upl " || line.substr(15, 4) == "Dnl "))
      out.push_back(line.substr(15, 3) + " " + line.substr(19, 5));
  return out;
}

TEST(Filters, ServiceProtocolAndDirectionWithTheScriptSwap) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> transfers;
  };
  const Case cases[] = {
      {{}, {"Upl A.ZIP", "Dnl B.ZIP", "Upl C.ZIP", "Dnl D.ZIP", "Upl E.ZIP"}},
      {{"-E", "CIS\"more"}, {"Upl A.ZIP", "Dnl B.ZIP", "Dnl D.ZIP", "Upl E.ZIP"}},
      {{"-E", "cis"}, {}},
      {{"-P", "ZMODEM"}, {"Upl A.ZIP", "Upl C.ZIP", "Dnl D.ZIP", "Upl E.ZIP"}},
      {{"-U"}, {"Upl A.ZIP", "Upl C.ZIP", "Upl E.ZIP"}},
      {{"-d"}, {"Dnl B.ZIP", "Dnl D.ZIP"}},
      {{"-E", "GENIE", "-u"}, {"Upl C.ZIP"}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    EXPECT_EQ(recorded_transfers(c.args), c.transfers) << label;
  }
}

// ---------------------------------------------------------------- full lists

TEST(FullLists, EveryAbortPastFiveHundredShowsItsBoxAndTakesOneKey) {
  using namespace tallex_test;
  const std::string d = "05/06/91";
  TallexRun run("F1 F2 F3");
  run.write("COM-AND.LOG", loaded(d) + connect(d, "CIS") + repeat(aborted(d, "Upl"), 502) + transfer(d, "Dnl"));
  ASSERT_EQ(run.run({}), 0);
  ASSERT_EQ(run.screens.size(), 5u);  // two boxes, the menu, the abort list, the menu
  for (int i : {0, 1}) {
    EXPECT_EQ(text(run.screens[i], 4, 31, 19), "\xBA Too Many Aborts \xBA");
    EXPECT_TRUE(attrs_are(run.screens[i], 4, 32, 17, 0x4F));
    EXPECT_EQ(ch(run.screens[i], 3, 31), 0xC9);
    EXPECT_EQ(ch(run.screens[i], 3, 49), 0xBB);
  }
  const Screen& aborts = run.screens[3];  // F3 reached the menu whole
  EXPECT_EQ(text(aborts, 8, 4, 17), " Transfer Aborts ");
  EXPECT_EQ(text(aborts, 1, 20, 11), " Protocols ");
  EXPECT_EQ(text(aborts, 24, 0, 13), "\xBAPgUp/\x18\xBAHome\xBA");
  EXPECT_EQ(run.t->stats.store.totals.abort_count, 500);
  EXPECT_EQ(run.t->stats.store.totals.transfer_count, 1);  // the untagged line after them
  int rows = 0;
  for (const auto& line : lines_of(run.read("STATS.051")))
    if (line.find("Other Side Cancelled") != std::string::npos) ++rows;
  EXPECT_EQ(rows, 500);
}

TEST(FullLists, SevenHundredTransfersToldOncePerMonthAndReadingGoesOn) {
  using namespace tallex_test;
  TallexRun run("a Esc b");
  run.write("COM-AND.LOG", loaded("06/01/91") + connect("06/01/91", "CIS") + repeat(transfer("06/01/91", "Dnl"), 702) +
                               connect("07/01/91", "CIS") + repeat(transfer("07/01/91", "Upl"), 701) +
                               accessory("07/02/91"));
  ASSERT_EQ(run.run({}), 0);
  ASSERT_EQ(run.screens.size(), 4u);
  for (int i : {0, 2}) {
    EXPECT_EQ(text(run.screens[i], 4, 30, 20), " Too Many Transfers ");
    EXPECT_TRUE(attrs_are(run.screens[i], 4, 30, 20, 0x4F));
  }
  EXPECT_EQ(text(run.screens[1], 1, 21, 13), "Jun Completed");
  EXPECT_EQ(text(run.screens[3], 1, 21, 13), "Jul Completed");
  EXPECT_EQ(run.t->stats.store.totals.transfer_count, 700);
  EXPECT_EQ(run.t->stats.store.totals.accessory_count, 1);  // read after the full list
  for (const char* name : {"STATS.061", "STATS.071"}) {
    int rows = 0;
    for (const auto& line : lines_of(run.read(name)))
      if (line.find(" FILE.ZIP ") != std::string::npos) ++rows;
    EXPECT_EQ(rows, 700) << name;
  }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- help

TEST(HelpSwitch, ColourHelpThenTheIdleDisplayMonochromeHelpAlone) {
  struct Case {
    std::vector<std::string> args;
    std::size_t key_reads;
    int first_row_attr, prompt_attr;
  };
  const Case cases[] = {
      {{"-H"}, 2, 2, 0x83},
      {{"-h", "-S", "mono"}, 2, 2, 0x83},  // switches after -H are never read
      {{"-S", "mono", "-H"}, 1, 7, 0x87},
  };
  for (const Case& c : cases) {
    TallexRun run("");
    run.write("COM-AND.LOG", two_month_log());
    ASSERT_EQ(run.run(c.args), 0);
    ASSERT_EQ(run.screens.size(), c.key_reads) << c.args.size();
    const Screen& help = run.screens[0];
    EXPECT_EQ(text(help, 0, 3, 12), " TALLEX 2.6 ");
    EXPECT_EQ(attr(help, 0, 3), c.first_row_attr == 2 ? 14 : 7);
    // Help row i at screen row i + 1, column 3; attributes 2, 3, ... 7, 2, ...
    EXPECT_EQ(text(help, 3, 3, 15), "Command Options");
    EXPECT_EQ(attr(help, 2, 3), c.first_row_attr);
    EXPECT_EQ(attr(help, 3, 3), c.first_row_attr == 2 ? 3 : 7);
    EXPECT_EQ(attr(help, 7, 3), 7);
    EXPECT_EQ(attr(help, 8, 3), c.first_row_attr == 2 ? 2 : 7);
    EXPECT_EQ(text(help, 21, 3, 68), std::string(68, ' '));
    EXPECT_EQ(attr(help, 21, 70), c.first_row_attr == 2 ? 3 : 7);
    EXPECT_EQ(text(help, 22, 3, 19), "Any Key To Continue");
    EXPECT_TRUE(attrs_are(help, 22, 3, 19, c.prompt_attr));
    EXPECT_EQ(ch(help, 23, 1), 0xC8);
    if (c.key_reads == 2) {
      // One step of the idle display on the cleared screen: cell 41 in attribute 1.
      const Screen& idle = run.screens[1];
      EXPECT_EQ(ch(idle, 0, 41), ' ');
      EXPECT_EQ(attr(idle, 0, 41), 1);
      EXPECT_EQ(ch(idle, 0, 40), 0);
      EXPECT_EQ(ch(idle, 1, 1), 0);  // the help window closed back onto the blank screen
    }
    EXPECT_FALSE(run.exists("STATS.011"));
  }
}

// ---------------------------------------------------------------- menu keys

TEST(MenuKeys, HelpReturnsToTheMenuAfterAWholeKey) {
  TallexRun run("H F1 Esc");
  run.write("COM-AND.LOG", two_month_log());
  ASSERT_EQ(run.run({"-a"}), 0);
  ASSERT_EQ(run.screens.size(), 3u);
  EXPECT_EQ(text(run.screens[1], 3, 3, 15), "Command Options");
  EXPECT_EQ(text(run.screens[2], 0, 0, 2000), text(run.screens[0], 0, 0, 2000));
  EXPECT_EQ(run.backend.beeps, 0);
  EXPECT_TRUE(run.exists("STATS.011"));
}

TEST(MenuKeys, GraphLetterBeepsAndShowsSelectionHelp) {
  TallexRun run("G Right g Esc");
  run.write("COM-AND.LOG", two_month_log());
  ASSERT_EQ(run.run({"-A"}), 0);
  ASSERT_EQ(run.screens.size(), 5u);
  EXPECT_EQ(run.backend.beeps, 2);
  const Screen& help = run.screens[1];
  EXPECT_EQ(text(help, 6, 32, 16), " Selection Help ");
  EXPECT_EQ(text(help, 7, 23, 34), " --- Keys -- - Display/Actions    ");
  EXPECT_EQ(text(help, 16, 23, 34), "           H - Command Line Help  ");
  EXPECT_EQ(text(help, 17, 30, 21), " Any Key To Continue ");
  EXPECT_TRUE(attrs_are(help, 17, 30, 21, 0xF0));
  EXPECT_TRUE(attrs_are(help, 7, 23, 34, 0x70));
  EXPECT_EQ(ch(help, 6, 22), 0xC9);
  EXPECT_EQ(ch(help, 17, 57), 0xBC);
  // Right was taken whole: the menu is back as it was.
  EXPECT_EQ(text(run.screens[2], 0, 0, 2000), text(run.screens[0], 0, 0, 2000));
}

TEST(MenuKeys, PrintScreenFromTheMenuAndFromAListView) {
  TallexRun run("F8 F1 F8 Esc");
  run.write("COM-AND.LOG", two_month_log());
  ASSERT_EQ(run.run({"-A"}), 0);
  ASSERT_EQ(run.screens.size(), 5u);
  // The notices were closed: the screen is as before each copy.
  EXPECT_EQ(text(run.screens[1], 0, 0, 2000), text(run.screens[0], 0, 0, 2000));
  EXPECT_EQ(text(run.screens[3], 0, 0, 2000), text(run.screens[2], 0, 0, 2000));
  std::string expected;
  for (int i : {0, 2}) {
    for (const auto& line : screen_copy(run.screens[static_cast<std::size_t>(i)])) expected += line + "\r\n";
    expected += "\f";
  }
  EXPECT_EQ(run.read("printer.prn"), expected);
  // The list view's copy: its title row is left out, its header row is in.
  EXPECT_NE(expected.find("\r\nCon Service Name   No. FTS"), std::string::npos);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- what views leave behind

// At a month change the notice is the top window, so the processing window's
// image is the one taken when the notice opened, before the month line was
// written: a view that covers row 1 brings the title back when it closes.
TEST(MonthChange, ViewsClosingOverTheNoticeBringBackTheTitle) {
  TallexRun run("F2 Esc H x G y Esc");
  run.write("COM-AND.LOG", two_month_log());
  ASSERT_EQ(run.run({}), 0);
  ASSERT_EQ(run.screens.size(), 8u);  // menu, files, menu, help, menu, selection help, menu, final menu
  const Screen& before = run.screens[0];
  const Screen& after_legend = run.screens[2];
  EXPECT_EQ(text(after_legend, 1, 21, 36), "Processing Input For Jan" + std::string(12, ' '));
  EXPECT_TRUE(attrs_are(after_legend, 1, 21, 24, 0x8E));
  EXPECT_TRUE(attrs_are(after_legend, 1, 45, 7, 3));     // the legend's columns
  EXPECT_TRUE(attrs_are(after_legend, 1, 52, 5, 0x0C));  // the month line beyond them
  EXPECT_EQ(text(after_legend, 3, 0, 80 * 21), text(before, 3, 0, 80 * 21));
  expect_colour_menu_bar(after_legend);

  const Screen& after_help = run.screens[4];
  EXPECT_EQ(text(after_help, 1, 21, 36), "Processing Input For Jan" + std::string(12, ' '));
  EXPECT_TRUE(attrs_are(after_help, 1, 45, 12, 3));
  EXPECT_EQ(text(after_help, 4, 32, 17), " ESC to Continue ");
  expect_colour_menu_bar(after_help);
  // The Selection Help box covers no part of row 1.
  EXPECT_EQ(text(run.screens[6], 0, 0, 2000), text(after_help, 0, 0, 2000));

  const auto copy = report_screen_copy(run.read("STATS.011"));
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(copy[0], std::string(19, ' ') + "Processing Input For Jan");
}

// A transfer without a protocol name takes the first empty slot, here the
// last one, whose row is the title's, and leaves it without a name: its figures cover the title until the next
// connect line writes the title again, and the image a closing view brings
// back shows it so.
TEST(MonthChange, TheNextConnectWritesTheTitleOverTheLastSlotsFigures) {
  using namespace tallex_test;
  TallexRun run("F2 Esc");
  std::string learned;  // the empty slots before the last
  for (const char* name : {"JMODEM", "HS Link", "BIMODEM"})
    learned += transfer("01/05/91", "Dnl", "FILE.ZIP", 12000, "00:00:50", name);
  run.write("COM-AND.LOG", loaded("01/05/91") + connect("01/05/91", "CIS") + learned +
                               transfer("01/05/91", "Dnl", "FILE.ZIP", 12000, "00:00:50", "") +
                               disconnect("01/05/91") + connect("01/06/91", "CIS") + disconnect("01/06/91") +
                               loaded("02/01/91"));
  ASSERT_EQ(run.run({}), 0);
  ASSERT_GE(run.screens.size(), 3u);
  EXPECT_EQ(text(run.screens[2], 1, 21, 24), "Processing Input For Jan");
  EXPECT_EQ(text(run.screens[2], 1, 45, 27), "2,000        50   240 100.0");  // the slot's figures beyond it
}

// The rows of a list take 2, 3, ... 7, 2, ... from the first row after the
// menu key, across pages, and start again at 2 for the next key.
TEST(ListViews, RowColourRunsAcrossPagesAndRestartsWithEveryKey) {
  TallexRun run("F1 PgDn Esc F1 Esc");
  run.write("COM-AND.LOG", services_log(13));
  ASSERT_EQ(run.run({}), 0);
  ASSERT_EQ(run.screens.size(), 6u);
  const Screen& first = run.screens[1];
  for (int row = 0; row < 12; ++row) EXPECT_EQ(attr(first, 10 + row, 2), 2 + row % 6) << row;
  const Screen& second = run.screens[2];
  EXPECT_EQ(text(second, 10, 2, 20), " 13 SERVICE 13      ");
  EXPECT_EQ(attr(second, 10, 2), 2);  // row 13 of the list continues the cycle: 7 then 2
  EXPECT_TRUE(attrs_are(second, 11, 2, 76, 2));  // blank rows in the list attribute
  EXPECT_EQ(attr(run.screens[4], 10, 2), 2);
  EXPECT_EQ(text(run.screens[4], 10, 2, 20), text(first, 10, 2, 20));
  // The paging line, white on blue after 69 blanks in 7.
  EXPECT_EQ(text(first, 24, 0, 69),
            "\xBAPgUp/\x18\xBAHome\xBAPgDn/\x19\xBA"
            "End\xBA        \xBA"
            "ESC=Main  \xBA          \xBA"
            "F10=Terminate\xBA");
  EXPECT_TRUE(attrs_are(first, 24, 0, 69, 0x17));
}

// The bar characters of both charts keep cycling across openings and months.
TEST(Charts, CyclePositionsOutliveTheMenuAndTheMonth) {
  TallexRun run("F6 Esc Esc F6 Esc");
  run.write("COM-AND.LOG", two_month_log() + tallex_test::connect("02/01/91", "GENIE") +
                               tallex_test::transfer("02/01/91", "Upl"));
  ASSERT_EQ(run.run({}), 0);
  ASSERT_EQ(run.screens.size(), 6u);
  const Screen& jan = run.screens[1];
  const Screen& feb = run.screens[4];
  // ZMODEM is slot 11: window row 11 of the chart, screen row 16; the bar from column 23.
  EXPECT_EQ(text(jan, 16, 2, 21), "        ZMODEM 100.0 ");
  EXPECT_EQ(text(jan, 16, 23, 51), std::string(50, '\xB1') + " ");
  EXPECT_EQ(text(jan, 20, 2, 21), "   Overall Avg 100.0 ");
  EXPECT_EQ(text(jan, 20, 23, 50), std::string(50, '\xDB'));
  EXPECT_EQ(attr(jan, 20, 23), 7);
  EXPECT_EQ(text(feb, 16, 23, 50), std::string(50, '\xB2'));
  EXPECT_EQ(text(feb, 20, 23, 50), std::string(50, '\xB0'));
}

}  // namespace

namespace {

TEST(MonthChange, WhichKeysEndTheProgramAtTheChange) {
  struct Case {
    const char* keys;
    bool terminates;
  };
  const Case cases[] = {
      {"X", true},          {"x", true},         {"F1 F10", true},      {"F2 F10", true},
      {"F7 F10", true},     {"q", false},        {"F6 F10 Esc Esc", false},
      {"F3 Q Esc", false},
  };
  for (const Case& c : cases) {
    TallexRun run(c.keys);
    run.write("COM-AND.LOG", two_month_log());
    ASSERT_EQ(run.run({}), 0) << c.keys;
    EXPECT_EQ(run.exists("STATS.021"), !c.terminates) << c.keys;
    EXPECT_NE(run.read("STATS.011").find("  1 CIS "), std::string::npos) << c.keys;
    // After Terminate the viewer is not shown again for February.
    EXPECT_EQ(run.screens_showing("Feb Completed"), c.terminates ? 0 : 1) << c.keys;
  }
}

}  // namespace
