// The one way TALLEX tells the user of a problem. A batch run writes the line
// on stderr at once; a terminal run shows the message box and keeps the line,
// so that it is repeated on stderr once the terminal is restored (the box
// goes with the screen).
#pragma once

#include <string>

struct Tallex;

enum class BoxIn { EveryRun, TerminalOnly };

// A failure of the run's input or output: the exit status becomes 1 (before
// the box, so that a Ctrl-C while it waits keeps it), the line goes to
// stderr with "tallex: " before it, and the box waits for a key.
void report_failure(Tallex& t, const std::string& box_text, const std::string& line, BoxIn box = BoxIn::EveryRun);

// A line for stderr alone ("tallex: " is not added).
void report_line(Tallex& t, const std::string& line);

// Writes the lines a terminal run kept; main calls it after the terminal is restored.
void write_kept_lines(Tallex& t);

// A path as a message box shows it: whole when the box can hold it, else its
// start and its end around "...", so the box keeps its closing bracket.
std::string path_for_box(const std::string& path);
