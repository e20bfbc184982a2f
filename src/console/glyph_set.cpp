#include "console/glyph_set.h"

#include <cstring>
#include <cwchar>

#include "console/cp437.h"

namespace console {
namespace {

// Box and block characters 0xB0-0xDF as VT100 line drawing: double and mixed
// lines become the single ones, shades the checker board, blocks the solid block.
constexpr char kLineDrawing[48 + 1] =
    "aaaxuuukkuxkjjjk"  // B0-BF  ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    "mvwtqnttmlvwtqnv"  // C0-CF  └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    "vwwmmllnnjl00000"; // D0-DF  ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀

// The stand-in where the terminal has no such line-drawing character.
char line_drawing_fallback(char vt100) {
  switch (vt100) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a': return ':';
    case '0': return '#';
    default: return '+';
  }
}

// ASCII stand-ins: the base letter of an accented one, a look-alike for the rest.
constexpr char kAsciiLow[32 + 1] = " oo****ooooood**><|!PS_|^v><L-^v";
constexpr char kAsciiHigh[48 + 1] =
    "CueaaaaceeeiiiAA"  // 80-8F  ÇüéâäàåçêëèïîìÄÅ
    "EaAooouuyOUcLYPf"  // 90-9F  ÉæÆôöòûùÿÖÜ¢£¥₧ƒ
    "aiounNao?--%%!<>"; // A0-AF  áíóúñÑªº¿⌐¬½¼¡«»
constexpr char kAsciiTop[32 + 1] =
    "aBGpSsutFOOd8fen"  // E0-EF  αßΓπΣσµτΦΘΩδ∞φε∩
    "=+><()/~o..vn2# "; // F0-FF  ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ and the no-break space

}  // namespace

char cp437_line_drawing(std::uint8_t byte) {
  return byte >= 0xB0 && byte <= 0xDF ? kLineDrawing[byte - 0xB0] : '\0';
}

char cp437_ascii(std::uint8_t byte) {
  if (byte < 0x20) return kAsciiLow[byte];
  if (byte == 0x7F) return '^';
  if (byte < 0x80) return static_cast<char>(byte);
  if (byte < 0xB0) return kAsciiHigh[byte - 0x80];
  if (byte < 0xE0) return line_drawing_fallback(cp437_line_drawing(byte));
  return kAsciiTop[byte - 0xE0];
}

GlyphSet utf8_glyphs() {
  GlyphSet set;
  for (int b = 0; b < 256; ++b) {
    Glyph& g = set[static_cast<std::size_t>(b)];
    const auto byte = static_cast<std::uint8_t>(b);
    // A glyph the locale cannot show in one cell would shift the rest of the row.
    if (::wcwidth(static_cast<wchar_t>(cp437_to_unicode(byte))) == 1)
      g.length = static_cast<std::uint8_t>(cp437_to_utf8(byte, g.text));
    else
      g.text[0] = '?';
  }
  return set;
}

GlyphSet line_drawing_glyphs(const char* acsc) {
  GlyphSet set;
  const std::size_t acsc_length = acsc ? std::strlen(acsc) : 0;
  for (int b = 0; b < 256; ++b) {
    Glyph& g = set[static_cast<std::size_t>(b)];
    const auto byte = static_cast<std::uint8_t>(b);
    g.text[0] = cp437_ascii(byte);
    const char vt100 = cp437_line_drawing(byte);
    if (!vt100) continue;
    for (std::size_t i = 0; i + 1 < acsc_length; i += 2) {
      if (acsc[i] != vt100) continue;
      g.text[0] = acsc[i + 1];
      g.line_drawing = true;
      break;
    }
  }
  return set;
}

}  // namespace console
