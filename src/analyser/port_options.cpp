/*
 * Splits the command line in one pass from left to right: long options become settings in
 * PortOptions, and the other arguments keep their order for the later switch scan.
 * split_port_options handles flags and key scripts itself and hands the options with a path or a
 * month to take_archive_value. Both advance the same index, so a value once taken is not looked at
 * again as an option. The first error ends the pass, and settings read before it stay in the
 * output.
 */
#include "analyser/port_options.h"

#include "analyser/month_range.h"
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
    "--by-year              reports go into <output dir>/<YYYY>/STATS.MMY\n"
    "--from YYYY-MM         pass over lines dated before this month\n"
    "--to YYYY-MM           pass over lines dated after this month\n"
    "                       (two-digit years: 80-99 are 19xx, 00-79 are 20xx)\n"
    "--csv DIR              write months.csv, services.csv ... into DIR\n"
    "--json FILE            write one JSON line per month (- for stdout)\n"
    "--html FILE            write one HTML page with charts of all the months\n"
    "-i -                   read the log from standard input (gzip is read too)\n"
    "--help                 this text\n"
    "--version              print the version\n";

namespace {

// The value of --from, --to, --csv or --json at args[i], which moves past it.
bool take_archive_value(const std::vector<std::string>& args, std::size_t& i, ArchiveOptions& out,
                        std::string& error) {
  // Bound to the element and not to the index, so it still names the option once i has moved to
  // the value.
  const std::string& option = args[i];
  if (i + 1 >= args.size()) {
    error = option + " needs a value";
    return false;
  }
  const std::string& value = args[++i];
  if (option == "--csv" || option == "--json" || option == "--html") {
    // An empty path is how open_exports knows that an export was not asked for, so an empty value
    // would silently turn the option off.
    if (value.empty()) {
      error = option + " needs a value";
      return false;
    }
    (option == "--csv" ? out.csv_dir : option == "--json" ? out.json_path : out.html_path) = value;
    return true;
  }
  int month = 0;
  if (!parse_year_month(value, month)) {
    error = option + " wants a month as YYYY-MM, not \"" + value + "\"";
    return false;
  }
  (option == "--from" ? out.range.first : out.range.last) = month;
  // Tested after either option, so their order does not matter: --to 1990-01 and then --from
  // 1990-02 compares 23881 with 23880 and is refused. Equal ends pass.
  if (out.range.first > out.range.last) {
    error = "--from is after --to";
    return false;
  }
  return true;
}

}  // namespace

bool split_port_options(const std::vector<std::string>& args, PortOptions& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--batch") {
      out.batch = true;
    } else if (a == "--help") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--by-year") {
      out.archive.by_year = true;
    } else if (a == "--from" || a == "--to" || a == "--csv" || a == "--json" || a == "--html") {
      if (!take_archive_value(args, i, out.archive, error)) return false;
    } else if (a == "--keys" || a == "--trace-screens") {
      // Only the end of the arguments counts as a missing value: in "--keys --batch" the second
      // word is taken as the key script and batch stays unset.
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
      // A repeated --keys adds to the keys before it, whereas a repeated --trace-screens replaces
      // the path.
      out.keys.insert(out.keys.end(), keys->begin(), keys->end());
    } else if (a.rfind("--", 0) == 0) {
      // No switch of the DOS program begins with "--": a misspelt option of this port.
      error = "unknown option " + a;
      return false;
    } else {
      // With "-o --csv" both words go into switches and no export is set. A value switch at the
      // very end is passed on alone, and read_switches ignores it.
      out.switches.push_back(a);
      // A switch value is taken verbatim, even when it looks like an option.
      if (switch_takes_value(a) && i + 1 < args.size()) out.switches.push_back(args[++i]);
    }
  }
  return true;
}
