// The console on a real terminal (terminfo and termios underneath; nothing of them shows here).
#pragma once

#include <cstdint>
#include <memory>

#include "console/console.h"

namespace console {

// Whether standard input and output both are a terminal.
bool stdio_is_terminal();

// The back end on standard input and output; throws std::runtime_error when
// the terminal cannot be set up (unknown TERM, say). The terminal is restored
// by shutdown, and by the destructor when shutdown was never reached.
std::unique_ptr<Backend> make_terminal_backend();
// The same on other descriptors and a named terminal type (for tests on a pty).
std::unique_ptr<Backend> make_terminal_backend(int input_fd, int output_fd, const char* terminal_type);

// How one cell's attribute byte shows on the terminal.
struct CellStyle {
  std::uint8_t foreground = 7;  // ANSI colour number, 0-15
  std::uint8_t background = 0;  // ANSI colour number, 0-7
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;  // the glyph is not drawn, only the background
};

// How attribute bytes are shown on the terminal in hand.
enum class Palette : std::uint8_t {
  Sixteen,     // bright foregrounds are colours 8-15
  Eight,       // bright foregrounds are bold
  NoColour,    // no colours (NO_COLOR, or a terminal without them): a
               // coloured background is reverse video, bright is bold
  Monochrome,  // as a monochrome adapter shows the attribute (MONO)
};

// Whether the palette sets the terminal's colours.
inline bool sets_colours(Palette p) { return p == Palette::Sixteen || p == Palette::Eight; }

CellStyle cell_style(std::uint8_t attribute, Palette palette);

}  // namespace console
