#include "analyser/port_options.h"

#include "analyser/switches.h"
#include "console/headless.h"

const char* const kPortHelpText =
    "TALLEX 2.6 - monthly statistics from the COM-AND log\n"
    "\n"
    "Command Options\n"
    "-a - accumulate totals over several months\n"
    "-b - deselects Bar Mode and switches to Window mode selections\n"
    "-d - extract downloads only\n"
    "-e <service name> - extract only <service name> data\n"
    "-h - displays this help information\n"
    "-i <input file pathname>\n"
    "-o <output file pathname>\n"
    "-s mono - sets to monochrome screen output\n"
    "-p <protocol name> - extract only <protocol name> data\n"
    "-u - extract uploads only\n"
    "-v - disable screen restores\n"
    "Non Case Sensitive Command Line Switches\n"
    "'TALLEX -H' same as 'tallex -h'\n"
    "\n"
    "Options of this port\n"
    "--batch                no terminal: keys from --keys, then Esc forever\n"
    "                       (also chosen when stdin or stdout is no terminal)\n"
    "--keys \"TOKENS\"        keys a batch run types: Esc Enter F1..F10 Home End\n"
    "                       PgUp PgDn Up Down Left Right, a character, or 0x144\n"
    "--trace-screens FILE   write the screen before every key read (batch)\n"
    "--help                 this text\n"
    "--version              print the version\n";

bool split_port_options(const std::vector<std::string>& args, PortOptions& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--batch") {
      out.batch = true;
    } else if (a == "--help") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--keys" || a == "--trace-screens") {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      const std::string& value = args[++i];
      if (a == "--trace-screens") {
        out.trace_path = value;
        continue;
      }
      auto keys = console::parse_key_script(value, &error);
      if (!keys) return false;
      out.keys.insert(out.keys.end(), keys->begin(), keys->end());
    } else {
      out.switches.push_back(a);
      // A switch value is taken verbatim, even when it looks like an option.
      if (switch_takes_value(a) && i + 1 < args.size()) out.switches.push_back(args[++i]);
    }
  }
  return true;
}
