// --json FILE: JSON Lines, one object per finished month:
//   {"year":1991,"month":3,"totals":{...},"services":[{...}],"numbers":[...],
//    "transfers":[...],"aborts":[...],"accessories":[...],"protocols":[...],"rates":[...]}
// with the CSV files' column names as keys. "-" writes to standard output
// (each line flushed as its month is finished); a file is written under a
// temporary name and takes its name at the end.
#pragma once

#include <cstdio>
#include <string>

#include "export/month_figures.h"
#include "console/staged_file.h"

class JsonExport {
 public:
  bool open(const std::string& path, std::string& error);
  bool is_open() const { return out_ != nullptr; }
  bool write_month(const MonthFigures& figures, std::string& error);
  bool finish(std::string& error);
  // Standard output was a pipe whose reader went away.
  bool reader_gone() const { return reader_gone_; }

 private:
  console::StagedFile file_;
  std::FILE* out_ = nullptr;
  std::string name_;  // for messages
  bool reader_gone_ = false;
};

// The object of one month, as one line without its line feed.
std::string json_month_line(const MonthFigures& figures);
