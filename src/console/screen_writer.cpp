/*
 * Appends terminal strings to the caller's buffer, comparing each request with a remembered pen
 * and cursor. put is the main path: it moves, sets the pen, switches the character set if needed,
 * then adds the glyph. Nothing is written to the terminal here, so the remembered state holds only
 * if the caller sends the bytes, in order.
 */
#include "console/screen_writer.h"

#include <cstring>

#include <ncursesw/term.h>

namespace console {
namespace {

void append_without_padding(std::string& out, const char* s) {
  if (!s) return;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      // For "ab$<5>c" p lands on the '>' and the loop's own step passes it, giving "abc"; a "$<"
      // that is never closed is copied as text.
      const char* close = std::strchr(p, '>');
      if (close) {
        p = close;
        continue;
      }
    }
    out.push_back(*p);
  }
}

}  // namespace

void append_capability(std::string& out, const std::string& capability) {
  append_without_padding(out, capability.c_str());
}

void append_capability(std::string& out, const std::string& capability, int p1) {
  if (!capability.empty()) append_without_padding(out, tiparm(capability.c_str(), p1));
}

void append_capability(std::string& out, const std::string& capability, int p1, int p2) {
  if (!capability.empty()) append_without_padding(out, tiparm(capability.c_str(), p1, p2));
}

void ScreenWriter::reset(int width) {
  columns_ = width;
  // An unknown pen makes the next set_pen start from plain, and position -1 matches no cell, so
  // the next move is sent.
  pen_ = Pen{};
  row_ = col_ = -1;
}

void ScreenWriter::move(std::string& out, int row, int col) {
  if (row == row_ && col == col_) return;
  append_capability(out, strings_.go_to, row, col);
  row_ = row;
  col_ = col;
}

void ScreenWriter::plain(std::string& out) {
  if (pen_.line_drawing) append_capability(out, strings_.line_drawing_off);
  append_capability(out, strings_.attributes_off);
  pen_ = Pen{};
  pen_.known = true;
}

void ScreenWriter::cleared() { row_ = col_ = 0; }

void ScreenWriter::set_pen(std::string& out, const CellStyle& style, bool colours) {
  // -1 asks for the terminal's own colour, which sends a pen that holds a colour back to plain
  // first.
  const int foreground = colours ? style.foreground : -1;
  const int background = colours ? style.background : -1;
  // Attributes and colours can only be taken away all together.
  if (!pen_.known || (pen_.bold && !style.bold) || (pen_.blink && !style.blink) ||
      (pen_.reverse && !style.reverse) || (pen_.underline && !style.underline) ||
      (pen_.foreground >= 0 && foreground < 0) || (pen_.background >= 0 && background < 0))
    plain(out);
  // After plain the pen is empty, so what is still wanted goes out again: from bold in colour 4 to
  // normal in colour 4 means a reset, then colour 4 once more.
  if (style.bold && !pen_.bold) append_capability(out, strings_.bold);
  if (style.blink && !pen_.blink) append_capability(out, strings_.blink);
  if (style.reverse && !pen_.reverse) append_capability(out, strings_.reverse);
  if (style.underline && !pen_.underline) append_capability(out, strings_.underline);
  if (foreground >= 0 && foreground != pen_.foreground) append_capability(out, strings_.foreground_colour, foreground);
  if (background >= 0 && background != pen_.background) append_capability(out, strings_.background_colour, background);
  pen_.bold = style.bold;
  pen_.blink = style.blink;
  pen_.reverse = style.reverse;
  pen_.underline = style.underline;
  pen_.foreground = foreground;
  pen_.background = background;
}

void ScreenWriter::put(std::string& out, int row, int col, std::uint8_t byte, const CellStyle& style, bool colours) {
  move(out, row, col);
  set_pen(out, style, colours);
  const Glyph& glyph = glyphs_[style.invisible ? 0x20 : byte];
  if (glyph.line_drawing != pen_.line_drawing) {
    append_capability(out, glyph.line_drawing ? strings_.line_drawing_on : strings_.line_drawing_off);
    pen_.line_drawing = glyph.line_drawing;
  }
  out.append(glyph.text, glyph.length);
  // The glyph moves the terminal's cursor too: after column 5, a put at column 6 needs no move.
  ++col_;
  // In the last column the cursor stays or wraps, as the terminal pleases.
  if (col_ >= columns_) row_ = col_ = -1;
}

}  // namespace console
