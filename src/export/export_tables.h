// A finished month's figures as named tables of plain values: the one place
// that names the exported columns, so that the CSV and the JSON export
// cannot drift apart.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "export/month_figures.h"

// An integer, a figure with one decimal (as the report shows it), a text,
// or nothing (a cell the report leaves blank).
using ExportValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct ExportTable {
  const char* name;                  // "months", "services", ...: the CSV file is NAME.csv
  std::vector<const char*> columns;  // without the year and month, which every row begins with
  std::vector<std::vector<ExportValue>> rows;
};

// The month's totals ("months", one row) followed by the seven section
// tables: services, numbers, transfers, aborts, accessories, protocols, rates.
std::vector<ExportTable> export_tables(const MonthFigures& figures);

// The column names of every table, in the same order, without rows.
std::vector<ExportTable> export_table_headers();
