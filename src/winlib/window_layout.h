// The layout of a window's text: one byte of character and one of attribute
// per interior cell, position p at interior row p / width, column p % width.
#pragma once

#include <cstdint>

struct Layout {
  std::uint8_t* chars;
  std::uint8_t* attrs;
  std::uint8_t attr;
  int width;  // interior columns, > 0 when laying out
  int limit;  // the window rectangle's area
  int last_placed = -1;

  void put(int p, std::uint8_t ch);
  void end_mark(int p);
  void blank(int p);
};

// Word wrap from `start`: blanks on line ends are dropped, words that run
// across a line end move to the next line, CR and LF end the line.
void layout_wrap(Layout& l, const char* text, int start);
// Characters in turn from `start`; CR and LF move to the next line start.
void layout_lines(Layout& l, const char* text, int start);
// Every character in turn from the first interior cell, no line breaks.
void layout_plain(Layout& l, const char* text);
