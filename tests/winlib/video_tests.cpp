/*
 * Drives the vid_* calls and the screen startup and shutdown pair, then compares the console's
 * cells, attributes, cursor and mode with exact values. Each test builds its own Machine, passes
 * m.w to the calls and reads the effect back through m.con.video or the row and attr helpers, so
 * no screen state passes between tests. Cells not yet written are expected to hold a blank with
 * attribute 0x07, which is how the tests notice a write that went too far.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/window_machine.h"

using Machine = test_support::QuietWindowMachine;

TEST(VidPutString, WritesFromTheStartCellAndRefusesOffScreenStarts) {
  struct Case {
    int row, col;
    const char* text;
    int result;
  };
  // The accepted starts are the first and last cells of the 25 by 80 screen; each refused one lies
  // a single step past one edge, so a bound that is off by one shows.
  const Case cases[] = {
      {24, 79, "x", 1}, {0, 0, "ab", 1}, {25, 0, "x", 0}, {0, 80, "x", 0}, {-1, 5, "x", 0}, {5, -1, "x", 0},
  };
  for (const Case& c : cases) {
    Machine m;
    const auto before = m.con.video.memory;
    EXPECT_EQ(vid_put_string(m.w, c.text, 0x1F, static_cast<std::int16_t>(c.row), static_cast<std::int16_t>(c.col)),
              c.result)
        << c.row << "," << c.col;
    if (c.result == 0) {
      EXPECT_EQ(m.con.video.memory, before) << c.row << "," << c.col;
    } else {
      EXPECT_EQ(m.con.video.ch(c.row, c.col), static_cast<std::uint8_t>(c.text[0]));
      EXPECT_EQ(m.attr(c.row, c.col), 0x1F);
    }
  }
}

TEST(VidPutString, ContinuesOnTheNextRowAndStopsAtTheLastCell) {
  Machine m;
  // Ninety characters from column 0 fill the 80 cells of row 3 and leave ten for row 4, so column
  // 9 is the last one written and column 10 keeps its old attribute.
  const std::string ninety(90, 'q');
  vid_put_string(m.w, ninety.c_str(), 0x70, 3, 0);
  EXPECT_EQ(m.row(3), std::string(80, 'q'));
  EXPECT_EQ(m.row(4, 0, 10), std::string(10, 'q') + " ");
  EXPECT_EQ(m.attr(4, 9), 0x70);
  EXPECT_EQ(m.attr(4, 10), 0x07);

  // Past the last cell nothing is written (the sanitizer build sees overruns).
  const std::string long_text(200, 'z');
  // Only ten cells remain from column 70, yet the result is still 1: it tells whether the start
  // cell was valid, not whether the whole text fitted.
  EXPECT_EQ(vid_put_string(m.w, long_text.c_str(), 7, 24, 70), 1);
  EXPECT_EQ(m.row(24, 70, 79), std::string(10, 'z'));
}

TEST(VidCells, ReadersSignExtendAndReadZeroOffScreen) {
  Machine m;
  m.con.video.ch(2, 3) = 0xC9;
  m.con.video.attr(2, 3) = 0x4F;
  // 0xC9 is 201, and sign extension of the byte gives 201 - 256 = -55; 0x4F below stays positive
  // because its top bit is clear.
  EXPECT_EQ(vid_char_at(m.w, 2, 3), -55);
  EXPECT_EQ(vid_attr_at(m.w, 2, 3), 0x4F);
  m.con.video.attr(2, 3) = 0x9F;
  EXPECT_EQ(vid_attr_at(m.w, 2, 3), static_cast<std::int16_t>(0x9F - 0x100));
  for (auto [r, c] : {std::pair{25, 0}, {0, 80}, {-1, 0}, {0, -1}, {1000, 1000}}) {
    EXPECT_EQ(vid_char_at(m.w, static_cast<std::int16_t>(r), static_cast<std::int16_t>(c)), 0);
    EXPECT_EQ(vid_attr_at(m.w, static_cast<std::int16_t>(r), static_cast<std::int16_t>(c)), 0);
  }
}

TEST(VidFill, FillsTheInclusiveRectangleAndSkipsCellsOffScreen) {
  Machine m;
  // The arguments run first row, last row, first column, last column: rows 2 to 3, columns 5 to 7.
  vid_fill(m.w, 2, 3, 5, 7, '#', 0x1E);
  EXPECT_EQ(m.row(2, 4, 8), " ### ");
  EXPECT_EQ(m.row(3, 4, 8), " ### ");
  EXPECT_EQ(m.row(4, 4, 8), "     ");
  EXPECT_EQ(m.attr(3, 7), 0x1E);

  Machine edge;
  // Only rows 0 to 1 and columns 77 to 79 of this rectangle are on the screen.
  vid_fill(edge.w, -2, 1, 77, 85, '#', 0x1E);
  EXPECT_EQ(edge.row(0, 76, 79), " ###");
  EXPECT_EQ(edge.row(1, 76, 79), " ###");
  EXPECT_EQ(edge.row(2, 0, 2), "   ");  // no spill into the next row's first columns
}

TEST(VidScreen, ClearAndModeSet) {
  Machine m;
  m.pattern();
  vid_clear_screen(m.w);
  for (std::uint8_t b : m.con.video.memory) ASSERT_EQ(b, 0);

  // Moves the cursor off the origin first, so that finding it at 0,0 afterwards proves the mode
  // set homed it.
  vid_set_cursor(m.w, 10, 20, 0);
  vid_set_mode(m.w, 7);
  EXPECT_EQ(vid_get_mode(m.w), 7);
  EXPECT_EQ(m.row(12), std::string(80, ' '));
  EXPECT_EQ(m.attr(12, 40), 0x07);
  std::int16_t row = -1, col = -1;
  vid_get_cursor(m.w, row, col, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
}

TEST(VidCursor, ShapeOneZeroParksTheCursorBelowTheScreen) {
  Machine m;
  vid_set_cursor(m.w, 4, 9, 0);
  vid_set_cursor_shape(m.w, 6, 7);
  std::int16_t row = 0, col = 0, start = 0, end = 0;
  vid_get_cursor(m.w, row, col, 0);
  EXPECT_EQ(row, 4);
  vid_set_cursor_shape(m.w, 1, 0);
  vid_get_cursor(m.w, row, col, 0);
  vid_get_cursor_shape(m.w, start, end, 0);
  EXPECT_EQ(row, 26);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 0);
}

TEST(VidInit, GeometryFrameLimitsAndMonoSegment) {
  const char* old = std::getenv("MONO");
  // Copied before setenv, which may invalidate the pointer from getenv; old then serves only to
  // tell whether the variable existed.
  const std::string saved = old ? old : "";
  setenv("MONO", "", 1);
  Machine with;
  EXPECT_TRUE(with.w.mono_segment);
  unsetenv("MONO");
  Machine without;
  EXPECT_FALSE(without.w.mono_segment);
  EXPECT_EQ(without.w.rows, 25);
  EXPECT_EQ(without.w.cols, 80);
  EXPECT_EQ(without.w.frame_left_limit, 1);
  EXPECT_EQ(without.w.frame_right_limit, 1);
  if (old) setenv("MONO", saved.c_str(), 1);
}

class ScreenStartup : public testing::TestWithParam<bool> {};

TEST_P(ScreenStartup, SavesClearsHidesAndRestores) {
  const bool no_restore = GetParam();
  Machine m;
  m.pattern();
  const auto user_screen = m.con.video.memory;
  // Set directly, because vid_set_mode would blank the pattern that has to be saved.
  m.con.video.mode = 7;
  vid_set_cursor(m.w, 12, 34, 0);
  vid_set_cursor_shape(m.w, 11, 12);

  screen_startup(m.w);
  EXPECT_EQ(m.w.startup.mode, 7);
  EXPECT_EQ(m.w.startup.cursor_row, 12);
  EXPECT_EQ(m.w.startup.cursor_col, 34);
  EXPECT_EQ(m.w.startup.cursor_start, 11);
  EXPECT_EQ(m.w.startup.cursor_end, 12);
  EXPECT_EQ(m.con.video.cursor_row, 26);
  for (std::uint8_t b : m.con.video.memory) ASSERT_EQ(b, 0);

  vid_put_string(m.w, "program output", 0x1F, 5, 5);
  m.con.video.mode = 3;
  screen_shutdown(m.w, no_restore);
  EXPECT_EQ(m.con.video.mode, 7);
  EXPECT_EQ(m.con.video.cursor_start, 11);
  EXPECT_EQ(m.con.video.cursor_end, 12);
  EXPECT_EQ(m.be.presents_forced, 1);
  // Mode and cursor shape come back either way; the flag decides between the saved cells and
  // position and a blank screen with the cursor at the origin.
  if (no_restore) {
    EXPECT_EQ(m.row(5), std::string(80, ' '));
    EXPECT_EQ(m.con.video.cursor_row, 0);
    EXPECT_EQ(m.con.video.cursor_col, 0);
  } else {
    EXPECT_EQ(m.con.video.memory, user_screen);
    EXPECT_EQ(m.con.video.cursor_row, 12);
    EXPECT_EQ(m.con.video.cursor_col, 34);
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutNoRestore, ScreenStartup, testing::Bool());
