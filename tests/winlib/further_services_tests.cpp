/*
 * Exercises the cursor, character, word, overlay and line-writing helpers by calling them and then
 * reading the cells and cursor straight from the console's video state. A test that needs a screen
 * builds its own Machine, so nothing carries over from one test to the next. Within a test the
 * steps share one cursor and one screen, so their order matters. The buffer test needs no Machine,
 * because its target is a plain array.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "support/window_machine.h"
#include "winlib/further_services.h"

using Machine = test_support::QuietWindowMachine;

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
  vid_cursor_up(m.w);
  vid_cursor_left(m.w);
  EXPECT_EQ(m.con.video.cursor_row, 0);
  EXPECT_EQ(m.con.video.cursor_col, 0);
  vid_cursor_down(m.w);
  vid_cursor_right(m.w);
  EXPECT_EQ(m.con.video.cursor_row, 1);
  EXPECT_EQ(m.con.video.cursor_col, 1);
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
  // Column 79 is the last, so the cursor moves on to row 4, column 0. From (24, 79) no row is left
  // and it goes to (0, 0); 'b' still standing in the last cell shows that the screen did not
  // scroll.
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
  // The text starts in column 10, so "COM-AND.LOG" covers columns 12 to 22, "x" is at 25 and "~"
  // at 28. With the rectangle cut to columns 14 to 17, the same word shrinks to "M-AN".
  vid_put_string(m.w, "  COM-AND.LOG {x} ~y", 7, 6, 10);
  struct Case {
    int col, left, right;
    const char* word;
  };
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
  // Row 6 lies above the rectangle's top row 7, so there is no word.
  EXPECT_STREQ(vid_word_at(m.w, 6, 15, 7, 24, 0, 79), "");
}

TEST(VidFurther, OverlayBlinksWhereSomethingWasAlready) {
  Machine m;
  vid_clear_screen(m.w);
  m.con.video.ch(1, 1) = 0x20;
  m.con.video.ch(1, 2) = '.';
  m.con.video.ch(1, 3) = 'x';
  m.con.video.ch(1, 4) = 0x20;
  m.con.video.attr(1, 4) = 0x07;
  EXPECT_EQ(vid_overlay_string(m.w, "abcde", 0x0E, 1, 0), 1);
  EXPECT_EQ(m.row(1, 0, 4), "abcde");
  // Blinking is bit 0x80, which turns 0x0E into 0x8E. A blank or a '.' does not count as occupied,
  // but the blank at column 4 does because its attribute is 0x07.
  const std::uint8_t attrs[] = {0x0E, 0x0E, 0x0E, 0x8E, 0x8E};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(m.attr(1, c), attrs[c]) << c;
  EXPECT_EQ(vid_overlay_string(m.w, "a", 7, 25, 0), 0);
}

TEST(BufPutString, WritesIntoACallersScreenBuffer) {
  std::array<std::uint8_t, console::kVideoBytes> cells{};
  // Only 'h' fits, in the last cell; 'i' would land past the end of the array. The cut text still
  // returns 1, while a row off the screen returns 0.
  EXPECT_EQ(buf_put_string(cells.data(), "hi", 0x1F, 24, 79), 1);
  EXPECT_EQ(cells[console::kVideoBytes - 2], 'h');
  EXPECT_EQ(cells[console::kVideoBytes - 1], 0x1F);
  EXPECT_EQ(buf_put_string(cells.data(), "hi", 0x1F, 25, 0), 0);
}

TEST(WinWriteLines, OnePiecePerRowBetweenTheRowsCutToTheColumns) {
  Machine m;
  vid_clear_screen(m.w);
  char text[] = "first\tsecond piece\r\n\nthird\nfourth";
  // Rows 3 to 5 lie between rows 2 and 6; columns 11 to 16 between 10 and 17.
  win_write_lines(m.w, text, 0x1E, 2, 6, 10, 17);
  // A tab ends a piece just as a line break does, and the run "\r\n\n" counts as one break, so
  // "third" follows directly on row 5. Column 16 keeps the NUL left by the clearing, hence the
  // explicit length of 6.
  EXPECT_EQ(m.row(3, 11, 16), std::string("first\0", 6));
  EXPECT_EQ(m.row(4, 11, 16), "second");
  EXPECT_EQ(m.row(5, 11, 16), std::string("third\0", 6));
  EXPECT_EQ(m.attr(4, 11), 0x1E);
  EXPECT_EQ(m.row(6, 11, 16), std::string(6, '\0'));  // "fourth" has no row left
  EXPECT_EQ(m.row(4, 17, 17), std::string(1, '\0'));  // nothing past the cut
  EXPECT_EQ(std::strcmp(text, "first"), 0);  // the breaks became NULs
}
