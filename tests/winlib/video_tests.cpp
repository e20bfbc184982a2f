/*
 * Checks the video layer on a screen of 25 rows by 80 columns, where each cell is a character byte
 * followed by an attribute byte. The tests call the library through the machine's window state and
 * then read the console's cells, cursor and mode directly. They cover writing and reading cells,
 * filling, cursor movement, saving and restoring the user's screen at startup and shutdown, and
 * the same string writing on a buffer owned by the caller. What happens at and beyond the screen
 * edges runs through many of them.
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
  // The starts are the last cell, the first cell, and one step beyond each of the four sides.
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
  // From column 0 of row 3, 80 characters fill that row and the other 10 go to row 4, so column 10
  // there keeps its old attribute.
  const std::string ninety(90, 'q');
  vid_put_string(m.w, ninety.c_str(), 0x70, 3, 0);
  EXPECT_EQ(m.row(3), std::string(80, 'q'));
  EXPECT_EQ(m.row(4, 0, 10), std::string(10, 'q') + " ");
  EXPECT_EQ(m.attr(4, 9), 0x70);
  EXPECT_EQ(m.attr(4, 10), 0x07);

  // Past the last cell nothing is written (the sanitizer build sees overruns).
  const std::string long_text(200, 'z');
  // Only ten cells remain from column 70, so 190 characters are dropped. The result is still 1,
  // because it depends on the start cell and not on how much fitted.
  EXPECT_EQ(vid_put_string(m.w, long_text.c_str(), 7, 24, 70), 1);
  EXPECT_EQ(m.row(24, 70, 79), std::string(10, 'z'));
}

TEST(VidCells, ReadersSignExtendAndReadZeroOffScreen) {
  Machine m;
  m.con.video.ch(2, 3) = 0xC9;
  m.con.video.attr(2, 3) = 0x4F;
  // Bytes from 0x80 up come back negative: 0xC9 is 201, and 201 - 256 is -55. A caller comparing
  // with a character code must allow for this.
  EXPECT_EQ(vid_char_at(m.w, 2, 3), -55);
  EXPECT_EQ(vid_attr_at(m.w, 2, 3), 0x4F);
  m.con.video.attr(2, 3) = 0x9F;
  EXPECT_EQ(vid_attr_at(m.w, 2, 3), static_cast<std::int16_t>(0x9F - 0x100));
  // Off the screen both readers return 0, which a caller cannot tell from a cell that holds 0.
  for (auto [r, c] : {std::pair{25, 0}, {0, 80}, {-1, 0}, {0, -1}, {1000, 1000}}) {
    EXPECT_EQ(vid_char_at(m.w, static_cast<std::int16_t>(r), static_cast<std::int16_t>(c)), 0);
    EXPECT_EQ(vid_attr_at(m.w, static_cast<std::int16_t>(r), static_cast<std::int16_t>(c)), 0);
  }
}

TEST(VidFill, FillsTheInclusiveRectangleAndSkipsCellsOffScreen) {
  Machine m;
  // The arguments run top, bottom, left, right: rows 2 to 3 and columns 5 to 7.
  vid_fill(m.w, 2, 3, 5, 7, '#', 0x1E);
  EXPECT_EQ(m.row(2, 4, 8), " ### ");
  EXPECT_EQ(m.row(3, 4, 8), " ### ");
  EXPECT_EQ(m.row(4, 4, 8), "     ");
  EXPECT_EQ(m.attr(3, 7), 0x1E);

  Machine edge;
  // A rectangle partly off the screen is clipped, not refused; only rows 0 and 1 and columns 77 to
  // 79 remain.
  vid_fill(edge.w, -2, 1, 77, 85, '#', 0x1E);
  EXPECT_EQ(edge.row(0, 76, 79), " ###");
  EXPECT_EQ(edge.row(1, 76, 79), " ###");
  EXPECT_EQ(edge.row(2, 0, 2), "   ");  // no spill into the next row's first columns
}

TEST(VidScreen, ClearAndModeSet) {
  Machine m;
  m.pattern();
  vid_clear_screen(m.w);
  // Clearing zeroes attributes as well as characters, whereas setting a mode below leaves blanks
  // in attribute 0x07.
  for (std::uint8_t b : m.con.video.memory) ASSERT_EQ(b, 0);

  vid_set_cursor(m.w, 10, 20, 0);
  vid_set_mode(m.w, 7);
  EXPECT_EQ(vid_get_mode(m.w), 7);
  EXPECT_EQ(m.row(12), std::string(80, ' '));
  EXPECT_EQ(m.attr(12, 40), 0x07);
  // Starting from -1 shows that the zeros were really written by vid_get_cursor.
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
  // Row 26 lies past the last row, 24, which hides the cursor. The shape set before this one left
  // the row at 4.
  vid_set_cursor_shape(m.w, 1, 0);
  vid_get_cursor(m.w, row, col, 0);
  vid_get_cursor_shape(m.w, start, end, 0);
  EXPECT_EQ(row, 26);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 0);
}

TEST(VidInit, GeometryFrameLimitsAndMonoSegment) {
  const char* old = std::getenv("MONO");
  // Copied before the environment changes, because setenv and unsetenv may invalidate the pointer
  // from getenv. After that, old only tells whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("MONO", "", 1);
  // The variable is looked at while the machine is being built, so it has to be set or removed
  // beforehand.
  Machine with;
  EXPECT_TRUE(with.w.mono_segment);
  unsetenv("MONO");
  Machine without;
  EXPECT_FALSE(without.w.mono_segment);
  EXPECT_EQ(without.w.rows, 25);
  EXPECT_EQ(without.w.cols, 80);
  EXPECT_EQ(without.w.frame_left_limit, 1);
  EXPECT_EQ(without.w.frame_right_limit, 1);
  // If the variable was absent at the start, the unsetenv above has already put things back.
  if (old) setenv("MONO", saved.c_str(), 1);
}

// The parameter is the no_restore flag passed to screen_shutdown.
class ScreenStartup : public testing::TestWithParam<bool> {};

TEST_P(ScreenStartup, SavesClearsHidesAndRestores) {
  const bool no_restore = GetParam();
  Machine m;
  m.pattern();
  const auto user_screen = m.con.video.memory;
  // Mode, cursor place and cursor shape get unusual values before startup, so the saved fields can
  // be told from defaults.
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

  // Output and a changed mode give shutdown something to undo.
  vid_put_string(m.w, "program output", 0x1F, 5, 5);
  m.con.video.mode = 3;
  screen_shutdown(m.w, no_restore);
  // Mode and cursor shape come back with either flag; only the cells and the cursor position
  // depend on it.
  EXPECT_EQ(m.con.video.mode, 7);
  EXPECT_EQ(m.con.video.cursor_start, 11);
  EXPECT_EQ(m.con.video.cursor_end, 12);
  EXPECT_EQ(m.be.presents_forced, 1);
  if (no_restore) {
    // Without the restore the screen is left blank with the cursor in the first cell.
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

TEST(VidFurther, PageBorderAndCursorMovesStopAtTheEdges) {
  Machine m;
  vid_set_page(m.w, 2);
  EXPECT_EQ(vid_get_page(m.w), 2);
  vid_set_border(m.w, 4);
  EXPECT_EQ(m.con.video.border, 4);

  vid_set_cursor(m.w, 3, 3, 0);
  vid_cursor_home(m.w);
  EXPECT_EQ(m.con.video.cursor_row, 0);
  EXPECT_EQ(m.con.video.cursor_col, 0);
  // At the first cell, moves up and left do nothing; they neither wrap nor go negative.
  vid_cursor_up(m.w);
  vid_cursor_left(m.w);
  EXPECT_EQ(m.con.video.cursor_row, 0);
  EXPECT_EQ(m.con.video.cursor_col, 0);
  vid_cursor_down(m.w);
  vid_cursor_right(m.w);
  EXPECT_EQ(m.con.video.cursor_row, 1);
  EXPECT_EQ(m.con.video.cursor_col, 1);
  // The last cell holds in the same way against moves down and right.
  vid_set_cursor(m.w, 24, 79, 0);
  vid_cursor_down(m.w);
  vid_cursor_right(m.w);
  EXPECT_EQ(m.con.video.cursor_row, 24);
  EXPECT_EQ(m.con.video.cursor_col, 79);
  vid_cursor_up(m.w);
  vid_cursor_left(m.w);
  EXPECT_EQ(m.con.video.cursor_row, 23);
  EXPECT_EQ(m.con.video.cursor_col, 78);
}

TEST(VidFurther, WriteCharAdvancesAndWrapsToTheFirstCell) {
  Machine m;
  // Writing in the last column moves the cursor to the start of the next row, and from the last
  // cell of the screen it returns to 0,0 without scrolling.
  vid_set_cursor(m.w, 3, 79, 0);
  vid_write_char(m.w, 'a', 0x1F);
  EXPECT_EQ(m.con.video.ch(3, 79), 'a');
  EXPECT_EQ(m.attr(3, 79), 0x1F);
  EXPECT_EQ(m.con.video.cursor_row, 4);
  EXPECT_EQ(m.con.video.cursor_col, 0);
  vid_set_cursor(m.w, 24, 79, 0);
  vid_write_char(m.w, 'b', 7);
  EXPECT_EQ(m.con.video.ch(24, 79), 'b');
  EXPECT_EQ(m.con.video.cursor_row, 0);
  EXPECT_EQ(m.con.video.cursor_col, 0);

  const auto before = m.con.video.memory;
  vid_set_cursor(m.w, 26, 0, 0);  // hidden: nothing to write on
  vid_write_char(m.w, 'c', 7);
  EXPECT_EQ(m.con.video.memory, before);
}

TEST(VidFurther, WordAtTakesTheRunAroundTheCellWithinTheRectangle) {
  Machine m;
  // Starting at column 10, the word COM-AND.LOG covers columns 12 to 22, the x is at 25 and the
  // tilde at 28.
  vid_put_string(m.w, "  COM-AND.LOG {x} ~y", 7, 6, 10);
  struct Case {
    int col, left, right;
    const char* word;
  };
  // The rectangle cuts the word as well as limiting the start: columns 14 to 17 hold M-AN.
  const Case cases[] = {
      {15, 0, 79, "COM-AND.LOG"}, {12, 0, 79, "COM-AND.LOG"}, {15, 14, 17, "M-AN"},
      {11, 0, 79, ""},            {25, 0, 79, "x"},  // braces lie above 0x7A
      {28, 0, 79, ""},            {15, 16, 79, ""},  // cell left of the rectangle
  };
  for (const Case& c : cases)
    EXPECT_STREQ(vid_word_at(m.w, 6, static_cast<std::int16_t>(c.col), 0, 24, static_cast<std::int16_t>(c.left),
                             static_cast<std::int16_t>(c.right)),
                 c.word)
        << c.col;
  // Row 6 is above the rectangle's top row, 7, so the word is empty.
  EXPECT_STREQ(vid_word_at(m.w, 6, 15, 7, 24, 0, 79), "");
}

TEST(VidFurther, OverlayBlinksWhereSomethingWasAlready) {
  Machine m;
  // Clearing sets all attributes to 0, so of the cells prepared below only the last has an
  // attribute.
  vid_clear_screen(m.w);
  m.con.video.ch(1, 1) = 0x20;
  m.con.video.ch(1, 2) = '.';
  m.con.video.ch(1, 3) = 'x';
  m.con.video.ch(1, 4) = 0x20;
  m.con.video.attr(1, 4) = 0x07;
  EXPECT_EQ(vid_overlay_string(m.w, "abcde", 0x0E, 1, 0), 1);
  EXPECT_EQ(m.row(1, 0, 4), "abcde");
  // 0x8E is 0x0E with the blink bit 0x80 added. The zero cell, and the blank and the dot with
  // attribute 0, count as empty; the x blinks even with attribute 0, and so does the blank with
  // attribute 0x07.
  const std::uint8_t attrs[] = {0x0E, 0x0E, 0x0E, 0x8E, 0x8E};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(m.attr(1, c), attrs[c]) << c;
  EXPECT_EQ(vid_overlay_string(m.w, "a", 7, 25, 0), 0);
}

TEST(BufPutString, WritesIntoACallersScreenBuffer) {
  // The buffer must hold a whole screen, since no size is passed.
  std::array<std::uint8_t, console::kVideoBytes> cells{};
  // Only the h fits in the last cell; the i is dropped and the result is still 1.
  EXPECT_EQ(buf_put_string(cells.data(), "hi", 0x1F, 24, 79), 1);
  EXPECT_EQ(cells[console::kVideoBytes - 2], 'h');
  EXPECT_EQ(cells[console::kVideoBytes - 1], 0x1F);
  EXPECT_EQ(buf_put_string(cells.data(), "hi", 0x1F, 25, 0), 0);
}
