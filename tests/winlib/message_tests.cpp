/*
 * Checks how message boxes are sized, placed, drawn and taken away, and when a box may be skipped
 * without drawing. A box from msg_notice stays open until win_close, whereas msg_box opens one,
 * waits for a key and closes it within the call, so its key has to be typed beforehand. Results
 * are read from the window descriptors and slots, the video memory and the screens the back end
 * saved at key reads. The last tests compare a skipped box with a drawn one and guard the outdated
 * window image that skipping leaves behind.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>

#include "console/console.h"

#include "support/window_machine.h"

using Machine = test_support::QuietWindowMachine;

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

TEST(MessageBox, Geometry) {
  struct Case {
    std::string text;
    int width, height, left;
  };
  // Width and height include the frame: 17 characters give width 19 and height 3. The 61 columns
  // left over are halved and rounded up, which puts the left edge at 31. A line holds at most 58
  // characters, so width stops at 60. With its top on row 3, a box of height 22 ends on row 24,
  // and text beyond that is cut.
  const Case cases[] = {
      {" Too Many Aborts ", 19, 3, 31},
      {" ESC to Continue ", 19, 3, 31},
      {" " + std::string(56, 'x') + " ", 60, 3, 10},              // 58: one full line
      {" " + std::string(57, 'x') + " ", 60, 3, 10},              // 59: the last blank is dropped
      {" " + repeat("abcd ", 11) + "abc", 60, 4, 10},             // 59: the last word needs a second line
      {repeat(" abcdefghi", 10), 60, 4, 10},                      // 100: two lines
      {repeat(" abcdefghi", 200), 60, 22, 10},                    // never below the screen's last row
      {"", 2, 3, 39},
  };
  for (const Case& c : cases) {
    Machine m;
    const WindowHandle h = msg_notice(m.w, c.text.c_str(), 0x1F);
    ASSERT_EQ(h, 0);
    const WindowDescriptor& d = m.w.descriptors[0];
    EXPECT_EQ(d.top, 3) << c.text.size();
    EXPECT_EQ(d.width, c.width) << c.text.size();
    EXPECT_EQ(d.height, c.height) << c.text.size();
    EXPECT_EQ(d.left, c.left) << c.text.size();
    EXPECT_EQ(m.w.depth, 1);
  }
}

TEST(MessageBox, NoticeShowsTheTextInTheDefaultAttribute) {
  Machine m;
  // Attribute 0 asks for the default, which shows up as 0x74 below.
  const WindowHandle h = msg_notice(m.w, " Too Many Aborts ", 0);
  EXPECT_EQ(m.row(3, 31, 49), "\xC9" + std::string(17, '\xCD') + "\xBB");
  EXPECT_EQ(m.row(4, 31, 49), "\xBA Too Many Aborts \xBA");
  EXPECT_EQ(m.row(5, 31, 49), "\xC8" + std::string(17, '\xCD') + "\xBC");
  for (int c = 31; c <= 49; ++c) EXPECT_EQ(m.attr(4, c), 0x74);
  EXPECT_EQ(m.con.video.ch(4, 30), ' ');
  EXPECT_EQ(m.attr(4, 30), 0x07);
  EXPECT_EQ(win_close(m.w, h, 0), 1);
  EXPECT_EQ(m.row(4), std::string(80, ' '));
}

TEST(MessageBox, ALongPathIsShownOnTheFollowingLines) {
  Machine m;
  const std::string path = "/home/user/" + std::string(49, 'p');  // 60 characters
  const std::string text = " Cannot Access Input File [" + path + "] ";
  msg_notice(m.w, text.c_str(), 0x4F);
  EXPECT_EQ(m.w.descriptors[0].height, 5);
  // The bracketed path has no blank to break at, so it starts on a new line and the first is
  // padded from 25 to 58 characters.
  EXPECT_EQ(m.row(4, 11, 68), " Cannot Access Input File" + std::string(33, ' '));
  EXPECT_EQ(m.row(5, 11, 68), ("[" + path).substr(0, 58));
  // The second line took "[" and 57 characters of the path; the remaining 3 and "] " make up these
  // 5.
  EXPECT_EQ(m.row(6, 11, 68).substr(0, 5), path.substr(57) + "] ");
}

TEST(MessageBox, WaitsForAKeyAndRestoresTheScreen) {
  for (std::int16_t kind : {kDisplayColour, kDisplayMono}) {
    Machine m;
    m.pattern();
    m.w.display_kind = kind;
    const auto before = m.con.video.memory;
    // An extended key is typed as two bytes, a zero and then its code, and msg_box returns them as
    // one key.
    m.type({0, 0x44});
    EXPECT_EQ(msg_box(m.w, " Too Many Aborts "), kKeyF10);
    EXPECT_EQ(m.con.video.memory, before);
    EXPECT_EQ(m.w.open_mask, 0);
    ASSERT_EQ(m.be.screens.size(), 1u);
    const auto& shown = m.be.screens[0].memory;
    // Each cell is two bytes, character then attribute. Column 31 is the frame, so the text's
    // leading blank is at column 32 and its 'T' one cell on.
    const std::size_t at = (4 * 80 + 32) * 2;
    EXPECT_EQ(shown[at], ' ');
    EXPECT_EQ(shown[at + 2], 'T');
    EXPECT_EQ(shown[at + 1], kind == kDisplayMono ? 0x07 : 0x4F);
  }
}

TEST(MessageBox, StillWaitsForAKeyWhenTheBoxIsRefused) {
  Machine m;
  // Nine open windows leave no room for another, so the box cannot open. The key must still be
  // taken and returned, or it would go to whatever reads next.
  for (int i = 0; i < 9; ++i) win_open_at(m.w, 10, static_cast<std::int16_t>(i), 3, 3, 7);
  const auto before = m.con.video.memory;
  m.type({'y'});
  EXPECT_EQ(msg_box(m.w, " Too Many Aborts "), 'y');
  EXPECT_EQ(m.con.video.memory, before);
  EXPECT_EQ(m.w.depth, 9);
}

// A box whose key is typed ahead and whose screen nothing looks at is not
// drawn; everything a later look or window can find is as after the drawn box.
TEST(MessageBox, PassesUnseenOnlyWhenNothingLooksAndTheTopWindowHoldsIt) {
  struct Case {
    const char* name;
    // The box covers rows 3 to 5. A window of 5 rows from row 0 ends on row 4 and so does not hold
    // it.
    int window_rows;  // of the window open under the box (0: none)
    bool observed;
    bool interrupt;
    std::initializer_list<std::uint8_t> key;
    bool unseen;
  };
  const Case cases[] = {
      {"under the processing window", 24, false, false, {'y'}, true},
      {"an extended key typed whole", 24, false, false, {0, 0x44}, true},
      {"a trace looks at the key read", 24, true, false, {'y'}, false},
      {"an interrupt waits", 24, false, true, {'y'}, false},
      {"no window under it", 0, false, false, {'y'}, false},
      {"the window ends above the box's last row", 5, false, false, {'y'}, false},
  };
  for (const Case& c : cases) {
    auto run = [&c](Machine& m, bool observed) {
      m.be.observes = observed;
      if (c.window_rows > 0) win_open_at(m.w, 0, 0, static_cast<std::int16_t>(c.window_rows), 79, 0x17);
      m.pattern();  // written after the open: the window's image is out of date
      m.type(c.key);
      if (c.interrupt) console::request_interrupt();
      const KeyCode key = msg_box(m.w, " Too Many Aborts ");
      // The interrupt request belongs to no Machine, so it is taken back here to keep it from
      // reaching the next run.
      console::take_interrupt_request();
      return key;
    };
    Machine drawn, m;
    // The observed machine always draws its box and serves as the reference for the other one.
    const KeyCode expected = run(drawn, true);
    EXPECT_EQ(run(m, c.observed), expected) << c.name;
    // Skipping the box marks the image of the window under it as stale, which is how the test
    // tells the two paths apart. With no window open, slot 0 says nothing about this, hence the
    // depth check.
    const bool passed_unseen = m.w.depth > 0 && m.w.slots[0].stale;
    EXPECT_EQ(passed_unseen, c.unseen) << c.name;
    EXPECT_EQ(m.con.video.memory, drawn.con.video.memory) << c.name;
    EXPECT_EQ(m.w.open_mask, drawn.w.open_mask) << c.name;
    EXPECT_EQ(m.w.depth, drawn.w.depth) << c.name;
    EXPECT_EQ(m.w.stack_changes, drawn.w.stack_changes) << c.name;
    EXPECT_EQ(m.be.key_reads(), drawn.be.key_reads()) << c.name;
    // The bound includes the slot just past the open windows, because the closed box used it and
    // must leave the same values there on both paths.
    for (int i = 0; i <= drawn.w.depth; ++i) {
      const WindowSlot &a = m.w.slots[static_cast<std::size_t>(i)], &b = drawn.w.slots[static_cast<std::size_t>(i)];
      EXPECT_EQ(std::tie(a.handle, a.top, a.bottom, a.left, a.right), std::tie(b.handle, b.top, b.bottom, b.left, b.right))
          << c.name << ", slot " << i;
    }
    const WindowDescriptor &a = m.w.descriptors[1], &b = drawn.w.descriptors[1];
    EXPECT_EQ(std::tie(a.height, a.width, a.left, a.top), std::tie(b.height, b.width, b.left, b.top)) << c.name;
    // The window under it closes onto the same screen, and the next box is drawn the same.
    m.be.observes = true;
    // Both machines now draw, so an outdated image that got onto the screen would show as a
    // difference after the window closes.
    for (Machine* each : {&m, &drawn}) {
      each->type({'n'});
      msg_box(each->w, " Too Many Dial Numbers ");
      win_close(each->w, 0, 0);
    }
    EXPECT_EQ(m.con.video.memory, drawn.con.video.memory) << c.name;
    EXPECT_EQ(m.be.screens.back().memory, drawn.be.screens.back().memory) << c.name;
  }
}

#ifndef NDEBUG
// Built only without NDEBUG, the setting under which assert is active. The window holds the whole
// box and nothing observes, so the box is skipped and slot 0 goes stale; without that, the death
// check would prove nothing.
TEST(MessageBoxDeathTest, AStaleImageIsNeverRead) {
  Machine m;
  m.be.observes = false;
  const WindowHandle h = win_open_at(m.w, 0, 0, 24, 79, 0x17);
  m.type({'y'});
  msg_box(m.w, " Too Many Aborts ");
  ASSERT_TRUE(m.w.slots[0].stale);
  EXPECT_DEATH(win_text(m.w, h, kTextWrap, 0x17, 1, 0, "laid over what the image holds"), "stale");
}
#endif
