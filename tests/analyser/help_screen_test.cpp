// The help screen and the idle display.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analyser/tallex.h"
#include "support/machine.h"

namespace {

using Writes = std::vector<console::RecordingSpeaker::Write>;

// The first key arrives only at keyboard-ready test `hold` (0: at once).
struct HelpRig : test_support::Machine {
  explicit HelpRig(const std::string& keys, int hold = 0) : Machine(test_support::Setup{.keys = keys, .hold = hold}) {
    vid_init(t.win);
  }
  static std::string text(const console::VideoState& v, int row, int col, int n) {
    return test_support::text(v, row, col, n);
  }
  static std::uint8_t attr(const console::VideoState& v, int row, int col) { return test_support::attr(v, row, col); }
  Writes port_42_writes() const {
    Writes out;
    for (const auto& w : sp.writes)
      if (w.port == 0x42) out.push_back(w);
    return out;
  }

  Tallex t{con};
};

std::string padded(const char* text) {
  std::string s(text);
  s.resize(68, ' ');
  return s;
}

// The window opens at (0, 0): its text starts at screen column 3, row 1.
TEST(HelpScreen, LinesTitleAndColours) {
  HelpRig r("x");
  const console::VideoState before = r.con.video;
  help_screen(r.t);
  ASSERT_EQ(r.be.screens.size(), 1u);
  const console::VideoState& s = r.be.screens[0];
  EXPECT_EQ(r.text(s, 0, 3, 12), " TALLEX 2.6 ");
  EXPECT_EQ(r.attr(s, 0, 3), 14);
  EXPECT_EQ(r.attr(s, 0, 1), 3);  // the frame, in the window colour
  const std::uint8_t colours[20] = {2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 2, 3};
  for (int row = 1; row <= 20; ++row) {
    EXPECT_EQ(r.attr(s, row + 1, 3), colours[row - 1]) << row;
    EXPECT_EQ(r.attr(s, row + 1, 70), colours[row - 1]) << row;  // the padding too
  }
  EXPECT_EQ(r.text(s, 3, 3, 68), padded("Command Options"));
  EXPECT_EQ(r.text(s, 4, 3, 68), padded("-a - accumulate totals over several months"));
  EXPECT_EQ(r.text(s, 5, 3, 68), padded("-b - deselects Bar Mode and switches to Window mode selections"));
  EXPECT_EQ(r.text(s, 11, 3, 68), padded("-s mono - sets to monochrome screen output"));
  EXPECT_EQ(r.text(s, 14, 3, 68), padded("-v - disable screen restores"));
  EXPECT_EQ(r.text(s, 15, 3, 68), padded("Non Case Sensitive Command Line Switches"));
  EXPECT_EQ(r.text(s, 16, 3, 68), padded("'TALLEX -H' same as 'tallex -h'"));
  EXPECT_EQ(r.text(s, 21, 3, 68), std::string(68, ' '));
  EXPECT_EQ(r.text(s, 22, 3, 19), "Any Key To Continue");
  EXPECT_EQ(r.attr(s, 22, 3), 0x83);
  // The screen comes back after the key, and no exit without -H.
  EXPECT_EQ(r.con.video.memory, before.memory);
  EXPECT_TRUE(r.sp.writes.empty());
}

TEST(HelpScreen, MonochromeIsAllSeven) {
  HelpRig r("x");
  r.t.win.display_kind = kDisplayMono;
  help_screen(r.t);
  const console::VideoState& s = r.be.screens[0];
  EXPECT_EQ(r.attr(s, 0, 3), 7);
  for (int row = 1; row <= 20; ++row) EXPECT_EQ(r.attr(s, row + 1, 3), 7) << row;
  EXPECT_EQ(r.attr(s, 22, 3), 0x87);
}

TEST(HelpScreen, ExtendedKeyIsTakenWhole) {
  // From the viewer: PgDn dismisses the help; its second byte (0x51, "Q")
  // must not reach the menu, which goes on to open the Dial Service list.
  HelpRig r("H PgDn F1 Esc Esc");
  r.t.viewer.show_help = [&r] { help_screen(r.t); };
  EXPECT_EQ(main_menu(r.t.viewer), MenuResult::Continue);
  ASSERT_EQ(r.be.screens.size(), 5u);
  EXPECT_EQ(r.text(r.be.screens[3], 8, 4, 14), " Dial Service ");
  EXPECT_EQ(r.be.beeps, 0);
}

// The run ends after it (whole runs with -H are in scenario_test.cpp).
TEST(HelpScreen, RequestedHelpShowsTheIdleDisplayOnColourOnly) {
  struct Case {
    std::int16_t display;
    bool idle_display;
  } cases[] = {{kDisplayColour, true}, {kDisplayMono, false}};
  for (const Case& c : cases) {
    HelpRig r("x y");
    r.t.win.display_kind = c.display;
    r.t.stats.opts.help_requested = 1;
    help_screen(r.t);
    EXPECT_EQ(!r.sp.writes.empty(), c.idle_display) << c.display;
  }
}

TEST(IdleDisplay, KeyAlreadyWaitingEndsAfterOneStep) {
  HelpRig r("F1");
  const std::uint8_t p = r.sp.port_in(0x61);
  idle_display(r.t);
  EXPECT_EQ(r.t.rand_state, 214013u + 2531011u);
  // The first draw is 41: cell (0, 41) becomes a blank in attribute 1.
  EXPECT_EQ(r.con.video.ch(0, 41), ' ');
  EXPECT_EQ(r.con.video.attr(0, 41), 1);
  EXPECT_EQ(r.sp.writes, (Writes{{0x43, 0xB6}, {0x61, p}}));
  EXPECT_TRUE(r.con.keyboard.empty());  // both bytes of F1 were read
}

TEST(IdleDisplay, NoToneBeforeStep101) {
  HelpRig r("x", 100);
  idle_display(r.t);
  EXPECT_TRUE(r.port_42_writes().empty());
}

TEST(IdleDisplay, DivisorsFallFivePercentEvery101Steps) {
  HelpRig r("x", 303);
  const std::uint8_t p = r.sp.port_in(0x61);
  const auto on = static_cast<std::uint8_t>(p | 3);
  idle_display(r.t);
  const Writes expected = {
      {0x43, 0xB6},
      {0x42, 0x07}, {0x42, 0x05}, {0x61, on}, {0x42, 0x3D}, {0x42, 0x03}, {0x61, on},  // 1287, 829
      {0x42, 0x47}, {0x42, 0x05}, {0x61, on}, {0x42, 0x66}, {0x42, 0x03}, {0x61, on},  // 1351, 870
      {0x42, 0x8A}, {0x42, 0x05}, {0x61, on}, {0x42, 0x91}, {0x42, 0x03}, {0x61, on},  // 1418, 913
      {0x61, p},
  };
  EXPECT_EQ(r.sp.writes, expected);
}

TEST(IdleDisplay, CellsAndAttributesFollowTheGenerator) {
  HelpRig r("x", 300);
  idle_display(r.t);
  // Draws below 2000 with their steps: 16 → 491, 184 → 1999, 264 → 1416. The
  // counter skips 7 and 8 and only its low byte is used.
  struct Cell {
    int number;
    std::uint8_t attr;
  } cells[] = {{41, 1}, {491, 18}, {1999, 186}, {1416, 10}};
  for (const Cell& c : cells) {
    EXPECT_EQ(r.con.video.ch(c.number / 80, c.number % 80), ' ') << c.number;
    EXPECT_EQ(r.con.video.attr(c.number / 80, c.number % 80), c.attr) << c.number;
  }
}

}  // namespace
