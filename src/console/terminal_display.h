// The screen of a terminal session: video memory drawn with the terminal's
// own strings, only the cells that changed since the last frame, each frame
// in one write, at a bounded rate; on a terminal smaller than 80 x 25 a
// notice of the size instead.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/glyph_set.h"
#include "console/screen_writer.h"
#include "console/terminal.h"

namespace console {

class TerminalDisplay {
 public:
  TerminalDisplay() : writer_(strings_, glyphs_) {}
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // Writes to `fd`; reads the strings of the terminfo entry set up. False
  // when the terminal cannot place the cursor.
  bool open(int fd);
  // Takes the character type from the locale, and with it the glyphs; the
  // colours, MONO and NO_COLOR.
  void choose_looks();
  // The alternate screen, no cursor, and a blank screen that the next frame
  // paints whole.
  void enter();
  // Plain attributes, the cursor back at the bottom left, the normal screen;
  // `restore_screen` false leaves a blank one.
  void leave(bool restore_screen);
  // The terminal's size has changed: the next frame paints the whole screen.
  void resized();
  // Shows video memory; without `force` at a bounded rate.
  void present(const VideoState& video, bool force);
  void beep();

 private:
  void read_size();
  void show_size_notice();
  Palette palette_for(const VideoState& video) const;

  int fd_ = -1;
  TerminalStrings strings_;
  std::string enter_screen_, exit_screen_, clear_, hide_cursor_, show_cursor_, bell_, enable_line_drawing_;
  bool auto_margins_ = false, eat_newline_ = false, erase_in_colour_ = false;
  GlyphSet glyphs_{};
  ScreenWriter writer_;
  std::string frame_;  // the bytes of one presented frame, sent in one write

  bool colours_ = false;
  bool sixteen_colours_ = false;
  bool mono_env_ = false;
  bool no_color_ = false;
  int lines_ = kRows, columns_ = kCols;

  std::array<std::uint8_t, kVideoBytes> shadow_{};  // what the terminal shows
  bool shadow_valid_ = false;
  Palette shadow_palette_ = Palette::Sixteen;
  bool too_small_ = false;
  int cursor_state_ = -1;  // 1 shown, 0 hidden, -1 unknown
  int cursor_row_ = -1, cursor_col_ = -1;
  std::int64_t last_present_ = 0;
};

}  // namespace console
