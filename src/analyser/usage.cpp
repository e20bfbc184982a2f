/*
 * Supplies the program's two usage messages: the full help text and the short complaint about a
 * bad command line. The help is two fixed pieces with the port's option list, fetched on each
 * call, set between them. The error path prints only its message and the one-line hint, so it
 * never builds the long text.
 */
#include "analyser/usage.h"

#include <cstdio>

#include "analyser/port_options.h"

namespace {

// Ends with the heading of the port's options, so the generated list has to come straight after
// it.
constexpr const char* kHead =
    "Usage: tallex [SWITCH]... [OPTION]... [LOG]...\n"
    "Monthly statistics from the COM-AND communications log: a viewer of each\n"
    "month in the terminal and a report STATS.MMY per month.\n"
    "The LOG arguments are read one after another as one log, each plain or gzip;\n"
    "- is standard input; without LOG and -i the log is COM-AND.LOG.\n"
    "\n"
    "Switches of the DOS program (not case sensitive: -A is -a):\n"
    "  -a                     accumulate all months into one report\n"
    "  -b                     window mode selections instead of the menu bar\n"
    "  -d                     downloads only\n"
    "  -e SERVICE             only connections whose service name begins with SERVICE\n"
    "  -h                     the help screen (this text when stdout is no terminal\n"
    "                         and no --trace-screens is asked for)\n"
    "  -i FILE                the log to read (- for standard input); not with LOG\n"
    "  -o DIR                 the folder that receives the reports (default: .)\n"
    "  -p PROTOCOL            only transfers whose protocol name begins with PROTOCOL\n"
    "  -s mono                monochrome screen output\n"
    "  -u                     uploads only\n"
    "  -v                     leave a blank screen at exit, no screen restore\n"
    "\n"
    "Options of this port (--opt=VALUE is --opt VALUE; -- ends the options):\n";

// The defaults and statuses here are plain text that nothing ties to the code: a changed default
// must be changed here too. Status 130 is 128 plus 2, the number of SIGINT.
constexpr const char* kTail =
    "\n"
    "Environment:\n"
    "  MONO                   show cells as a monochrome adapter shows attributes\n"
    "  NO_COLOR               no colours\n"
    "  ESCDELAY               milliseconds a lone ESC waits for the rest of a key\n"
    "                         before it is the Esc key (default 100)\n"
    "  TALLEX_PRINTER         the file or device F8 prints to (default tallex.prn)\n"
    "  TALLEX_PRINTER_CHARSET utf-8 writes the printer file in UTF-8 (default CP437)\n"
    "  TIMLOG                 the log that XFERCLOK appends its lines to\n"
    "\n"
    "Exit status:\n"
    "  0      the log was read\n"
    "  1      an input or output failure (the log, a report, an export, the trace)\n"
    "  2      bad usage\n"
    "  128+N  cut by signal N (130 for Ctrl-C)\n"
    "\n"
    "Example:\n"
    "  mkdir -p reports && tallex -o reports --by-year 1995.log 1996.log.gz\n";

}  // namespace

// The middle operand must be a string object, since two plain character pointers cannot be added.
std::string help_text() { return kHead + port_options_help() + kTail; }

// Does not end the program: the caller has to pass the 2 on as the exit status.
int usage_error(const std::string& message) {
  // The message goes in as an argument, not as the format, so a percent sign in it, as in "50%",
  // is printed unchanged.
  std::fprintf(stderr, "tallex: %s\n%s\n", message.c_str(), kUsageHint);
  return 2;
}
