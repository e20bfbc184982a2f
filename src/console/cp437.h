// Code page 437 as Unicode: the glyph of every byte as the PC's character
// generator draws it, and the way back for typed characters.
#pragma once

#include <cstdint>
#include <optional>

namespace console {

// The Unicode code point drawn for a CP437 byte; 0 is drawn as a blank.
char32_t cp437_to_unicode(std::uint8_t byte);
// The CP437 byte for a Unicode code point, if CP437 has the character.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);
// Appends the UTF-8 encoding of the glyph of `byte` to `out` (1 to 3 bytes); returns the length.
int cp437_to_utf8(std::uint8_t byte, char* out);

}  // namespace console
