// The exported tables and their columns: the one place that names them and
// puts each row's values in column order, so that the CSV and the JSON
// export cannot drift apart. Every row begins with the year and the month
// it is counted in; the columns below come after those two.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "export/exact_month.h"
#include "export/month_figures.h"

// Where a table stands in export_tables().
enum class TableId : std::size_t { Months, Services, Numbers, Transfers, Aborts, Accessories, Protocols, Rates };

struct ExportTable {
  const char* name;                  // "months", "services", ...: the CSV file is NAME.csv
  std::vector<const char*> columns;  // without the year and month
};

// The eight tables in the order of TableId.
const std::vector<ExportTable>& export_tables();
const ExportTable& export_table(TableId id);

// Takes one row's values in column order.
class FieldWriter {
 public:
  virtual ~FieldWriter() = default;
  virtual void integer(std::int64_t value) = 0;
  virtual void tenths(double value) = 0;          // one decimal, as the report prints it
  virtual void text(std::string_view utf8) = 0;
  virtual void log_text(std::string_view cp437) = 0;  // a name as the log has it
  virtual void boolean(bool value) = 0;
  virtual void none() = 0;                        // a value the row does not have
};

// The values of each kind of row, after its year and month.
void month_fields(FieldWriter& w, const MonthFigures& f);
void service_fields(FieldWriter& w, const ServiceFigures& r);
void number_fields(FieldWriter& w, const NumberFigures& r);
void protocol_fields(FieldWriter& w, const ProtocolFigures& r);
void rate_fields(FieldWriter& w, const RateFigures& r);
void transfer_fields(FieldWriter& w, const TransferRow& r);
void abort_fields(FieldWriter& w, const AbortRow& r);
void accessory_fields(FieldWriter& w, const AccessoryRow& r);
