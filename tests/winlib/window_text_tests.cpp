/*
 * Checks where text lands when it is printed at a fixed position or laid out inside a window. Each
 * case opens a window on a fresh or cleared interior, writes, and reads the screen rows back.
 * Printing is bound to the screen only and may cross the frame, while laid-out text must stay
 * within the interior. Unwritten cells hold character 0 and laid blanks hold a space, so the
 * expected rows tell the two apart.
 */
#include <gtest/gtest.h>

#include "support/window_machine.h"

using Machine = test_support::QuietWindowMachine;

namespace {

// The interior rows of a window at row 2, column 2; character 0 shows as '.'.
std::vector<std::string> interior(Machine& m, int width, int rows) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    // The frame takes row 2 and column 2, so the interior starts at (3, 3).
    std::string s = m.row(3 + r, 3, 3 + width - 1);
    for (char& c : s)
      if (c == '\0') c = '.';
    out.push_back(s);
  }
  return out;
}

// Adds two to each size for the frame: an interior 5 wide needs a window 7 wide, over columns 2 to
// 8.
WindowHandle open_interior(Machine& m, int width, int rows, std::int16_t attr = 0x1E) {
  return win_open_at(m.w, 2, 2, static_cast<std::int16_t>(rows + 2), static_cast<std::int16_t>(width + 2), attr);
}

}  // namespace

TEST(WinPrint, WritesAtTheWindowRelativePosition) {
  struct Case {
    int top, left, row, col, screen_row, screen_col;
  };
  // The screen position is top + 1 + row and left + 1 + col. Row -1 therefore reaches the frame's
  // top line, as a title does: 0 + 1 - 1 = 0 and 53 + 1 + 7 = 61.
  const Case cases[] = {{5, 10, 0, 0, 6, 11}, {0, 53, -1, 7, 0, 61}, {5, 10, 3, 60, 9, 71}};
  for (const Case& c : cases) {
    Machine m;
    const WindowHandle h = win_open_at(m.w, static_cast<std::int16_t>(c.top), static_cast<std::int16_t>(c.left), 6, 20, 7);
    EXPECT_EQ(win_print(m.w, h, "Title", 0x70, static_cast<std::int16_t>(c.row), static_cast<std::int16_t>(c.col)), 1);
    // Not clipped to the window: the last case runs over the frame.
    EXPECT_EQ(m.row(c.screen_row, c.screen_col, c.screen_col + 4), "Title") << c.top << "," << c.left;
    EXPECT_EQ(m.attr(c.screen_row, c.screen_col), 0x70);
  }
}

TEST(WinPrint, RefusesClosedAndNegativeHandlesAndKeepsOffScreenSilent) {
  Machine m;
  const WindowHandle h = win_open_at(m.w, 20, 0, 5, 10, 7);
  const auto open_screen = m.con.video.memory;
  // The result tells that the window is open, not that anything became visible.
  EXPECT_EQ(win_print(m.w, h, "x", 7, 5, 0), 1);  // screen row 26: nothing written
  EXPECT_EQ(m.con.video.memory, open_screen);
  win_close(m.w, h, 0);
  const auto closed_screen = m.con.video.memory;
  EXPECT_EQ(win_print(m.w, h, "x", 7, 0, 0), 0);
  EXPECT_EQ(win_print(m.w, -1, "x", 7, 0, 0), 0);
  EXPECT_EQ(win_print(m.w, 16, "x", 7, 0, 0), 0);
  EXPECT_EQ(m.con.video.memory, closed_screen);

  // No handle is involved here. The text starts at (5, 5), one cell inside the 4, 4 given in the
  // descriptor.
  const WindowDescriptor d{3, 10, 4, 4};
  EXPECT_EQ(win_print_at(m.w, d, "ok", 7, 0, 0), 1);  // no open check
  EXPECT_EQ(m.row(5, 5, 6), "ok");
}

TEST(WinText, WordWrap) {
  struct Case {
    const char* what;
    int width;
    const char* text;
    std::vector<std::string> rows;
  };
  // In a width of 5, "ab abcd" has room for only two letters of the second word, so the word moves
  // down whole and the rest of row 0 is filled with spaces. A word longer than a row also starts
  // on a new row and is then cut every 5 letters. A second line feed directly after a break adds
  // no empty row, which is why "\n\n" and "\r\n" give the same result.
  const Case cases[] = {
      {"word moves to the next line", 5, "ab abcd", {"ab   ", "abcd.", "....."}},
      {"blank on the line end is dropped", 4, "abcd efgh", {"abcd", "efgh", "...."}},
      {"long word broken at the line end", 5, "x abcdefghijkl mn", {"x    ", "abcde", "fghij", "kl mn", "....."}},
      {"a text of one word is laid plainly", 4, "abcdefg", {"abcd", "efg.", "...."}},
      {"one word after a line break: cells walked back stay blank", 5, "ab\ncdefgh", {"ab\ncd", "efgh ", " ...."}},
      {"line feed at a line start", 5, "ab\n\ncd", {"ab   ", "cd...", "....."}},
      {"carriage return and line feed", 5, "ab\r\ncd", {"ab   ", "cd...", "....."}},
      {"text beyond the interior is not shown", 3, "ab cd ef gh", {"ab ", "cd "}},
  };
  for (const Case& c : cases) {
    Machine m;
    // The number of expected rows sets the window height, so the last case has just two rows for a
    // text that needs more.
    const int rows = static_cast<int>(c.rows.size());
    const WindowHandle h = open_interior(m, c.width, rows);
    EXPECT_EQ(win_text(m.w, h, kTextClear | kTextWrap, 0x1E, 0, 0, c.text), 1);
    EXPECT_EQ(interior(m, c.width, rows), c.rows) << c.what;
    // Text running past the last interior row would overwrite this corner first.
    EXPECT_EQ(m.con.video.ch(2 + rows + 1, 2), 0xC8) << c.what << ": frame intact";
  }
}

TEST(WinText, CellsAfterTheTextKeepTheLayoutAttribute) {
  Machine m;
  const WindowHandle h = open_interior(m, 6, 2, 0x1E);
  win_text(m.w, h, kTextClear | kTextWrap, 0x4F, 0, 0, "a\nb");
  EXPECT_EQ(interior(m, 6, 2), (std::vector<std::string>{"a     ", "b....."}));
  // Both rows must carry the 0x4F passed to win_text instead of the window's 0x1E, including the
  // five cells after "b" that hold character 0.
  for (int c = 3; c < 9; ++c) {
    EXPECT_EQ(m.attr(3, c), 0x4F);
    EXPECT_EQ(m.attr(4, c), 0x4F);
  }
}

TEST(WinText, WithoutClearTheTextIsAddedFromTheStartPosition) {
  Machine m;
  const WindowHandle h = open_interior(m, 5, 3);
  win_text(m.w, h, kTextClear | kTextWrap, 0x1E, 0, 0, "hello");
  // Row 0 is already full, and with -1 as the row the text goes to row 1. The two cells before
  // column 2 change from character 0 to spaces.
  EXPECT_EQ(win_text(m.w, h, kTextWrap, 0x1E, -1, 2, "xy"), 1);
  EXPECT_EQ(interior(m, 5, 3), (std::vector<std::string>{"hello", "  xy.", "....."}));
}

TEST(WinText, LineAndPlainLayouts) {
  Machine m;
  const WindowHandle h = open_interior(m, 5, 3);
  // Here a line feed ends the row, but a long line is cut at the edge without regard to words.
  win_text(m.w, h, kTextClear | kTextLines, 0x1E, 0, 0, "abcdefg\nh");
  EXPECT_EQ(interior(m, 5, 3), (std::vector<std::string>{"abcde", "fg   ", "h...."}));
  // Plain layout stores the line feed as a character in its own cell. The start row of 1 has no
  // effect together with kTextClear: the text begins in row 0.
  win_text(m.w, h, kTextClear | kTextPlain, 0x1E, 1, 0, "a\nb cdefg");
  EXPECT_EQ(interior(m, 5, 3), (std::vector<std::string>{"a\nb c", "defg.", "....."}));
}

TEST(WinText, RefusalsAndTinyWindows) {
  Machine m;
  EXPECT_EQ(win_text(m.w, 3, kTextClear | kTextWrap, 7, 0, 0, "x"), 0);  // no slot
  EXPECT_EQ(win_text(m.w, -1, kTextClear | kTextWrap, 7, 0, 0, "x"), 0);
  // At these widths the frame takes up all columns, so there is no interior; the call still
  // returns 1 because the window is open.
  for (int width : {1, 2}) {
    Machine t;
    const WindowHandle h = win_open_at(t.w, 5, 5, 3, static_cast<std::int16_t>(width), 7);
    const auto before = t.con.video.memory;
    EXPECT_EQ(win_text(t.w, h, kTextClear | kTextWrap, 7, 0, 0, "some text"), 1);
    EXPECT_EQ(t.con.video.memory, before) << width;
  }
  // A huge start position lays nothing outside the layout.
  const WindowHandle h = open_interior(m, 5, 2);
  // 32767 is the largest signed 16-bit value. Row 32767 at width 5 would be cell 163835, far
  // beyond the 10 cells of this interior.
  EXPECT_EQ(win_text(m.w, h, kTextWrap, 7, 32767, 32767, "abc"), 1);
}
