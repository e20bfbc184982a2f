// The text of a raw log line as the handlers read it: tabs expanded into the
// 132-column LogLine, then, for the kinds whose handlers read the text, the
// punctuation blanked (sanitised).
#pragma once

#include <cstddef>

#include "stats/log_line.h"

// The text length of the driver's raw line and whether it holds a tab (the
// log reader tells both).
struct RawText {
  std::size_t length;
  bool has_tab;
};
// The scanned raw text into `line`, tabs expanded to stops every eighth
// column up to 128; the columns filled. The bytes after them are the line's
// zeros (or set to zero here at the end and at column 132).
int expand_line(const char* raw, RawText scanned, LogLine& line);
// Blanks the punctuation and ends the text at a line feed or carriage
// return, over the first `columns` columns (the rest is already zero).
void sanitise_line(LogLine& line, int columns);
// For a raw text without tabs (at most kReadChars characters): copying it
// and sanitising the copy in one pass; the columns filled.
int copy_sanitised(const char* raw, std::size_t length, LogLine& line);
