// The monthly statistics report: a plain text file (CR LF line ends) that
// begins with a copy of the processing screen.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "report/report_input.h"
#include "stats/stats.h"

// Writes the whole report of the store's contents into `file` (the lines
// kept for its head, then the stamp and the sections), flushing after
// every section. Returns false when a write or flush failed; the sections
// written before the failure stay in the file.
bool report_write(Stats& s, std::FILE* file);
// The empty line and the "TALLEX 2.6 <date and time>" line.
bool report_stamp(Stats& s, std::FILE* file);

// A finished month's report taken whole, to be written later (on another
// thread): what report_write would write at the moment it is taken.
struct ReportCopy {
  // Does to the screen and reads from the screen and the clock what
  // report_write does, and copies the figures the sections show.
  void take(Stats& s);
  ReportInput input() const;

  std::string head;
  std::string stamp;   // the date and time of the stamp line
  std::string screen;  // the screen copy's lines ("\n" line ends)
  MonthTotals totals;
  RateCounters rates;
  ProtocolTable protocols;
  std::vector<ServiceRecord> services;
  std::vector<NumberRecord> numbers;
  std::vector<TransferRecord> transfers;
  std::vector<AbortRecord> aborts;
  std::vector<AccessoryRecord> accessories;
};

// Writes the report of `copy` as report_write writes it: the same bytes,
// flushed at the same places, false on the same failures.
bool report_write(const ReportCopy& copy, std::FILE* file);
