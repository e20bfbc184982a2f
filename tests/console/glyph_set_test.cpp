/*
 * Checks the tables that give each code page 437 byte its form on a terminal. Three kinds are
 * built: from a partial line-drawing string, from none at all, and for UTF-8. In the first two a
 * byte becomes a single character, with a flag telling whether it is a line-drawing one; in the
 * third it becomes the UTF-8 text that cp437_to_utf8 gives.
 */
#include "console/glyph_set.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "console/cp437.h"

namespace {

std::string text(const console::Glyph& g) { return std::string(g.text, g.length); }

TEST(GlyphSet, LineDrawingWhereTheTerminalHasItElseAsciiStandIns) {
  // A terminal whose set has the corners and the vertical line only.
  const console::GlyphSet set = console::line_drawing_glyphs("lLkKxXmMjJ");
  struct Case {
    std::uint8_t byte;
    const char* text;
    bool line_drawing;
  };
  const Case cases[] = {
      {0xC9, "L", true},  {0xDA, "L", true},  {0xBB, "K", true},  {0xD6, "L", true},   // ╔ ┌ ╗ ╓
      {0xBA, "X", true},  {0xB3, "X", true},  {0xC8, "M", true},  {0xBC, "J", true},   // ║ │ ╚ ╝
      {0xCD, "-", false}, {0xC5, "+", false}, {0xB1, ":", false}, {0xDB, "#", false},  // lacking: ═ ┼ ▒ █
      {'A', "A", false},  {0x00, " ", false}, {0x18, "^", false}, {0x19, "v", false},
      {0x82, "e", false}, {0x9A, "U", false}, {0xE1, "B", false}, {0xF8, "o", false},
      {0xFE, "#", false}, {0xFF, " ", false}, {0x7F, "^", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(text(set[c.byte]), c.text);
    EXPECT_EQ(set[c.byte].line_drawing, c.line_drawing);
  }
}

TEST(GlyphSet, EveryByteIsOneAsciiCellWithoutUtf8) {
  const console::GlyphSet set = console::line_drawing_glyphs(nullptr);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const console::Glyph& g = set[static_cast<std::size_t>(b)];
    // The length is asserted first because the next checks look at the first character alone.
    ASSERT_EQ(g.length, 1);
    EXPECT_GE(g.text[0], 0x20);
    EXPECT_LT(g.text[0], 0x7F);
    EXPECT_FALSE(g.line_drawing);
    // Every box and block byte has its line-drawing character; nothing else has one.
    EXPECT_EQ(console::cp437_line_drawing(static_cast<std::uint8_t>(b)) != '\0', b >= 0xB0 && b <= 0xDF);
  }
}

TEST(GlyphSet, Utf8GlyphsAreTheCodePageGlyphs) {
  // The UTF-8 locale is in place before the table is built; a system without C.UTF-8 stops the
  // test here.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const console::GlyphSet set = console::utf8_glyphs();
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    char expected[4];
    const int n = console::cp437_to_utf8(static_cast<std::uint8_t>(b), expected);
    EXPECT_EQ(text(set[static_cast<std::size_t>(b)]), std::string(expected, static_cast<std::size_t>(n)));
    EXPECT_FALSE(set[static_cast<std::size_t>(b)].line_drawing);
  }
}

}  // namespace
