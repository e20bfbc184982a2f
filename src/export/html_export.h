// --html FILE: the run's page, gathered month by month and written once at
// the end into a temporary file that is then renamed over FILE, so FILE is
// either the old page or the whole new one. "-" writes it to standard output.
#pragma once

#include <string>

#include "export/html_page.h"
#include "export/html_summary.h"
#include "export/month_figures.h"
#include "console/staged_file.h"

namespace html {

class HtmlExport {
 public:
  HtmlExport(std::string path, std::string log_name);

  // Creates the temporary beside FILE, so that a folder that cannot take
  // the page is told before the log is read. False with `error` set.
  bool open(std::string& error);
  bool is_open() const { return to_stdout() || file_.stream() != nullptr; }
  bool to_stdout() const { return path_ == "-"; }
  // Written under a temporary name: not standard output, a device or a FIFO.
  bool staged() const { return !to_stdout() && file_.stream() != nullptr && !file_.in_place(); }
  // Standard output was a pipe whose reader went away.
  bool reader_gone() const { return reader_gone_; }

  // A finished month and the path of the report that holds it.
  void add_month(const MonthFigures& figures, const std::string& report_path, const MonthListSums& lists = {});
  // For an -A run: the last month its one set of figures covers.
  void set_last_month(int year, int month);

  // Writes the page (opening first if need be); false with `error` set when
  // it could not be written (FILE is then left as it was).
  bool finish(std::string& error);

  const std::string& path() const { return path_; }
  const RunSummary& summary() const { return summary_; }

 private:
  std::string path_;
  console::StagedFile file_;  // an unfinished temporary is removed with it
  PageInfo info_;
  RunSummary summary_;
  bool reader_gone_ = false;
};

// The link from a page at `page_path` to the file at `target_path`: relative
// to the page's folder, so that the page and the reports can move together.
std::string link_from(const std::string& page_path, const std::string& target_path);

}  // namespace html
