// What the process sets up before it opens any file.
#pragma once

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens later takes the number of a standard
// stream (and gets what is written to that stream).
void open_closed_standard_streams();

// A reader that goes away (a screen trace into "| head") makes the write
// fail with EPIPE, which the program tells, instead of killing it.
void ignore_broken_pipes();
