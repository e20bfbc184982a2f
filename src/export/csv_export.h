// --csv DIR: one CSV file per table (months.csv, services.csv, numbers.csv,
// transfers.csv, aborts.csv, accessories.csv, protocols.csv, rates.csv),
// each row beginning with the year and the month. RFC 4180 quoting, LF line
// ends, UTF-8, numbers without thousands separators. The rows of a month are
// written when it is finished; the files take their names at the end.
#pragma once

#include <string>
#include <vector>

#include "export/month_figures.h"
#include "console/staged_file.h"

class CsvExport {
 public:
  // Makes the folder when it is missing and starts the eight files with
  // their header rows; false with `error` set (the file and why).
  bool open(const std::string& dir, std::string& error);
  bool is_open() const { return !files_.empty(); }
  // Adds the month's rows to every file.
  bool write_month(const MonthFigures& figures, std::string& error);
  // Puts the files in place; false with `error` set for the first that failed.
  bool finish(std::string& error);

 private:
  std::vector<console::StagedFile> files_;  // in the order of export_table_headers()
};

// One CSV field: quoted when it holds a comma, a double quote, CR or LF.
std::string csv_field(const std::string& text);
