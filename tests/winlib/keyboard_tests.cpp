/*
 * Checks how keys leave the keyboard buffer and when the clock on the bottom row is drawn. Each
 * test builds its own machine on a fake time, puts keys in the buffer or takes them from a script,
 * and then looks at returned codes and at columns 70 to 77 of row 24. The clock appears only where
 * clock_shown is set.
 */
#include <gtest/gtest.h>

#include "support/window_machine.h"

using Machine = test_support::QuietWindowMachine;

TEST(KbdPoll, OrdinaryAndExtendedKeysAndNoKey) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    KeyCode key;
  };
  const Case cases[] = {{{0, 0x44}, kKeyF10}, {{'a'}, 0x61}, {{0x1B}, kKeyEsc}, {{0, 0x48}, kKeyUp}, {{}, 0}};
  for (const Case& c : cases) {
    Machine m;
    m.con.keyboard.assign(c.bytes.begin(), c.bytes.end());
    // Asked before kbd_poll, which empties the buffer.
    EXPECT_EQ(kbd_key_waiting(m.w), !c.bytes.empty());
    EXPECT_EQ(kbd_poll(m.w), c.key);
    // A second byte left behind, such as the 0x44 of F10, would be read next as the letter D.
    EXPECT_TRUE(m.con.keyboard.empty());
  }
}

TEST(KbdReadKey, TakesBothBytesOfAnExtendedKeyWithoutTheClock) {
  Machine m(9 * 3600 + 5 * 60 + 7);
  m.be.clock_shown = true;
  m.type({0, 0x3B, 'x'});
  EXPECT_EQ(kbd_read_key(m.w), kKeyF1);
  EXPECT_EQ(kbd_read_key(m.w), 'x');
  // Keys were already waiting, so no clock was drawn although it is enabled.
  EXPECT_EQ(m.row(24, 70, 77), std::string(8, ' '));
}

TEST(KbdWait, ReturnsTheScriptedKeyWithTheClockShown) {
  test_support::WindowMachine m(test_support::Setup{.keys = "PgDn q", .time = 13 * 3600 + 1});
  m.be.clock_shown = true;
  EXPECT_EQ(kbd_wait(m.w), kKeyPgDn);
  EXPECT_EQ(kbd_wait(m.w), 'q');
  EXPECT_EQ(kbd_wait(m.w), kKeyEsc);  // the script is used up
}

TEST(ClockTick, DrawsOncePerSecondWithLeadingZeros) {
  Machine m(9 * 3600 + 5 * 60 + 7);
  m.be.clock_shown = true;
  clock_tick(m.w);
  EXPECT_EQ(m.row(24, 70, 77), "09:05:07");
  EXPECT_EQ(m.attr(24, 70), 0x1F);
  EXPECT_EQ(m.attr(24, 77), 0x1F);
  EXPECT_EQ(m.con.video.ch(24, 78), ' ');

  // Overwriting the clock makes a second drawing visible.
  vid_put_string(m.w, "--------", 7, 24, 70);
  clock_tick(m.w);  // same second: not drawn again
  EXPECT_EQ(m.row(24, 70, 77), "--------");

  m.clk.advance(1);
  m.w.display_kind = kDisplayMono;
  clock_tick(m.w);
  EXPECT_EQ(m.row(24, 70, 77), "09:05:08");
  EXPECT_EQ(m.attr(24, 70), 0x07);
}

TEST(ClockTick, BatchRunsNeverDrawTheClock) {
  Machine m(9 * 3600 + 5 * 60 + 7);
  clock_tick(m.w);
  EXPECT_EQ(m.row(24, 70, 77), std::string(8, ' '));
}

TEST(DelaySeconds, WaitsToTheBoundaryAfterNSecondsKeepingTheClock) {
  for (std::int16_t n : {0, 2}) {
    Machine m(100);
    m.be.clock_shown = true;
    EXPECT_EQ(delay_seconds(m.w, n), 0);
    // The wait ends one second past n: from 100, n = 2 returns at 103, while the last clock drawn
    // shows 102, or 00:01:42.
    EXPECT_EQ(m.clk.now(), 100 + n + 1) << n;
    EXPECT_EQ(m.row(24, 70, 77), n == 0 ? "00:01:40" : "00:01:42") << n;
  }
}

TEST(Beep, SoundsThroughTheBackEnd) {
  Machine m;
  beep(m.w);
  EXPECT_EQ(m.be.beeps, 1);
}
