#include "analyser/month_exports.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "analyser/error_report.h"
#include "analyser/month_range.h"
#include "console/staged_file.h"
#include "analyser/tallex.h"
#include "export/export_tables.h"
#include "export/month_figures.h"

namespace {

// 0 for a year that cannot be read.
int four_digit_year(const char* digits) { return std::max(log_year(digits[0], digits[1]), 0); }

// `error` is the file and why; the exit status becomes 1.
void tell_failure(Tallex& t, const char* box_start, const char* what, const std::string& error,
                  BoxIn box = BoxIn::EveryRun) {
  report_failure(t, std::string(box_start) + " [" + path_for_box(error) + "] ", std::string(what) + " " + error, box);
}

bool open_html(Tallex& t, std::string& error) {
  const char* log = t.stats.opts.input_path;
  t.exports.html.emplace(t.archive.html_path, std::string(log) == "-" ? "standard input" : log);
  if (t.exports.html->open(error)) return true;
  t.exports.html.reset();  // told once: the exit does not try it again
  return false;
}

// The page of an -A run also names the last month its one report covers.
bool finish_html(Tallex& t, std::string& error) {
  MonthExports& e = t.exports;
  if (t.stats.opts.accumulate) e.html->set_last_month(four_digit_year(t.driver.year_digits), t.driver.current_month);
  return e.html->finish(error);
}

// The files the exports are renamed to (none for JSON on standard output).
std::vector<std::string> export_paths(const ArchiveOptions& a) {
  std::vector<std::string> paths;
  if (!a.json_path.empty() && a.json_path != "-") paths.push_back(a.json_path);
  if (!a.html_path.empty()) paths.push_back(a.html_path);
  if (!a.csv_dir.empty())
    for (const ExportTable& table : export_table_headers())
      paths.push_back((std::filesystem::path(a.csv_dir) / (std::string(table.name) + ".csv")).string());
  return paths;
}

// The export files that would be renamed over the log (the names
// themselves: a link there is replaced, not written through).
void refuse_exports_over_input(Tallex& t, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (!t.driver.is_input(console::file_id(path, false))) continue;
    report_failure(t, " Output Path Is The Input File [" + path_for_box(path) + "] ",
                   "will not write export " + path + " over the input file");
    driver_exit(t);
  }
}

}  // namespace

void open_exports(Tallex& t) {
  const ArchiveOptions& a = t.archive;
  MonthExports& e = t.exports;
  const std::vector<std::string> paths = export_paths(a);
  refuse_exports_over_input(t, paths);
  // What a killed run left beside them goes, as in the report directories.
  for (const std::string& path : paths) {
    const std::string directory = console::directory_of(path);
    if (t.driver.swept_directories.insert(directory).second) console::remove_stale_temporaries(directory);
  }
  std::string error;
  if ((!a.csv_dir.empty() && !e.csv.open(a.csv_dir, error)) || (!a.json_path.empty() && !e.json.open(a.json_path, error)) ||
      (!a.html_path.empty() && !open_html(t, error))) {
    tell_failure(t, " Cannot Open Output Path", "cannot open export", error);
    driver_exit(t);
  }
}

void label_export_month(Tallex& t) {
  t.exports.year = four_digit_year(t.driver.year_digits);
  t.exports.month = t.driver.current_month;
}

void export_month(Tallex& t) {
  MonthExports& e = t.exports;
  if (e.failed || (!e.csv.is_open() && !e.json.is_open() && !e.html)) return;
  const MonthFigures figures = month_figures(t.stats.store, t.stats.protocols, e.year, e.month);
  if (e.html) e.html->add_month(figures, t.driver.report_path);
  std::string error;
  if ((e.csv.is_open() && !e.csv.write_month(figures, error)) ||
      (e.json.is_open() && !e.json.write_month(figures, error))) {
    e.failed = true;
    tell_failure(t, " Cannot Write Export", "cannot write export", error, BoxIn::TerminalOnly);
  }
}

void close_exports(Tallex& t) {
  MonthExports& e = t.exports;
  if (e.failed) {
    // Nothing half-written takes the place of an earlier run's files.
    e.csv = CsvExport{};
    e.json = JsonExport{};
    e.html.reset();
    return;
  }
  std::string error;
  const bool csv_ok = !e.csv.is_open() || e.csv.finish(error);
  const bool json_ok = !e.json.is_open() || e.json.finish(error);
  const bool html_ok = !e.html || finish_html(t, error);
  if (!csv_ok || !json_ok || !html_ok) {
    e.failed = true;
    tell_failure(t, " Cannot Write Export", "cannot write export", error, BoxIn::TerminalOnly);
  }
}
