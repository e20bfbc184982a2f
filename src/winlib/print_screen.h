// A plain-text copy of the screen, for the printer (F8) and the head of
// every monthly report.
#pragma once

#include <cstdio>
#include <string>

#include "winlib/winlib.h"

enum class PrintTarget { File, Printer };

// Copies screen rows 0-23, columns 2-75, to the stream as plain lines
// (CR LF line ends); to the printer between two notices and ending with a
// form feed. Returns false when the stream reported an error.
bool print_screen(WinLib& w, std::FILE* stream, PrintTarget target);

// The lines print_screen writes to a file, in memory ("\n" line ends, the
// closing empty line included): read where and when the file copy would be.
std::string screen_copy_text(WinLib& w);
