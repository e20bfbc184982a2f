// --json FILE: JSON Lines. Each transfer, abort and accessory run is one
// line as it comes, and each finished month one line after its rows:
//   {"record":"transfer","year":1998,"month":7,"time":"1998-07-04T14:05",...}
//   {"record":"month","year":1998,"month":7,"totals":{...},"services":[{...}],
//    "numbers":[...],"protocols":[...],"rates":[...]}
// with the CSV files' column names as keys. "-" writes to standard output
// (flushed as each month is finished); a file is written under a temporary
// name and takes its name at the end.
#pragma once

#include <cstdio>
#include <string>

#include "console/staged_file.h"
#include "export/exact_month.h"
#include "export/export_tables.h"
#include "export/json_writer.h"
#include "export/month_figures.h"

class JsonExport final : public LedgerRows {
 public:
  // The text of the date that the rows of one day share.
  struct DayText {
    StampDay day;
    char date_value[64] = {};  // "\"07/04/98\"", escaped as it must be
    std::size_t date_size = 0;
    static_assert(sizeof date_value >= json_string_room(sizeof(EventStamp::date) - 1));
  };
  JsonExport() = default;
  ~JsonExport() override;
  JsonExport(const JsonExport&) = delete;
  JsonExport& operator=(const JsonExport&) = delete;
  bool open(const std::string& path, std::string& error);
  bool is_open() const { return out_ != nullptr; }
  // Written under a temporary name: not standard output, a device or a FIFO.
  bool staged() const { return out_ != nullptr && out_ != stdout && !file_.in_place(); }
  void transfer(const TransferRow& row) override;
  void abort(const AbortRow& row) override;
  void accessory(const AccessoryRow& row) override;
  bool write_month(const MonthFigures& figures, std::string& error);
  bool finish(std::string& error);
  // Drops what was written (a file keeps its earlier content).
  void discard();
  // Standard output was a pipe whose reader went away.
  bool reader_gone() const { return reader_gone_; }

 private:
  // Hands the lines made so far to the output.
  void send();
  // After a row's line: sent when the block is full, or at once to standard output.
  void line_done();
  console::StagedFile file_;
  std::FILE* out_ = nullptr;
  std::string name_;  // for messages
  bool reader_gone_ = false;
  int write_errno_ = 0;  // why a row could not be written
  JsonWriter json_;  // the lines not yet sent
  DayText day_;
};

// The line of one finished month, without its line feed.
std::string json_month_line(const MonthFigures& figures);
