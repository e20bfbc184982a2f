/*
 * Feeds raw terminal bytes to KeyDecoder and compares the PC keys that land in the keyboard queue.
 * decode() runs a fresh decoder over the bytes, flushes it as a pause in typing would, and turns
 * the queue into codes; interrupts and suspends come back as counts instead of keys. The rows of
 * kCases run both in one read and byte by byte, because the split between reads must not change
 * the result. The later tests watch the decoder between feeds and extend the KeyTable.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::KeyDecoder;
using console::KeyTable;

struct Decoded {
  std::vector<int> keys;  // KeyCodes
  int interrupts = 0;
  int suspends = 0;
  // Requests from separate feeds and the final flush are summed, so both ways of feeding can be
  // held to the same count.
  void add(KeyDecoder::Requests r) {
    interrupts += r.interrupts;
    suspends += r.suspends;
  }
};

// An extended key lies in the queue as a zero and a second byte, and is folded into one code: 0x00
// 0x3B becomes 0x13B. A zero at the very end has no partner and is reported as plain 0, without
// reading past the queue.
std::vector<int> key_codes(const std::deque<std::uint8_t>& keyboard) {
  std::vector<int> codes;
  for (std::size_t i = 0; i < keyboard.size(); ++i) {
    if (keyboard[i] == 0 && i + 1 < keyboard.size())
      codes.push_back(0x100 + keyboard[++i]);
    else
      codes.push_back(keyboard[i]);
  }
  return codes;
}

// Feeds the bytes in one read, or one byte per read, then lets the escape delay pass.
Decoded decode(const KeyTable& table, const std::string& raw, bool byte_by_byte) {
  KeyDecoder decoder(table);
  std::deque<std::uint8_t> keyboard;
  Decoded out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw.data());
  if (byte_by_byte) {
    for (std::size_t i = 0; i < raw.size(); ++i) out.add(decoder.feed(bytes + i, 1, keyboard));
  } else {
    out.add(decoder.feed(bytes, raw.size(), keyboard));
  }
  // A lone Esc is still held at this point, as more bytes could make it a sequence; the flush
  // settles it, and afterwards nothing may be pending.
  out.add(decoder.flush(keyboard));
  EXPECT_FALSE(decoder.pending());
  out.keys = key_codes(keyboard);
  return out;
}

// Rows that leave out the last two fields expect zero interrupts and zero suspends, and that is
// checked as well.
struct Case {
  const char* what;
  std::string raw;
  std::vector<int> keys;
  int interrupts = 0;
  int suspends = 0;
};

// Some literals are split because a hex escape would swallow a following letter such as a or b,
// and the NUL row gives its length because a plain literal would end at the zero. In the modifier
// rows the second parameter is one plus 1 for Shift, 2 for Alt and 4 for Ctrl: 7 is Alt with Ctrl,
// and right arrow then gives the Alt code 0x19D.
const std::vector<Case> kCases = {
    {"printable", "aZ9 ~", {0x61, 0x5A, 0x39, 0x20, 0x7E}},
    {"CR and LF are Enter", "\r\n", {0x0D, 0x0D}},
    {"Esc alone", "\x1b", {0x1B}},
    {"Esc then a letter", "\x1bx", {0x1B, 0x78}},
    {"Esc twice", "\x1b\x1b", {0x1B, 0x1B}},
    {"F1 SS3 (xterm, screen, tmux)", "\x1bOP", {0x13B}},
    {"F1-F4 rxvt", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {0x13B, 0x13C, 0x13D, 0x13E}},
    {"F1 and F5 linux console", "\x1b[[A\x1b[[E", {0x13B, 0x13F}},
    {"F2-F4 SS3", "\x1bOQ\x1bOR\x1bOS", {0x13C, 0x13D, 0x13E}},
    {"F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0x13F, 0x140, 0x141, 0x142, 0x143, 0x144}},
    {"Home forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~", {0x147, 0x147, 0x147, 0x147}},
    {"End forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {0x14F, 0x14F, 0x14F, 0x14F}},
    {"PgUp PgDn", "\x1b[5~\x1b[6~", {0x149, 0x151}},
    {"arrows normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x148, 0x150, 0x14D, 0x14B}},
    {"arrows application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {0x148, 0x150, 0x14D, 0x14B}},
    {"keys around a sequence", "a\x1b[Ab", {0x61, 0x148, 0x62}},
    {"UTF-8 e acute", "\xc3\xa9", {0x82}},
    {"UTF-8 box drawing and sharp s", "\xe2\x95\x94\xc3\x9f", {0xC9, 0xE1}},
    {"UTF-8 without a CP437 character", "\xe2\x82\xac" "a", {0x61}},
    {"UTF-8 arrow stays no control key", "\xe2\x86\x92", {}},
    {"UTF-8 four bytes", "\xf0\x9f\x98\x80" "b", {0x62}},
    {"invalid UTF-8 lead and stray continuation", "\xff\x80\xc1\x81z", {0x7A}},
    {"UTF-8 cut short by ASCII", "\xc3(", {0x28}},
    {"unknown CSI dropped whole", "\x1b[1;5Xq", {0x71}},
    {"Shift, Ctrl and Alt with F1 and F10", "\x1b[1;2P\x1b[1;5P\x1b[1;3P\x1b[21;2~\x1b[21;5~\x1b[21;3~",
     {0x154, 0x15E, 0x168, 0x15D, 0x167, 0x171}},
    {"Ctrl with cursor keys", "\x1b[1;5A\x1b[1;5B\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
     {0x18D, 0x191, 0x173, 0x174, 0x177, 0x175, 0x184, 0x176}},
    {"Shift arrow is the arrow, Alt beats Ctrl", "\x1b[1;2A\x1b[1;7C\x1b[3;3~", {0x148, 0x19D, 0x1A3}},
    {"modifier out of range dropped", "\x1b[1;9A\x1b[1;1A\x1b[2;5Ax", {0x78}},
    {"unknown tilde key dropped whole", "\x1b[99~x", {0x78}},
    {"unknown SS3 dropped whole", "\x1bOzy", {0x79}},
    {"unfinished sequence at the pause", "\x1b[12", {}},
    {"control byte ends a broken sequence", "\x1b[1\x03", {}, 1},
    {"Ctrl-C and Ctrl-Backslash interrupt", "a\x03" "b\x1c", {0x61, 0x62}, 2},
    {"Ctrl-Z suspends, the keys around it stay", "a\x1a" "b\x1b\x1a", {0x61, 0x62, 0x1B}, 0, 2},
    {"NUL never poses as an extended key", std::string("\x00" "c", 2), {0x63}},
    {"DEL is Backspace", "\x7f", {0x08}},
    {"Ins Del Shift-Tab", "\x1b[2~\x1b[3~\x1b[Z", {0x152, 0x153, 0x10F}},
};

TEST(KeyDecoder, DecodesTerminalBytesIntoPcKeys) {
  // One table serves all rows, since decode() takes it as const and makes its own decoder.
  const KeyTable table;
  for (const Case& c : kCases) {
    for (bool split : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (split ? " (one byte per read)" : ""));
      const Decoded d = decode(table, c.raw, split);
      EXPECT_EQ(d.keys, c.keys);
      EXPECT_EQ(d.interrupts, c.interrupts);
      EXPECT_EQ(d.suspends, c.suspends);
    }
  }
}

TEST(KeyDecoder, LoneEscapeWaitsForThePause) {
  const KeyTable table;
  KeyDecoder decoder(table);
  std::deque<std::uint8_t> keyboard;
  const std::uint8_t esc = 0x1B;
  decoder.feed(&esc, 1, keyboard);
  // Esc may be a key or the start of a sequence, so nothing is typed before more bytes or a pause
  // decide it.
  EXPECT_TRUE(keyboard.empty());
  EXPECT_TRUE(decoder.pending_lone_escape());
  const std::uint8_t rest[] = {'[', '2'};
  decoder.feed(rest, sizeof rest, keyboard);
  EXPECT_TRUE(keyboard.empty());
  EXPECT_TRUE(decoder.pending());
  EXPECT_FALSE(decoder.pending_lone_escape());
  // These bytes finish Esc [ 2 1 ~, spread over three feeds, which is F10.
  const std::uint8_t tilde[] = {'1', '~'};
  decoder.feed(tilde, sizeof tilde, keyboard);
  EXPECT_EQ(key_codes(keyboard), std::vector<int>{0x144});
  EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, GarbageOfAnyLengthNeverStallsTheDecoder) {
  const KeyTable table;
  KeyDecoder decoder(table);
  std::deque<std::uint8_t> keyboard;
  std::string junk = "\x1b[";
  // Far longer than a real key sequence. What the junk itself decodes to is left open; the test
  // asks only that the q behind it arrives.
  junk.append(500, '1');
  junk += "Aq";
  for (char ch : junk) {
    const auto b = static_cast<std::uint8_t>(ch);
    decoder.feed(&b, 1, keyboard);
  }
  decoder.flush(keyboard);
  // Must stop the test on an empty queue, because back() on an empty deque is undefined.
  ASSERT_FALSE(keyboard.empty());
  EXPECT_EQ(keyboard.back(), 'q');
}

TEST(KeyTable, AddsTerminalSequencesAndRejectsOddOnes) {
  KeyTable table;
  // Without an entry the sequence is well formed but unknown, so it is dropped whole; the same
  // bytes give F1 once it is added.
  EXPECT_EQ(decode(table, "\x1b[25~", false).keys, std::vector<int>{});
  EXPECT_TRUE(table.add("\x1b[25~", 0x13B));
  EXPECT_EQ(decode(table, "\x1b[25~", false).keys, std::vector<int>{0x13B});
  // A non-CSI form that the structure alone would not know.
  EXPECT_TRUE(table.add("\x1bX1", 0x13C));
  // Fed byte by byte, so the decoder has to hold Esc and X back as the start of a known key
  // instead of typing them.
  EXPECT_EQ(decode(table, "\x1bX1", true).keys, std::vector<int>{0x13C});

  EXPECT_FALSE(table.add("\x1b[A", 0x150));  // known keys keep their meaning
  EXPECT_EQ(decode(table, "\x1b[A", false).keys, std::vector<int>{0x148});
  // This and the next three are refused in turn: no leading Esc, a bare prefix shared by many
  // keys, a null pointer, and a sequence of 18 bytes.
  EXPECT_FALSE(table.add("a", 0x13B));
  EXPECT_FALSE(table.add("\x1b[", 0x13B));
  EXPECT_FALSE(table.add(nullptr, 0x13B));
  EXPECT_FALSE(table.add("\x1b[123456789012345~", 0x13B));
}

}  // namespace
