// A log on standard input in a terminal run ("zcat old.log.gz | tallex -I -"):
// the keys come from /dev/tty, the log from another descriptor.
#pragma once

namespace console {

// When standard output is a terminal and /dev/tty opens, moves standard
// input to a new descriptor, puts /dev/tty in its place and returns the new
// descriptor (the log's). Returns -1, changing nothing, when the run cannot
// have a terminal.
int move_stdin_log_aside();

}  // namespace console
