// The port's options for archives of many years of logs: report folders per
// year, a month range, the CSV, JSON and HTML exports, and the SQLite archive.
#pragma once

#include <climits>
#include <string>
#include <vector>

// --from and --to as months counted from year 0 (year * 12 + month - 1).
struct MonthRange {
  int first = INT_MIN;
  int last = INT_MAX;
  bool limited() const { return first != INT_MIN || last != INT_MAX; }
  bool holds(int month_number) const { return month_number >= first && month_number <= last; }
};

struct ArchiveOptions {
  bool by_year = false;   // --by-year: reports go into <output dir>/<YYYY>/
  MonthRange range;       // --from, --to
  std::string csv_dir;    // --csv, empty when not asked for
  std::string json_path;  // --json, "-" for standard output
  std::string html_path;  // --html, empty when not asked for
  std::string sqlite_path;       // --sqlite: the archive the run's months go into
  std::string from_sqlite_path;  // --from-sqlite: the exports made from this archive, no log read
  bool stdout_closed = false;  // descriptor 1 was closed when the program started
  std::vector<std::string> logs;  // LOG arguments: read one after another as one log
  int log_fd = 0;         // where "-I -" reads the log (another descriptor when /dev/tty took standard input's place)
};
