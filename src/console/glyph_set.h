// What the terminal is sent for each CP437 byte: its Unicode glyph when the
// locale's charset is UTF-8; otherwise the terminal's line-drawing set for the
// box and block characters and a plain ASCII stand-in for the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace console {

struct Glyph {
  char text[4] = {' ', 0, 0, 0};  // 1 to 3 bytes
  std::uint8_t length = 1;
  bool line_drawing = false;  // sent inside the terminal's alternate character set
};

using GlyphSet = std::array<Glyph, 256>;

// `acsc` is the terminal's line-drawing map (pairs of a VT100 character and
// the terminal's own); a character it lacks gets an ASCII stand-in.
GlyphSet utf8_glyphs();
GlyphSet line_drawing_glyphs(const char* acsc);

// The VT100 line-drawing character that stands for a box or block byte
// (0 for any other byte), and the ASCII stand-in of every byte.
char cp437_line_drawing(std::uint8_t byte);
char cp437_ascii(std::uint8_t byte);

}  // namespace console
