/*
 * Checks the code page 437 tables in both directions: chosen bytes against their UTF-8 text, then
 * bytes 1 to 255 to Unicode and back.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::cp437_to_unicode;
using console::cp437_to_utf8;
using console::unicode_to_cp437;

std::string utf8(std::uint8_t byte) {
  // Four bytes hold the longest UTF-8 character; the returned length, not a terminator, ends the
  // string.
  char out[4];
  return std::string(out, static_cast<std::size_t>(cp437_to_utf8(byte, out)));
}

TEST(Cp437, GlyphsAsThePcDrawsThem) {
  struct Glyph {
    std::uint8_t byte;
    const char* text;
  };
  const Glyph glyphs[] = {
      {0x00, " "},   {0x01, "☺"}, {0x07, "•"}, {0x18, "↑"}, {0x19, "↓"}, {0x1A, "→"}, {0x1B, "←"},
      {0x41, "A"},   {0x7F, "⌂"}, {0x82, "é"}, {0x9E, "₧"}, {0xA8, "¿"}, {0xB0, "░"}, {0xB1, "▒"},
      {0xB2, "▓"},   {0xB3, "│"}, {0xBA, "║"}, {0xBB, "╗"}, {0xBC, "╝"}, {0xC4, "─"}, {0xC8, "╚"},
      {0xC9, "╔"},   {0xCD, "═"}, {0xDA, "┌"}, {0xDB, "█"}, {0xDC, "▄"}, {0xDF, "▀"}, {0xE1, "ß"},
      {0xE6, "µ"},   {0xF8, "°"}, {0xFA, "·"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const Glyph& g : glyphs) {
    SCOPED_TRACE(static_cast<int>(g.byte));
    EXPECT_EQ(utf8(g.byte), g.text);
  }
}

TEST(Cp437, EveryByteComesBackFromItsGlyph) {
  // A wrong or doubled entry in the table breaks the way back for some byte.
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    const auto back = unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(b)));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, b);
  }
  // Bytes 0x00 and 0x20 both draw as a blank, so the way back can give only one of them. It gives
  // 0x20, which is why the loop starts at 1.
  EXPECT_EQ(unicode_to_cp437(U' '), 0x20);
  EXPECT_FALSE(unicode_to_cp437(U'€').has_value());
  // One past the last Unicode code point, 0x10FFFF.
  EXPECT_FALSE(unicode_to_cp437(0x110000).has_value());
}

}  // namespace
