// The real system behind TimerSystem: clock, environment, the command
// interpreter, file sizes, the keyboard and the standard streams.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "timer/xferclok.h"

std::int64_t system_now();
CalendarTime system_local_time(std::int64_t t);

// Runs `command` as `shell -c command` in a process group of its own and
// waits for it; the command has the terminal meanwhile when the caller had
// it. SIGTERM, SIGHUP and SIGINT sent to the caller are passed on to the
// command's group and noted as cancelling the run; SIGQUIT is ignored, as
// system(3) does. The outcome holds the command's exit status and how long
// it ran by the monotonic clock, less the time it stood stopped (Ctrl-Z).
CommandOutcome run_through_shell(const std::string& command, const char* shell = "/bin/sh");

FileSizeLookup file_size_of(const std::string& pathname);

struct KeyWait {
  bool waited = false;    // false: `fd` is no terminal, nothing was read
  int cut_by_signal = 0;  // SIGTERM, SIGHUP or SIGINT that ended the wait; SIGHUP for a hangup
};

// Reads one key without echo when `fd` is a terminal, restoring its modes
// afterwards (also when a signal ends the wait); otherwise returns at once
// without reading. A terminal that hangs up meanwhile ends the wait as
// SIGHUP would.
KeyWait wait_for_key_on(int fd);

// The wait for a key on the controlling terminal (/dev/tty), when there is
// one and XFERCLOK is in its foreground; standard input is never read.
KeyWait wait_for_key_on_controlling_terminal();

// Writes all of `text` to `fd` (standard output is flushed this way before
// the command runs, so the trace line comes first).
void write_all(int fd, std::string_view text);

// A closed fd 0, 1 or 2 is opened on /dev/null, so that no file opened
// later takes its number (and gets what is meant for that stream).
void reopen_closed_standard_descriptors();

// The whole real system, for main.
TimerSystem real_timer_system();
