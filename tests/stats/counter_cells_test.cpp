// Counter cells are held and written before anything looks at the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "stats/cells.h"
#include "support/stats_rig.h"
#include "winlib/print_screen.h"

namespace {

using test_support::StatsRig;

// The window's cells as they stand in video memory, nothing written first.
std::string raw_text(const StatsRig& r, int row, int col, int len) {
  return test_support::text(r.con.video, row + 1, col + 1, len);
}

TEST(CounterCells, EveryLookAtTheScreenSeesTheLatestValues) {
  const struct {
    const char* look;
    std::function<void(StatsRig&)> take;
  } looks[] = {
      {"key read", [](StatsRig& r) { kbd_read_key(r.w); }},
      {"present", [](StatsRig& r) { r.con.present(true); }},
      {"box", [](StatsRig& r) { msg_box(r.w, " Too Many Aborts "); }},
      {"cell read", [](StatsRig& r) { vid_char_at(r.w, 0, 0); }},
      {"print screen",
       [](StatsRig& r) {
         std::FILE* f = std::tmpfile();
         print_screen(r.w, f, PrintTarget::File);
         std::fclose(f);
       }},
  };
  for (const auto& l : looks) {
    StatsRig r;
    show_count(r.s, 41, kAttrUploads, kUploadsCell);
    show_count(r.s, 42, kAttrUploads, kUploadsCell);
    show_figures(r.s, 1234, 56, 78, 9.5f, kAttrTotals, kTotalsRow);
    l.take(r);
    EXPECT_EQ(raw_text(r, kUploadsCell.row, kUploadsCell.col, 3), " 42") << l.look;
    EXPECT_EQ(raw_text(r, kTotalsRow, kBytesCol, 34), "       1,234        56    78   9.5") << l.look;
  }
}

// A text wider than its cell covers the next one: whichever was written last
// shows where they meet, as when every value was written at once (a
// protocol's transfers past 99,999 in a long accumulated run reach its aborts).
TEST(CounterCells, WideTextsKeepTheOrderOfWriting) {
  const std::int16_t row = 8;
  StatsRig r;
  show_count(r.s, 123456, kAttrTotals, row, kCountCol);
  show_count(r.s, 7, kAttrTotals, row, kAbortCol);
  show_count(r.s, 123457, kAttrTotals, row, kCountCol);
  EXPECT_EQ(r.text(row, kCountCol, 8), "123457 7");
  show_figures(r.s, 1, 12345678, 77, 1.0f, kAttrTotals, row);  // "12,345,678" reaches the CPS cell
  EXPECT_EQ(r.text(row, kSecondsCol, 16), "12,345,67    77 ");
}

// A month's bytes past 999,999,999 make a text wider than its cell at every
// transfer: it replaces the held value of its own cell, and the cells held
// beside it, before it and after, still show.
TEST(CounterCells, AWideTextLeavesTheOtherHeldCellsTheirValues) {
  StatsRig r;
  show_count(r.s, 12, kAttrDownloads, kDownloadsCell);
  show_figures(r.s, 999999999, 5, 6, 1.0f, kAttrTotals, kTotalsRow);
  show_figures(r.s, 1234567890, 7, 8, 2.0f, kAttrTotals, kTotalsRow);
  show_count(r.s, 3, kAttrTotals, kTotalsRow, kCountCol);
  show_figures(r.s, 1234567891, 9, 10, 3.0f, kAttrTotals, kTotalsRow);
  kbd_read_key(r.w);
  EXPECT_EQ(raw_text(r, kDownloadsCell.row, kDownloadsCell.col, 3), " 12");
  EXPECT_EQ(raw_text(r, kTotalsRow, kCountCol, 3), "  3");
  EXPECT_EQ(raw_text(r, kTotalsRow, kBytesCol, 34), "1,234,567,891        9    10   3.0");
  show_figures(r.s, 1000, 11, 12, 4.0f, kAttrTotals, kTotalsRow);  // the wide text's last column stays
  kbd_read_key(r.w);
  EXPECT_EQ(raw_text(r, kTotalsRow, kBytesCol, 34), "       1,0001       11    12   4.0");
}

}  // namespace

// The status cell's clear and word are held; whatever looks at the screen or
// writes over the status row finds them as if they had been written at once.
TEST(StatusCell, HeldUntilLookedAtOrWrittenOver) {
  const std::string_view kLong = "DISCONNECT    ", kShort = "ab", kWide = std::string_view(
      "a status word wider than the forty-four cells of the status cell");
  struct Op {
    enum { Clear, Word, Print, Look } kind;
    std::string_view word = {};
    int row = 0, col = 0;  // of a print, on the screen
  };
  struct Case {
    const char* name;
    std::vector<Op> ops;
  };
  const Case cases[] = {
      {"a shorter word leaves the longer one's end", {{Op::Clear}, {Op::Word, kLong}, {Op::Word, kShort}}},
      {"the clear covers the word", {{Op::Word, kLong}, {Op::Clear}}},
      {"a print over the row lands over both", {{Op::Clear}, {Op::Word, kLong}, {Op::Print, "   ", 2, 23}, {Op::Clear}}},
      {"a print from the row above runs into it", {{Op::Word, kLong}, {Op::Print, std::string_view(kWide), 1, 70}}},
      {"a word wider than the cell", {{Op::Clear}, {Op::Word, kLong}, {Op::Word, kWide}, {Op::Word, kShort}}},
      {"a look between", {{Op::Clear}, {Op::Word, kLong}, {Op::Look}, {Op::Word, kShort}, {Op::Clear}}},
  };
  for (const Case& c : cases) {
    StatsRig held, direct;
    const auto attr = static_cast<std::uint8_t>(direct.s.attr(direct.s.colours.processing));
    for (const Op& op : c.ops) {
      switch (op.kind) {
        case Op::Clear:
          clear_status(held.s);
          win_fill_cells(direct.w, direct.s.processing_window, ' ', attr, kStatusWidth, kStatusCell.row, kStatusCell.col);
          break;
        case Op::Word:
          show_status(held.s, op.word);
          direct.s.show(op.word, attr, kStatusCell.row, kStatusCell.col);
          break;
        case Op::Print:
          for (StatsRig* r : {&held, &direct})
            vid_put_string(r->w, op.word, 0x1E, static_cast<std::int16_t>(op.row), static_cast<std::int16_t>(op.col));
          break;
        case Op::Look:
          EXPECT_EQ(held.text(kStatusCell.row, 0, 78), raw_text(direct, kStatusCell.row, 0, 78)) << c.name;
          break;
      }
    }
    // Until something looks, the row is as before the ops began, or as a print left it.
    if (c.ops.back().kind == Op::Word) {
      EXPECT_NE(raw_text(held, kStatusCell.row, 0, 78), raw_text(direct, kStatusCell.row, 0, 78)) << c.name;
    }
    held.con.flush_held_writes();
    EXPECT_EQ(held.con.video.memory, direct.con.video.memory) << c.name;
  }
}

// A wider text that reaches no other cell is held like any value: a narrower
// one over it before a look leaves its last columns, and the month's blanks
// land over it; one that reaches the next cell is written at once.
TEST(CounterCells, AWideTextThatMeetsNoOtherCellIsHeld) {
  const std::int16_t row = 9;
  StatsRig r;
  const std::string before = raw_text(r, row, kCountCol, 51);
  show_figures(r.s, 1234567890, 7, 8, 2.0f, kAttrTotals, row);  // "1,234,567,890" ends between the cells
  show_count(r.s, 12345, kAttrTotals, row, kCountCol);          // "12345" ends before the aborts
  EXPECT_EQ(raw_text(r, row, kCountCol, 51), before);
  show_figures(r.s, 5, 7, 8, 2.0f, kAttrTotals, row);
  show_count(r.s, 6, kAttrTotals, row, kCountCol);
  EXPECT_EQ(r.text(row, kCountCol, 5), "  645");
  EXPECT_EQ(r.text(row, kBytesCol, 13), "           50");

  show_figures(r.s, 9876543210, 7, 8, 2.0f, kAttrTotals, row);
  store_reset(r.s);  // the month's blanks cover the held text's columns in part
  EXPECT_EQ(raw_text(r, row, kBytesCol, 13), "9,8         0");

  show_figures(r.s, 1, 123456789, 8, 2.0f, kAttrTotals, row);  // "123,456,789" reaches the CPS cell
  EXPECT_EQ(raw_text(r, row, kSecondsCol, 11), "123,456,789");

  // The calls' row has no figures: the calls past 999 reach nothing.
  const std::string calls_row = raw_text(r, kCallsCell.row, 0, 78);
  show_count(r.s, 123456, kAttrCalls, kCallsCell);
  EXPECT_EQ(raw_text(r, kCallsCell.row, 0, 78), calls_row);
  EXPECT_EQ(r.text(kCallsCell.row, kCallsCell.col, 6), "123456");
}
