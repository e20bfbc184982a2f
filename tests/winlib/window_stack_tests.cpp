/*
 * Checks the window stack against an 80 by 25 text screen held in memory, by comparing saved
 * copies of that memory around each open, print and close. A window has a handle and takes a place
 * on the stack; the tests follow the two separately, since either can run out first. Closing must
 * rebuild the uncovered area from the remaining windows and the screen beneath them, so many tests
 * end by expecting an earlier copy back. The last tests cover the copy and format helpers and the
 * routines that split cells into characters and attributes and join them again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/window_machine.h"
#include "winlib/cell_rows.h"

using Machine = test_support::QuietWindowMachine;

namespace {

using Screen = std::array<std::uint8_t, console::kVideoBytes>;

// Both ends are inclusive, so a window opened at row 2, column 5 with height 9 and width 26 is {2,
// 10, 5, 30}.
struct Rect {
  int top, bottom, left, right;
  bool contains(int r, int c) const { return r >= top && r <= bottom && c >= left && c <= right; }
};

// A cell is two bytes, character then attribute, in rows of 80: cell (8, 6) starts at byte (8 * 80
// + 6) * 2 = 1292.
void expect_cell(const Screen& actual, const Screen& expected, int r, int c, const char* what) {
  const auto at = static_cast<std::size_t>((r * 80 + c) * 2);
  EXPECT_EQ(actual[at], expected[at]) << what << " char at " << r << "," << c;
  EXPECT_EQ(actual[at + 1], expected[at + 1]) << what << " attr at " << r << "," << c;
}

}  // namespace

TEST(WindowStack, ClosingAMiddleWindowRepaintsItsAreaFromTheOthers) {
  Machine m;
  m.pattern();
  const Screen base = m.con.video.memory;
  // These must match the three opens below. B shares rows 6 to 10 with A and rows 9 to 14 with C,
  // while A and C never touch because A ends at column 30 and C starts at 35.
  const Rect a{2, 10, 5, 30}, b{6, 14, 20, 45}, c{9, 18, 35, 60};
  const WindowHandle ha = win_open_at(m.w, 2, 5, 9, 26, 0x1E);
  // Interior row 5, column 0 is screen row 2 + 1 + 5 = 8, column 5 + 1 = 6. The 17 characters
  // reach column 22, so B, starting at column 20, hides the last three.
  win_print(m.w, ha, "text in A under B", 0x1E, 5, 0);
  // Taken before B opens, because this is the last moment when the part of A under B can be read
  // from the screen.
  const Screen with_a = m.con.video.memory;
  const WindowHandle hb = win_open_at(m.w, 6, 20, 9, 26, 0x2F);
  const WindowHandle hc = win_open_at(m.w, 9, 35, 10, 26, 0x3F);
  win_print(m.w, hc, "C text", 0x3F, 0, 0);
  const Screen before_close = m.con.video.memory;
  EXPECT_EQ(m.w.depth, 3);

  EXPECT_EQ(win_close(m.w, hb, 0), 1);
  EXPECT_EQ(m.w.depth, 2);
  const Screen after = m.con.video.memory;
  for (int r = 0; r < 25; ++r)
    for (int col = 0; col < 80; ++col) {
      // The order of these tests follows the stack: C lies above B and must stay as it was, then A
      // shows through, then the base.
      if (!b.contains(r, col) || c.contains(r, col))
        expect_cell(after, before_close, r, col, "untouched or C");
      else if (a.contains(r, col))
        expect_cell(after, with_a, r, col, "A");
      else
        expect_cell(after, base, r, col, "base");
    }
  EXPECT_EQ(m.row(8, 6, 22), "text in A under B");

  // The remaining stack still works: closing A and C gives the base back.
  win_close(m.w, ha, 0);
  // The lower window went first, so the base must come back even when windows are not closed in
  // reverse order of opening.
  win_close(m.w, hc, 0);
  EXPECT_EQ(m.w.depth, 0);
  EXPECT_EQ(m.con.video.memory, base);
}

TEST(WindowStack, RectangleRules) {
  struct Case {
    const char* what;
    int top, left, height, width;
    Rect covered;
    Rect frame;
  };
  // The last row is top + height - 1 and the last column left + width - 1, before clamping: 20 +
  // 11 - 1 = 30 becomes 24, and 70 + 20 - 1 = 89 becomes 79. For a top of -3 the sign is dropped
  // after the sum, so the rows are 3 and |-3 + 8 - 1| = 4, not 3 to 10.
  const Case cases[] = {
      {"plain", 5, 10, 4, 6, {5, 8, 10, 15}, {5, 8, 10, 15}},
      {"column 0 keeps a blank column", 0, 0, 24, 79, {0, 23, 0, 78}, {0, 23, 1, 78}},
      {"bottom clamped to row 24", 20, 3, 11, 10, {20, 24, 3, 12}, {20, 24, 3, 12}},
      {"right clamped to column 79", 1, 70, 3, 20, {1, 3, 70, 79}, {1, 3, 70, 79}},
      {"absolute values", -3, 2, 8, 5, {3, 4, 2, 6}, {3, 4, 2, 6}},
  };
  for (const Case& k : cases) {
    Machine m;
    m.pattern();
    const Screen base = m.con.video.memory;
    const WindowHandle h = win_open_at(m.w, static_cast<std::int16_t>(k.top), static_cast<std::int16_t>(k.left),
                                       static_cast<std::int16_t>(k.height), static_cast<std::int16_t>(k.width), 0x1E);
    ASSERT_EQ(h, 0) << k.what;
    const Rect& f = k.frame;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        const auto at = static_cast<std::size_t>((r * 80 + c) * 2);
        if (!k.covered.contains(r, c)) {
          ASSERT_EQ(m.con.video.memory[at], base[at]) << k.what << " outside at " << r << "," << c;
          continue;
        }
        std::uint8_t ch = 0x20;
        if (f.contains(r, c)) {
          // The horizontal edges are tested first below, so that a corner, which is on two edges,
          // gets its own character and not the vertical bar.
          const bool top = r == f.top, bottom = r == f.bottom, left = c == f.left, right = c == f.right;
          if (top) ch = left ? 0xC9 : right ? 0xBB : 0xCD;
          else if (bottom) ch = left ? 0xC8 : right ? 0xBC : 0xCD;
          else if (left || right) ch = 0xBA;
        }
        ASSERT_EQ(m.con.video.ch(r, c), ch) << k.what << " at " << r << "," << c;
        // This also covers the blank column 0, which takes the window's attribute although the
        // frame starts at column 1.
        ASSERT_EQ(m.attr(r, c), 0x1E) << k.what << " at " << r << "," << c;
      }
    win_close(m.w, h, 0);
    EXPECT_EQ(m.con.video.memory, base) << k.what;
  }
}

TEST(WindowStack, TheTenthWindowAndEmptyRectanglesAreRefused) {
  Machine m;
  for (int i = 0; i < 9; ++i) ASSERT_EQ(win_open_at(m.w, static_cast<std::int16_t>(i), 0, 4, 10, 0x17), i);
  const Screen nine = m.con.video.memory;
  // The returned handle does not prove success: 9 comes back although the stack is full, and only
  // the unchanged screen and depth show the refusal.
  const WindowHandle tenth = win_open_at(m.w, 15, 40, 5, 20, 0x4F);
  EXPECT_EQ(tenth, 9);
  EXPECT_EQ(m.con.video.memory, nine);
  EXPECT_EQ(m.w.depth, 9);
  // A refused window is not open: nothing can be written into it or closed.
  EXPECT_EQ(win_print(m.w, tenth, "x", 7, 0, 0), 0);
  EXPECT_EQ(win_close(m.w, tenth, 0), 0);
  EXPECT_EQ(win_free_handle(m.w), 9);

  // Closing one window frees both a stack place and handle 4, so the same open that was refused
  // now succeeds.
  win_close(m.w, 4, 0);
  EXPECT_EQ(win_open_at(m.w, 15, 40, 5, 20, 0x4F), 4);
  EXPECT_EQ(m.con.video.ch(15, 40), 0xC9);

  // The first pair has no height and the second starts below row 24, so neither leaves a row to
  // draw.
  for (auto [top, height] : {std::pair{5, 0}, {30, 3}}) {
    Machine e;
    const Screen before = e.con.video.memory;
    const WindowHandle h = win_open_at(e.w, static_cast<std::int16_t>(top), 10, static_cast<std::int16_t>(height), 10, 0x4F);
    EXPECT_EQ(win_free_handle(e.w), 0) << top;
    EXPECT_EQ(e.w.depth, 0);
    EXPECT_EQ(e.con.video.memory, before);
    EXPECT_EQ(win_text(e.w, h, kTextClear | kTextWrap, 7, 0, 0, "x"), 0);
  }
}

TEST(WindowStack, HandlesAreHandedOutLowestFirst) {
  Machine m;
  for (int i = 0; i < 3; ++i) win_open_at(m.w, 1, 1, 3, 3, 7);
  win_close(m.w, 1, 0);
  EXPECT_EQ(win_open(m.w, 0, 7), 0);  // already open
  EXPECT_EQ(win_close(m.w, 1, 0), 0);  // already closed
  EXPECT_EQ(win_free_handle(m.w), 1);
  EXPECT_EQ(win_open_at(m.w, 1, 1, 3, 3, 7), 1);

  Machine full;
  // Marking handles open uses them up without opening windows, which tests the handle limit apart
  // from the limit of nine windows. With none free, win_free_handle gives 16 and win_open_at gives
  // -1.
  for (WindowHandle h = 0; h < kHandles; ++h) win_mark_open(full.w, h);
  const Screen before = full.con.video.memory;
  EXPECT_EQ(win_free_handle(full.w), 16);
  EXPECT_EQ(win_open_at(full.w, 1, 1, 3, 3, 7), -1);
  EXPECT_EQ(full.con.video.memory, before);
  win_mark_closed(full.w, 5);
  EXPECT_EQ(win_free_handle(full.w), 5);
}

TEST(WindowStack, DirectScreenTextIsReplacedByTheBaseWhenACoveringWindowCloses) {
  Machine m;
  const WindowHandle first = win_open_at(m.w, 0, 0, 3, 10, 7);
  // This text belongs to no window and is written after the first open, so the repaint on closing
  // the cover, which spans rows 20 to 24, cannot bring it back.
  vid_put_string(m.w, "status line", 0x70, 24, 0);
  const WindowHandle cover = win_open_at(m.w, 20, 0, 5, 30, 0x1F);
  win_close(m.w, cover, 0);
  EXPECT_EQ(m.row(24, 0, 10), std::string(11, ' '));
  EXPECT_EQ(m.attr(24, 0), 0x07);
  win_close(m.w, first, 0);
}

TEST(WindowStack, PoolFailureIsReportedAndRetriedFromTheStart) {
  Machine m;
  m.w.fail_pool_from = 3;
  // Cleared so that the ENOMEM text expected below comes from the failed open and not from an
  // earlier error.
  errno = 0;
  std::vector<std::string> reported;
  m.w.report_failure = [&reported](const std::string& line) { reported.push_back(line); };
  const Screen before = m.con.video.memory;
  testing::internal::CaptureStderr();
  const WindowHandle h = win_open_at(m.w, 2, 2, 5, 5, 0x1F);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // its user decides where it goes
  // Comparing the whole vector also proves that the failure is reported exactly once.
  EXPECT_EQ(reported, std::vector<std::string>{"Could not malloc (2000) bytes for window: " + std::string(std::strerror(ENOMEM))});
  EXPECT_EQ(m.con.video.memory, before);
  EXPECT_FALSE(m.w.pool_obtained);
  EXPECT_EQ(win_close(m.w, h, 0), 0);

  m.w.fail_pool_from = -1;
  // Getting handle 0 shows that the failed attempt used up no handle.
  EXPECT_EQ(win_open_at(m.w, 2, 2, 5, 5, 0x1F), 0);
  EXPECT_TRUE(m.w.pool_obtained);
  EXPECT_EQ(m.con.video.ch(2, 2), 0xC9);
}

TEST(WindowStack, FurtherStackModes) {
  Machine m;
  m.pattern();
  const Screen base = m.con.video.memory;
  const WindowHandle h = win_open_at(m.w, 2, 2, 5, 5, 0x1F);
  // Copy into the free slot above the top; the stack itself stays as it was.
  EXPECT_EQ(win_stack_op(m.w, 7, 10, 11, 40, 42, 0, 2, nullptr), 1);
  EXPECT_EQ(m.w.depth, 1);
  // With one window open, the free slot is index 1. Its buffers hold the rectangle row by row
  // without gaps: it is 3 columns wide, so (11, 42) is at 1 * 3 + 2 = 5.
  const WindowSlot& free_slot = m.w.slots[1];
  EXPECT_EQ(free_slot.chars[0], m.con.video.ch(10, 40));
  EXPECT_EQ(free_slot.chars[5], m.con.video.ch(11, 42));
  EXPECT_EQ(free_slot.attrs[5], m.attr(11, 42));
  EXPECT_EQ(win_stack_op(m.w, h, 2, 6, 2, 6, 0, 3, nullptr), 0);

  // Closing a handle without a slot repaints its area and keeps the stack.
  vid_put_string(m.w, "junk", 7, 20, 20);
  EXPECT_EQ(win_stack_op(m.w, 9, 20, 20, 20, 23, 0, 0, nullptr), 1);
  EXPECT_EQ(m.w.depth, 1);
  std::string base_text;
  for (int c = 20; c <= 23; ++c) base_text += static_cast<char>(base[static_cast<std::size_t>((20 * 80 + c) * 2)]);
  EXPECT_EQ(m.row(20, 20, 23), base_text);

  // Interior position (1, 2) of the window at (2, 2) is screen row 2 + 1 + 1 = 4 and column 2 + 1
  // + 2 = 5.
  EXPECT_EQ(win_set_cursor(m.w, h, 1, 2), 1);
  EXPECT_EQ(m.con.video.cursor_row, 4);
  EXPECT_EQ(m.con.video.cursor_col, 5);
}

TEST(WindowStack, CaptureOfARectanglePartlyOffTheScreenStaysInItsBuffers) {
  Machine m;
  win_open_at(m.w, 0, 0, 3, 3, 7);
  // The rectangle has 33 rows and 106 columns, 3498 cells against the 2000 of the screen.
  win_capture(m.w, 1, -2, 30, -5, 100, 3, true);
  EXPECT_EQ(m.w.slots[1].handle, 3);
  EXPECT_EQ(m.w.slots[1].chars[0], 0);  // (-2,-5) is off the screen
  win_capture(m.w, 10, 0, 0, 0, 0, 3, true);  // no such slot: ignored
  // Bottom, right and left are brought to 24, 79 and 1, but the top edge at -4 is not drawn, so
  // row 0 shows the side bar instead of a corner.
  win_draw_frame(m.w, -4, 40, -3, 120, 0x1F);
  EXPECT_EQ(m.con.video.ch(24, 1), 0xC8);
  EXPECT_EQ(m.con.video.ch(24, 79), 0xBC);
  EXPECT_EQ(m.con.video.ch(0, 1), 0xBA);
}

TEST(Helpers, MemCopyAndFormatMessage) {
  char dest[4] = {};
  EXPECT_EQ(mem_copy(dest, "abc", 4), dest);
  EXPECT_STREQ(dest, "abc");

  char out[64];
  EXPECT_EQ(format_message(out, sizeof out, "Could not malloc (%d) bytes for att", 2000), 37);
  EXPECT_STREQ(out, "Could not malloc (2000) bytes for att");
  EXPECT_EQ(format_message(out, sizeof out, "%d-%d", -3, 12), 5);
  EXPECT_STREQ(out, "-3-12");
  char small[5];
  // The result counts the characters stored, without the terminator; snprintf would return 6 here.
  EXPECT_EQ(format_message(small, sizeof small, "%d", 123456), 4);
  EXPECT_STREQ(small, "1234");
}

// Rows of every length, sixteen cells or not: the characters and attributes
// come apart and back together where they stand, and nothing past the row.
TEST(WindowStack, CellRowsSplitAndJoinAtEveryLength) {
  for (std::size_t n = 0; n <= 40; ++n) {
    // Each buffer has spare bytes filled with 0xEE, which reveal a write past the row; they also
    // give a row of length 0 real storage.
    std::vector<std::uint8_t> cells(2 * n + 2, 0xEE), chars(n + 1, 0xEE), attrs(n + 1, 0xEE);
    // A step of 37 repeats only after 256 bytes, so the at most 80 bytes of a row all differ and a
    // swapped or shifted byte shows.
    for (std::size_t i = 0; i < 2 * n; ++i) cells[i] = static_cast<std::uint8_t>(i * 37 + n);
    split_cells(cells.data(), n, chars.data(), attrs.data());
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(chars[i], cells[2 * i]) << n << " cells, char " << i;
      ASSERT_EQ(attrs[i], cells[2 * i + 1]) << n << " cells, attr " << i;
    }
    EXPECT_EQ(chars[n], 0xEE) << n;
    EXPECT_EQ(attrs[n], 0xEE) << n;
    std::vector<std::uint8_t> joined(2 * n + 2, 0xEE);
    join_cells(chars.data(), attrs.data(), n, joined.data());
    EXPECT_TRUE(std::equal(joined.begin(), joined.end() - 2, cells.begin())) << n;
    EXPECT_EQ(joined[2 * n], 0xEE) << n;
  }
}
