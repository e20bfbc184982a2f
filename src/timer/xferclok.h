// One run of XFERCLOK: times a file-transfer command and appends its
// TimingLine to the TIMLOG file. Everything the run needs from the system
// comes through TimerSystem, so that tests can drive it with fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Local broken-down time, as the line shows it.
struct CalendarTime {
  int year = 1970;  // full year, e.g. 1989
  int month = 1;    // 1-12
  int day = 1;
  int hour = 0;
  int minute = 0;
};

// What running the command through the command interpreter gave.
struct CommandOutcome {
  bool interpreter_ran = true;  // false: the interpreter could not be started
  int error_number = 0;         // errno when it could not
  int exit_status = 0;          // the command's; 128 + n when signal n ended it
  int cancelled_by = 0;         // a stop signal sent to XFERCLOK meanwhile
  std::int64_t ran_ns = 0;      // how long it ran (monotonic clock), time stopped left out
};

// The size of the transferred file after the command.
struct FileSizeLookup {
  bool known = false;
  std::int64_t bytes = 0;
  int error_number = 0;  // errno when it could not be examined
};

struct TimerSystem {
  std::function<std::int64_t()> now;                       // calendar time, whole seconds (the line's date)
  std::function<CalendarTime(std::int64_t)> local_time;    // its local breakdown
  std::function<const char*(const char*)> environment;     // nullptr when not set
  std::function<CommandOutcome(const std::string&)> run_command;  // waits for it
  std::function<FileSizeLookup(const std::string&)> file_size;
  // After an error, on the controlling terminal only; does nothing without
  // one. Returns the stop signal that ended the wait (SIGHUP when the
  // terminal went away), or 0.
  std::function<int()> wait_for_key;
  std::function<void(std::string_view)> write_out;  // standard output
  std::function<void(std::string_view)> write_err;  // standard error
};

inline constexpr std::string_view kBanner =
    "XFERCLOK - Protocol Timer V1.0\n"
    "Times a file-transfer command and logs it for TALLEX\n"
    "\n";

// Runs XFERCLOK with `args` (the program name not included). The log named
// by TIMLOG is opened, appended to and closed for real. A command that
// succeeded is logged as a transfer, one that failed as an aborted transfer,
// one the shell could not start (status 126 or 127) not at all. Returns the
// exit status: the command's own (0 when it succeeded), 1 after an error
// message, 128 + n when signal n cancelled the run.
int run_xferclok(const std::vector<std::string>& args, const TimerSystem& system);
