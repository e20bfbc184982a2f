// The window library's further services, which TALLEX itself does not call;
// they complete the set of the video and window text services.
#pragma once

#include <cstdint>

#include "winlib/winlib.h"

void vid_set_page(WinLib& w, std::int16_t page);
void vid_set_border(WinLib& w, std::int16_t colour);
void vid_cursor_home(WinLib& w);
void vid_cursor_up(WinLib& w);
void vid_cursor_down(WinLib& w);
void vid_cursor_left(WinLib& w);
void vid_cursor_right(WinLib& w);
void vid_write_char(WinLib& w, std::uint8_t ch, std::uint8_t attr);  // at the cursor, then advance
// The run of characters 0x21-0x7A on the row around (row, col), limited to
// the rectangle's columns; "" when outside the rectangle or on no such character.
const char* vid_word_at(WinLib& w, std::int16_t row, std::int16_t col, std::int16_t top, std::int16_t bottom,
                        std::int16_t left, std::int16_t right);

// Splits the text at tabs, line feeds and carriage returns (in place) and
// writes the pieces one per row from top + 1 up to bottom - 1, each at
// column left + 1 and cut to right - left - 1 characters.
void win_write_lines(WinLib& w, char* text, std::int16_t attr, std::int16_t top, std::int16_t bottom,
                     std::int16_t left, std::int16_t right);
// vid_put_string into a caller's buffer laid out like the screen.
std::int16_t buf_put_string(std::uint8_t* cells, const char* text, std::int16_t attr, std::int16_t row,
                            std::int16_t col);
// As vid_put_string, but a character written over a cell that holds
// something (not 0, a blank or a full stop in attribute 0) blinks.
std::int16_t vid_overlay_string(WinLib& w, const char* text, std::int16_t attr, std::int16_t row, std::int16_t col);
