// The CSV, JSON and HTML exports of a run: opened before the log is read, given
// each month as its report is written, and put in place at the exit.
#pragma once

#include <optional>

#include "export/csv_export.h"
#include "export/html_export.h"
#include "export/json_export.h"

struct Tallex;

struct MonthExports {
  CsvExport csv;
  JsonExport json;
  std::optional<html::HtmlExport> html;
  // The month the open report was opened for (with -A the first month).
  int year = 0;
  int month = 0;
  bool failed = false;  // told once; nothing more is written after it
};

// Opens what --csv, --json and --html ask for; a failure is told and ends the run
// with status 1.
void open_exports(Tallex& t);
// Labels the rows that the report opened now will hold.
void label_export_month(Tallex& t);
// Writes the store's month into the open exports.
void export_month(Tallex& t);
// Puts the export files in place; after a failure, removes them instead.
void close_exports(Tallex& t);
