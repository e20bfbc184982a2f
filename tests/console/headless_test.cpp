/*
 * Exercises the console without a terminal. Key scripts are parsed into 16-bit codes and video
 * memory is rendered as UTF-8 lines, each checked on its own. HeadlessRun then builds a whole
 * console on a fake clock, a recording speaker and a null printer, and the bytes it reads are
 * checked against the read counter and the traced screens.
 */
#include "console/headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace {

using console::parse_key_script;

TEST(KeyScript, ParsesNamesCharactersAndCodes) {
  std::string error;
  const auto keys = parse_key_script("Esc enter F1 f10 Home End PgUp PGDN Up Down Left Right a 7 0x144 0x1b \xc3\xa9",
                                     &error);
  ASSERT_TRUE(keys.has_value()) << error;
  // Names match in either case. A key without a character is 0x100 plus its PC scan code, so F1 is
  // 0x100 + 0x3B = 0x13B, while é goes from UTF-8 to its CP437 byte 0x82.
  const std::vector<std::int16_t> expected = {0x1B,  0x0D,  0x13B, 0x144, 0x147, 0x14F, 0x149, 0x151, 0x148,
                                              0x150, 0x14B, 0x14D, 0x61,  0x37,  0x144, 0x1B,  0x82};
  EXPECT_EQ(*keys, expected);
  EXPECT_EQ(parse_key_script("   ", &error)->size(), 0u);
}

TEST(KeyScript, NamesTheFirstBadToken) {
  // The euro sign is valid UTF-8 but has no CP437 byte. Good keys on both sides show that the
  // error names the bad token itself.
  for (const char* bad : {"F11", "ab", "0x200", "0x0", "0xZZ", "0x", "\xe2\x82\xac"}) {
    SCOPED_TRACE(bad);
    std::string error;
    EXPECT_FALSE(parse_key_script(std::string("Esc ") + bad + " Enter", &error).has_value());
    EXPECT_EQ(error, std::string("unknown key '") + bad + "'");
  }
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::size_t glyph_count(const std::string& utf8) {
  std::size_t n = 0;
  // Skips continuation bytes (10xxxxxx): ╔ is E2 95 94, so only E2 adds one.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(ScreenTrace, TwentyFiveRowsOfEightyGlyphsThenSeparator) {
  console::VideoState video;
  video.ch(0, 0) = 0xC9;
  video.ch(0, 79) = 0xBB;
  video.ch(12, 40) = 0x00;  // drawn as a blank
  video.ch(24, 70) = '1';
  video.ch(24, 71) = 0xDB;
  const auto lines = lines_of(console::render_screen_text(video));
  ASSERT_EQ(lines.size(), 26u);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(glyph_count(lines[static_cast<std::size_t>(row)]), 80u) << row;
  EXPECT_EQ(lines[0], "╔" + std::string(78, ' ') + "╗");
  EXPECT_EQ(lines[12], std::string(80, ' '));
  EXPECT_EQ(lines[24], std::string(70, ' ') + "1█" + std::string(8, ' '));
  EXPECT_EQ(lines[25], "----");
}

// Every byte's glyph, from the screen's first cell to its last, and a
// reused text that held a longer screen before.
TEST(ScreenTrace, EveryByteAsItsGlyphIntoAReusedText) {
  console::VideoState video;
  // 7 shares no factor with 256, so each run of 256 cells holds every byte value once.
  for (int cell = 0; cell < console::kCells; ++cell) video.memory[static_cast<std::size_t>(2 * cell)] = static_cast<std::uint8_t>(cell * 7);
  std::string expected;
  for (int row = 0; row < console::kRows; ++row) {
    for (int col = 0; col < console::kCols; ++col) {
      char glyph[4];
      expected.append(glyph, static_cast<std::size_t>(console::cp437_to_utf8(video.ch(row, col), glyph)));
    }
    expected += '\n';
  }
  expected += "----\n";
  std::string out(20000, 'x');
  console::render_screen_text(video, out);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(console::render_screen_text(video), expected);
}

// con is built from the other four members, so it must stay declared last: construction follows
// declaration order and destruction reverses it.
struct HeadlessRun {
  explicit HeadlessRun(std::vector<std::int16_t> keys)
      : backend(std::move(keys)), printer("/dev/null"), con(backend, clock, speaker, printer) {}
  console::HeadlessBackend backend;
  console::FakeClock clock;
  console::RecordingSpeaker speaker;
  console::FilePrinter printer;
  console::Console con;
};

TEST(HeadlessBackend, TypesTheScriptThenEscForeverAndTracesEveryKeyRead) {
  HeadlessRun run({0x61, 0x13B});
  const std::string trace = ::testing::TempDir() + "headless_trace.txt";
  ASSERT_TRUE(run.backend.open_trace(trace));
  run.con.video.ch(3, 5) = 'X';
  std::vector<int> bytes;
  for (int i = 0; i < 5; ++i) bytes.push_back(run.con.read_byte());
  // 0x13B arrives as 0x00 then 0x3B from a single key request, and once the script is used up each
  // further key is Esc. Five bytes thus take four reads and leave four screens of 26 lines.
  EXPECT_EQ(bytes, (std::vector<int>{0x61, 0x00, 0x3B, 0x1B, 0x1B}));
  EXPECT_EQ(run.backend.key_reads(), 4);  // the extended key counts once
  EXPECT_EQ(run.backend.keys_left(), 0u);

  std::ifstream in(trace);
  std::stringstream all;
  all << in.rdbuf();
  const auto lines = lines_of(all.str());
  ASSERT_EQ(lines.size(), 4u * 26u);
  for (std::size_t screen = 0; screen < 4; ++screen) {
    EXPECT_EQ(lines[screen * 26 + 25], "----");
    EXPECT_EQ(lines[screen * 26 + 3].substr(0, 6), "     X");
  }
  std::remove(trace.c_str());
}

}  // namespace
