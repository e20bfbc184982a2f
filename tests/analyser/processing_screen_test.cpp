/*
 * Runs the whole analyser on a short log, or on none, and checks the processing screen cell by
 * cell for text and attribute. Both tests make a colour and a monochrome pass with a new TallexRun
 * each time, so no screen carries over from one pass to the next. One table of expected cells
 * serves both passes, since only the attributes differ.
 */
#include <gtest/gtest.h>

#include <string>

#include "log_lines.h"
#include "support/tallex_run.h"

namespace {

using test_support::TallexRun;
namespace L = tallex_test;

// A run of cells on one row, left to right. Blanks in the text are expected cells too: "  1"
// checks a counter's padding as well as its value.
struct Cell {
  int row, col;  // screen position
  const char* text;
  int colour;  // attribute on a colour display; 7 on a monochrome one
};

// The processing screen as the last viewer finds it after a short month.
constexpr Cell kCells[] = {
    {0, 3, " TALLEX 2.6 ", 14},
    {2, 3, "Found", 3},
    {2, 21, "DISCONNECT    ", 3},
    {3, 3, "Dialnames", 5},
    {3, 21, "  1", 5},
    {3, 26, "Calls", 14},
    {3, 35, "  1", 14},
    {4, 3, "Dialnumbers", 2},
    {4, 21, "  1", 2},
    {5, 3, "Accessories", 4},
    {6, 3, "Downloads", 6},
    {6, 21, "  1", 6},
    {6, 45, "Total", 2},
    {6, 55, "Total", 9},
    {6, 63, "AVG", 5},
    {6, 68, "AVG", 14},
    {7, 3, "Uploads", 7},
    {7, 21, "  2", 7},
    {7, 26, "Aborts", 4},
    {7, 45, "Bytes", 2},
    {7, 55, "Secs", 9},
    {7, 63, "CPS", 5},
    {7, 68, "EFF", 14},
    {8, 3, "WXMODEM", 5},
    {9, 3, "XMODEM  crc", 2},
    {16, 3, "Batch YMODEM", 4},
    {18, 3, "ZMODEM", 6},
    {18, 21, "  3", 6},
    {22, 3, "File Transfers", 7},
    {22, 21, "  3", 7},
};

TEST(ProcessingScreen, LabelsCountersAndAttributes) {
  const std::string date = "01/15/91";
  // One download and two uploads give the counters 1 and 2; their sum is the 3 expected for both
  // ZMODEM and File Transfers.
  const std::string log = L::loaded(date) + L::connect(date, "BOARD") + L::transfer(date, "Dnl") +
                          L::transfer(date, "Upl") + L::transfer(date, "Upl") + L::disconnect(date);
  for (const bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    TallexRun run;
    run.write("COM-AND.LOG", log);
    ASSERT_EQ(run.run(mono ? std::vector<std::string>{"-s", "mono"} : std::vector<std::string>{}), 0);
    // A single key read means the viewer waited once, so back() below has a screen to return.
    ASSERT_EQ(run.key_reads(), 1);
    const auto& screen = run.screens.back();
    for (const Cell& c : kCells) {
      const int len = static_cast<int>(std::string(c.text).size());
      EXPECT_EQ(TallexRun::text(screen, c.row, c.col, len), c.text) << c.row << "," << c.col;
      for (int i = 0; i < len; ++i)
        EXPECT_EQ(TallexRun::attr(screen, c.row, c.col + i), mono ? 7 : c.colour) << c.text;
    }
    // The frame of the full-screen window, in the processing colour.
    for (const auto& [row, col] : {std::pair{0, 0}, {0, 78}, {23, 0}, {23, 78}, {12, 0}})
      EXPECT_EQ(TallexRun::attr(screen, row, col), mono ? 7 : 3);
  }
}

TEST(ProcessingScreen, ProcessingInputLabelBlinks) {
  for (const bool mono : {false, true}) {
    TallexRun run;  // no log: the message box shows the screen as drawn
    run.run(mono ? std::vector<std::string>{"-S", "MONO"} : std::vector<std::string>{});
    ASSERT_EQ(run.screens.size(), 1u);
    const auto& screen = run.screens[0];
    EXPECT_EQ(TallexRun::text(screen, 1, 21, 17), "Processing Input ");
    // Blinking adds 0x80 to the colour: 0x80 + 3 = 0x83, and 0x80 + 7 = 0x87. Column 36 is the
    // label's last letter.
    EXPECT_EQ(TallexRun::attr(screen, 1, 21), mono ? 0x87 : 0x83);
    EXPECT_EQ(TallexRun::attr(screen, 1, 36), mono ? 0x87 : 0x83);
    EXPECT_EQ(TallexRun::attr(screen, 0, 3), mono ? 7 : 14);
  }
}

}  // namespace
