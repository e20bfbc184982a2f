#include "timer/xferclok.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "timer/arguments.h"
#include "timer/log_file.h"
#include "timer/timing_line.h"

namespace {

constexpr std::string_view kUsage =
    "Usage Is As Follows:\n"
    "xferclok arg1 arg2 arg3 arg4 arg5\n"
    "ARG1 = Transfer Direction [Upl/Dnl]\n"
    "ARG2 = File Pathname\n"
    "ARG3 = Modem Rate\n"
    "ARG4 = Protocol Name (i.e. JMODEM)\n"
    "ARG5 = Protocol DOS Command Within Double Quotes\n"
    "Example: \n"
    "xferclok Upl xferclok.zip 2400 JMODEM \"JMODEM.COM S2 xferclok.zip\"\n";

// --help, as Linux tools give it; the DOS usage text above stays for a
// short command line.
constexpr std::string_view kHelp =
    "Usage: xferclok DIRECTION FILE RATE PROTOCOL \"COMMAND\"\n"
    "       xferclok --help | --version\n"
    "Runs COMMAND, times it and appends one line in COM-AND's transfer layout\n"
    "to the log named by TIMLOG, so that TALLEX counts the transfer.\n"
    "\n"
    "Arguments:\n"
    "  DIRECTION  Upl or Dnl, exactly so\n"
    "  FILE       the file sent or received; its size is taken afterwards\n"
    "  RATE       the modem rate in bits per second (300, 1200, 2400, 4800, 9600)\n"
    "  PROTOCOL   the protocol's name, e.g. ZMODEM (its first 20 characters)\n"
    "  COMMAND    the transfer program's command line in quotes, run by /bin/sh -c\n"
    "\n"
    "A command that fails is logged as an aborted transfer (\"COM-AND error\");\n"
    "one that the shell cannot start (status 126 or 127) is not logged.\n"
    "\n"
    "Environment:\n"
    "  TIMLOG     the log file the line is appended to (created when missing)\n"
    "\n"
    "Exit status:\n"
    "  0          the command succeeded; --help, --version\n"
    "  1          too few arguments, a bad direction, TIMLOG not set, the log\n"
    "             cannot be opened or written, the shell cannot be started\n"
    "  n          the command's own non-zero status (128 + s: ended by signal s)\n"
    "  129, 130, 143  SIGHUP, SIGINT or SIGTERM ended XFERCLOK; no line is written\n"
    "\n"
    "Example:\n"
    "  TIMLOG=$HOME/COM-AND.LOG xferclok Upl file.zip 2400 ZMODEM \"sz file.zip\"\n";
constexpr std::string_view kVersion = "XFERCLOK 1.0\n";

constexpr std::size_t kArgumentCount = 5;

// The C library's error report: the message, ": ", the error's text, a line end.
void report_error(const TimerSystem& sys, std::string_view message, int error_number) {
  std::string text(message);
  text += ": ";
  text += std::strerror(error_number);
  text += '\n';
  sys.write_err(text);
}

int exit_after_key_wait(const TimerSystem& sys) {
  const int signal_number = sys.wait_for_key();
  return signal_number != 0 ? 128 + signal_number : 1;
}

int year_of_century(int year) { return ((year % 100) + 100) % 100; }

// TALLEX reads the size as a signed 32-bit number.
constexpr std::int64_t kLargestLoggedSize = 2147483647;

// The shell's own statuses for a command it could not find (127) or not
// execute (126): nothing was transferred, so nothing is logged.
bool shell_could_not_start(int exit_status) { return exit_status == 126 || exit_status == 127; }

}  // namespace

int run_xferclok(const std::vector<std::string>& args, const TimerSystem& sys) {
  // No direction begins with "--", so these never shadow a transfer.
  if (!args.empty() && args[0] == "--help") {
    sys.write_out(kHelp);
    return 0;
  }
  if (!args.empty() && args[0] == "--version") {
    sys.write_out(kVersion);
    return 0;
  }
  sys.write_err(kBanner);
  if (args.size() < kArgumentCount) {
    sys.write_err(kUsage);
    return 1;
  }

  const char* log_path = sys.environment("TIMLOG");
  if (log_path == nullptr) {
    sys.write_err("Set Environment Variable TIMLOG\n");
    return exit_after_key_wait(sys);
  }
  const int log = open_log_for_append(log_path);
  if (log < 0) {
    const int error_number = errno;
    report_error(sys, std::string("Cannot Open ") + log_path, error_number);
    return exit_after_key_wait(sys);
  }
  struct LogCloser {
    int fd;
    bool closed = false;
    ~LogCloser() {
      if (!closed) close_log(fd);
    }
  } log_closer{log};

  const std::string& direction = args[0];
  if (direction != "Upl" && direction != "Dnl") {
    sys.write_err("ARG1 Error : " + direction + " Not Equal [Upl/Dnl]\n");
    return 1;
  }
  const std::string& pathname = args[1];
  const std::int32_t rate = leading_decimal(args[2]);
  if (!is_listed_modem_rate(rate)) {
    char message[64];
    std::snprintf(message, sizeof message, "ARG3 Error : Modem Rate %d?\n", static_cast<int>(rate));
    sys.write_err(message);
  }
  std::string protocol = protocol_name(args[3]);
  const std::string& command = args[4];
  // Linux names are case-sensitive: the file is looked up by the name as
  // given; only the name written into the line is upper-cased.
  std::string field = file_field(upper_case_ascii(pathname));
  if (replace_control_bytes(field)) sys.write_err("ARG2 Warning : Control Characters Logged As _\n");
  if (replace_control_bytes(protocol)) sys.write_err("ARG4 Warning : Control Characters Logged As _\n");

  // Standard output may be the modem line that the command talks over.
  sys.write_err("syscall=[" + command + "]\n");
  const CommandOutcome outcome = sys.run_command(command);
  if (!outcome.interpreter_ran) {
    report_error(sys, "System Call Error", outcome.error_number);
    return 1;
  }
  // A transfer cancelled by a signal sent to XFERCLOK is not logged.
  if (outcome.cancelled_by != 0) return 128 + outcome.cancelled_by;
  if (shell_could_not_start(outcome.exit_status)) return outcome.exit_status;
  const CalendarTime when = sys.local_time(sys.now());

  TimingFields fields;
  fields.month = when.month;
  fields.day = when.day;
  fields.year = year_of_century(when.year);
  fields.hour = when.hour;
  fields.minute = when.minute;
  fields.direction = direction;
  fields.file_field = field;
  fields.elapsed = logged_seconds(outcome.ran_ns);
  fields.protocol = protocol;
  std::string line;
  if (outcome.exit_status != 0) {
    // What the failed command left is no transfer; TALLEX counts it as an abort.
    line = format_abort_line(fields, 0);
  } else {
    const FileSizeLookup size = sys.file_size(pathname);
    if (!size.known) report_error(sys, "Cannot Examine " + pathname, size.error_number);
    fields.size = size.known ? size.bytes : 0;
    if (fields.size > kLargestLoggedSize) {
      sys.write_err("ARG2 Warning : " + pathname + " Has " + std::to_string(fields.size) + " Bytes, Logged As " +
                    std::to_string(kLargestLoggedSize) + "\n");
      fields.size = kLargestLoggedSize;
    }
    fields.efficiency = transfer_efficiency(fields.size / fields.elapsed, rate);
    line = format_timing_line(fields);
  }

  const bool appended = append_line(log, line);
  const int append_error = errno;
  sys.write_err(line);
  if (!appended) {
    report_error(sys, std::string("Cannot Write ") + log_path, append_error);
    return 1;
  }

  log_closer.closed = true;
  if (!close_log(log)) {
    report_error(sys, std::string("Cannot Write ") + log_path, errno);
    return 1;
  }
  // The line keeps what was moved; the caller still learns of the failure.
  return outcome.exit_status;
}
