// The real system behind TimerSystem: clock, environment, the command
// interpreter, file sizes, the keyboard and the standard streams.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "timer/xferclok.h"

std::int64_t system_now();
CalendarTime system_local_time(std::int64_t t);

// Runs `command` as `shell -c command` and waits for it. Like system(3), the
// caller ignores SIGINT and SIGQUIT meanwhile and the command gets their
// default handling. Only a failure to start the interpreter (or to wait for
// it) counts; the command's own exit status is not looked at.
CommandOutcome run_through_shell(const std::string& command, const char* shell = "/bin/sh");

FileSizeLookup file_size_of(const std::string& pathname);

// Reads one key without echo when `fd` is a terminal, restoring its modes
// afterwards; otherwise returns at once without reading. True when it waited.
bool wait_for_key_on(int fd);

// Writes all of `text` to `fd` (standard output is flushed this way before
// the command runs, so the trace line comes first).
void write_all(int fd, std::string_view text);

// The whole real system, for main.
TimerSystem real_timer_system();
