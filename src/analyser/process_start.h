// What the process sets up before it opens any file.
#pragma once

struct ClosedStreams {
  bool output = false;  // descriptor 1
};

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens later takes the number of a standard
// stream (and gets what is written to that stream). Tells which of them
// were closed.
ClosedStreams open_closed_standard_streams();

// A reader that goes away (a screen trace into "| head") makes the write
// fail with EPIPE, which the program tells (or, for an export on standard
// output, ends the run quietly with 128 + SIGPIPE) instead of being killed.
void ignore_broken_pipes();
