// --csv DIR: one CSV file per table (months.csv, services.csv, numbers.csv,
// transfers.csv, aborts.csv, accessories.csv, protocols.csv, rates.csv; the
// columns are those of export_tables()), each row beginning with the year
// and the month. RFC 4180 quoting, LF line ends, UTF-8, numbers without
// thousands separators. Transfers, aborts and accessory runs are written as
// they come, the month's other rows when it is finished. The files are
// staged and take their names together at the end, only when every one of
// them is whole: otherwise the earlier set stays as it was.
#pragma once

#include <array>
#include <string>

#include "console/staged_file.h"
#include "export/exact_month.h"
#include "export/export_tables.h"
#include "export/month_figures.h"
#include "export/text_buffer.h"

class CsvExport final : public LedgerRows {
 public:
  // The text of the date that the rows of one day share.
  struct DayText {
    StampDay day;
    char date_field[32] = {};  // ",07/04/98", quoted as it must be
    std::size_t date_size = 0;
  };
  CsvExport() = default;
  ~CsvExport() override;
  CsvExport(const CsvExport&) = delete;
  CsvExport& operator=(const CsvExport&) = delete;
  // Makes the folder when it is missing and starts the eight files with
  // their header rows; false with `error` set (the file and why).
  bool open(const std::string& dir, std::string& error);
  bool is_open() const { return open_; }
  // Every file is written under a temporary name (none is a device or FIFO).
  bool staged() const;
  void transfer(const TransferRow& row) override;
  void abort(const AbortRow& row) override;
  void accessory(const AccessoryRow& row) override;
  // Adds the month's rows and checks that every file took what it was given.
  bool write_month(const MonthFigures& figures, std::string& error);
  // Puts the files in place; false with `error` set for the first that failed.
  bool finish(std::string& error);
  // Drops the temporaries: the earlier set stays.
  void discard();

 private:
  template <typename Fields, typename Row>
  void put_row(TableId table, int year, int month, Fields fields, const Row& row);
  // Hands a table's gathered rows (or every table's) to its file.
  void send(std::size_t table);
  void send_all();

  bool open_ = false;
  std::array<console::StagedFile, 8> files_;  // in the order of TableId
  // Each table's rows not yet handed to its file: they go in blocks, and
  // always before the file is flushed, checked, committed or dropped.
  std::array<TextBuffer, 8> pending_;
  DayText day_;
};

// One CSV field: quoted when it holds a comma, a double quote, CR or LF.
std::string csv_field(const std::string& text);
