// Turns screen cells into the bytes a terminal is sent, from its terminfo
// strings: cursor moves, attribute and colour changes, the line-drawing set.
// It keeps the terminal's pen and cursor, so that only changes go out.
#pragma once

#include <cstdint>
#include <string>

#include "console/glyph_set.h"
#include "console/terminal.h"

namespace console {

// The terminfo strings in use ("" where the terminal has none).
struct TerminalStrings {
  std::string go_to;  // cup, with its two parameters
  std::string attributes_off; // sgr0
  std::string bold, blink, reverse, underline;
  std::string foreground_colour, background_colour;  // setaf and setab, with the colour as parameter
  std::string line_drawing_on, line_drawing_off;  // smacs, rmacs
};

class ScreenWriter {
 public:
  ScreenWriter(const TerminalStrings& strings, const GlyphSet& glyphs) : strings_(strings), glyphs_(glyphs) {}

  // Sets the terminal's size; the pen and cursor are unknown afterwards.
  void reset(int width);
  // Appends what draws `byte` in `style` at (row, col); `colours`: set the
  // colours (else the terminal's own stay).
  void put(std::string& out, int row, int col, std::uint8_t byte, const CellStyle& style, bool colours);
  void move(std::string& out, int row, int col);
  // Back to plain attributes and the normal character set.
  void plain(std::string& out);
  // Appends what sets the attributes and colours of `style`.
  void set_pen(std::string& out, const CellStyle& style, bool colours);
  // The screen was cleared: the cursor is at the top left, the pen unchanged.
  void cleared();

 private:
  struct Pen {
    bool known = false;
    bool bold = false, blink = false, reverse = false, underline = false;
    bool line_drawing = false;
    int foreground = -1, background = -1;  // -1 the terminal's own
  };
  const TerminalStrings& strings_;
  const GlyphSet& glyphs_;
  Pen pen_;
  int columns_ = 80;
  int row_ = -1, col_ = -1;  // -1: unknown
};

// A terminfo string with its parameters filled in and its "$<n>" padding
// requests left out, appended to `out`.
void append_capability(std::string& out, const std::string& capability);
void append_capability(std::string& out, const std::string& capability, int p1);
void append_capability(std::string& out, const std::string& capability, int p1, int p2);

}  // namespace console
