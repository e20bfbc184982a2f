/*
 * Defines the command-line options as one table, from which both parsing and the help text are
 * driven. find_port_option hands out a row by name; the row's function then stores the value in
 * PortOptions, or fills the error text and returns false. port_options_help prints the same rows
 * in table order, so a new row is found and documented without further code.
 */
#include "analyser/port_options.h"

#include "analyser/month_range.h"
#include "console/headless.h"

namespace {

// `month` is one end of `range` itself, passed by reference, so the comparison below already sees
// the value just parsed. That makes the order of the options irrelevant: --from 1998-05 with --to
// 1998-03 fails at whichever comes second. Equal ends pass and select a single month. After the
// range error the new value stays stored, so the range must not be used once this returned false.
bool set_month(const char* name, int& month, const std::string& value, const MonthRange& range,
               std::string& error) {
  if (!parse_year_month(value, month)) {
    error = std::string(name) + " wants a month as YYYY-MM, not \"" + value + "\"";
    return false;
  }
  if (range.first > range.last) {
    error = "--from is after --to";
    return false;
  }
  return true;
}

// An output path cannot be empty: "--csv=" names no folder.
bool set_path(const char* name, std::string& path, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = std::string(name) + " needs a value";
    return false;
  }
  path = value;
  return true;
}

// A row holds the name, the value's name for the help (nullptr when the option takes none), the
// function that applies it, and the help text, where a newline starts another help line. The flags
// return the assignment itself, which is true and so reports success.
constexpr PortOption kOptions[] = {
    {"--batch", nullptr, [](const std::string&, PortOptions& out, std::string&) { return out.batch = true; },
     "no terminal: keys from --keys, then Esc forever\n(also chosen when stdin or stdout is no terminal)"},
    {"--keys", "TOKENS",
     [](const std::string& value, PortOptions& out, std::string& error) {
       auto keys = console::parse_key_script(value, &error);
       if (!keys) return false;
       // Appended, not replaced: --keys given twice types both scripts in order, whereas a
       // repeated path option keeps its last value.
       out.keys.insert(out.keys.end(), keys->begin(), keys->end());
       return true;
     },
     "keys a batch run types: Esc Enter F1..F10 Home End\nPgUp PgDn Up Down Left Right, a character, or 0x144"},
    {"--trace-screens", "FILE",
     [](const std::string& value, PortOptions& out, std::string&) {
       out.trace_path = value;
       return true;
     },
     "write the screen before every key read (batch)"},
    {"--by-year", nullptr,
     [](const std::string&, PortOptions& out, std::string&) { return out.archive.by_year = true; },
     "reports go into DIR/YYYY/STATS.MMY (DIR: -o's folder)"},
    {"--from", "YYYY-MM",
     [](const std::string& value, PortOptions& out, std::string& error) {
       return set_month("--from", out.archive.range.first, value, out.archive.range, error);
     },
     "pass over lines dated before this month"},
    {"--to", "YYYY-MM",
     [](const std::string& value, PortOptions& out, std::string& error) {
       return set_month("--to", out.archive.range.last, value, out.archive.range, error);
     },
     "pass over lines dated after this month\n(two-digit years: 80-99 are 19xx, 00-79 are 20xx)"},
    {"--csv", "DIR",
     [](const std::string& value, PortOptions& out, std::string& error) {
       return set_path("--csv", out.archive.csv_dir, value, error);
     },
     "write months.csv, transfers.csv ... into DIR: a row\nper transfer, abort, accessory run and month"},
    {"--json", "FILE",
     [](const std::string& value, PortOptions& out, std::string& error) {
       return set_path("--json", out.archive.json_path, value, error);
     },
     "write JSON Lines: a line per transfer, abort and\naccessory run, then one per month (- for stdout)"},
    {"--html", "FILE",
     [](const std::string& value, PortOptions& out, std::string& error) {
       return set_path("--html", out.archive.html_path, value, error);
     },
     "write one HTML page with charts of all the months\n(- for stdout)"},
    {"--sqlite", "FILE",
     [](const std::string& value, PortOptions& out, std::string& error) {
       return set_path("--sqlite", out.archive.sqlite_path, value, error);
     },
     "add the run's months to the SQLite archive FILE\n(made when missing; the same log again replaces itself)"},
    {"--from-sqlite", "FILE",
     [](const std::string& value, PortOptions& out, std::string& error) {
       return set_path("--from-sqlite", out.archive.from_sqlite_path, value, error);
     },
     "read no log: make --csv, --json, --html from the archive\n(as a run over its logs makes them; -a as one set)"},
    {"--help", nullptr, [](const std::string&, PortOptions& out, std::string&) { return out.help = true; },
     "this text"},
    {"--version", nullptr, [](const std::string&, PortOptions& out, std::string&) { return out.version = true; },
     "print the version"},
};

// Where the help lines of the options begin.
constexpr std::size_t kHelpColumn = 25;

}  // namespace

// Only the whole name matches, dashes included: "--js" finds nothing, and a "=value" part must be
// cut off before the call. The pointer is into the static table and stays valid for the whole run.
const PortOption* find_port_option(std::string_view name) {
  for (const PortOption& option : kOptions)
    if (name == option.name) return &option;
  return nullptr;
}

std::string port_options_help() {
  std::string text;
  for (const PortOption& option : kOptions) {
    std::string head = std::string("  ") + option.name;
    if (option.value_name) head += std::string(" ") + option.value_name;
    std::string_view help = option.help;
    // `first` gives an option with an empty help text its line all the same.
    for (bool first = true; !help.empty() || first; first = false) {
      const std::size_t end = help.find('\n');
      // Padded to 24 characters, with the space added below, the help starts after 25: "  --keys
      // TOKENS" has 15 and gets 9 more. A longer head is left whole and pushes its own help text
      // right.
      if (head.size() < kHelpColumn - 1) head.resize(kHelpColumn - 1, ' ');
      text += head + " " + std::string(help.substr(0, end)) + "\n";
      help = end == std::string_view::npos ? std::string_view{} : help.substr(end + 1);
      // An empty head is padded to blanks on the next pass, which lines the continuation up under
      // the first help line.
      head.clear();
    }
  }
  return text;
}
