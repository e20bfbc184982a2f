// The figures of one finished month (or of the whole -A run) in plain values,
// for the exports that sit beside the report: every figure is the one the
// report shows, computed the way the report computes it, and every name read
// from the log is in UTF-8 (the log holds code page 437).
//
// Efficiencies and percentages are the float values the report prints with
// one decimal; shown_tenths() gives the number as the report shows it.
// Counts of services, transfers, aborts and accessories refer to each other
// as the report does: a service by its number in the service list, counted
// from 1; a protocol by its slot (0 "Unknown", 1 to 15 as in the legend).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stats/store.h"

// One row of the Dial services section (services without connections have none).
struct ServiceFigures {
  int number = 0;                    // its place in the service list, from 1
  std::string name;                  // the full stored name (up to 20 characters), trailing blanks removed
  std::int64_t connections = 0;      // "No."
  std::int64_t transfers = 0;        // "FTS": uploads + downloads
  std::int64_t uploads = 0;          // "Upl"
  std::int64_t upload_bytes = 0;     // "Uploads"
  std::int64_t downloads = 0;        // "Dnl"
  std::int64_t download_bytes = 0;   // "Downloads"
  std::int64_t aborts = 0;           // "Abt"
  float efficiency = 0.0f;           // "AEFF": the service's average efficiency in percent
  std::int64_t connect_seconds = 0;  // "HH:MM:SS" in seconds
  bool time_service = false;         // the observatory's time service: its time is not counted and the report leaves it blank
};

// One row of the Dial numbers section.
struct NumberFigures {
  int number = 0;                    // its place in the number list, from 1
  std::string service;               // the service of its first connection; empty when it has none
  std::int64_t dials = 0;            // "Nbr"
  std::int64_t carrier_drops = 0;    // "Cxrd"
  std::int64_t connect_seconds = 0;  // "HH:MM:SS" in seconds (the time service's included, as the report has it)
  std::string dial_number;           // "Number"
};

// One row of the File transfers section.
struct TransferFigures {
  std::string date;          // "MM/DD/YY" as the log has it
  std::string time;          // "HH:MM"
  bool upload = false;       // "Dir": Upl or Dnl
  std::string filename;      // trailing blanks removed
  std::int64_t bytes = 0;
  int service = 0;           // "Con": the service number
  int protocol = 0;          // "Prot": the protocol slot
  std::int64_t seconds = 0;  // "SECS" (at least 1)
  std::int64_t cps = 0;      // bytes / seconds
  float reff = 0.0f;         // "REFF" in percent
  float ceff = 0.0f;         // "CEFF" in percent
  std::int32_t errors = 0;   // "ERR"
  std::int64_t rate = 0;     // "RATE": the connect rate in bit/s
};

// One row of the Transfer aborts section.
struct AbortFigures {
  std::string date;
  std::string time;
  bool upload = false;
  int service = 0;       // the service number
  std::string filename;  // trailing blanks removed
  int protocol = 0;      // the protocol slot
  std::string reason;    // "Reason" as the report words it
};

// One row of the Accessories used section.
struct AccessoryFigures {
  std::string date;
  std::string time;
  int service = 0;       // the service number; 0 when the accessory ran outside any service
  std::string name;      // trailing blanks removed
  std::string filename;  // trailing blanks removed
};

// One protocol: its row of the report's screen copy. Slots 1 to 15 that
// have a name, and slot 0 ("Unknown", not on the screen) when it has a
// transfer or an abort.
struct ProtocolFigures {
  int slot = 0;
  std::string name;
  std::int64_t transfers = 0;
  std::int64_t aborts = 0;
  std::int64_t bytes = 0;
  std::int64_t seconds = 0;
  std::int64_t cps = 0;     // bytes / seconds; 0 without transfers
  double efficiency = 0.0;  // the average efficiency the screen shows
};

// One row of the connect-rate table (rates 300 to 115200).
struct RateFigures {
  std::int32_t rate = 0;              // "Connect Rate" in bit/s
  std::int64_t calls = 0;             // "Calls"
  float calls_percent = 0.0f;         // "%Total"
  std::int64_t connections = 0;       // "Conns"
  float connections_percent = 0.0f;   // "%Total"
};

struct MonthFigures {
  int year = 0;   // four digits (80-99 are 1980-1999, 00-79 are 2000-2079); with -A the first month's
  int month = 0;  // 1 to 12; with -A the first month
  // The month's totals, as the report's screen copy shows them.
  std::int64_t services = 0;         // "Dialnames": services in the list
  std::int64_t numbers = 0;          // "Dialnumbers": numbers in the list
  std::int64_t calls = 0;            // "Calls"
  std::int64_t connections = 0;      // the services' connections together
  std::int64_t connect_seconds = 0;  // the services' connect time together, in seconds
  std::int64_t transfers = 0;        // "File Transfers"
  std::int64_t uploads = 0;          // "Uploads"
  std::int64_t upload_bytes = 0;
  std::int64_t upload_seconds = 0;
  std::int64_t downloads = 0;        // "Downloads"
  std::int64_t download_bytes = 0;
  std::int64_t download_seconds = 0;
  std::int64_t bytes = 0;            // "Total Bytes" of the totals row
  std::int64_t seconds = 0;          // "Total Secs"
  std::int64_t aborts = 0;           // "Aborts"
  std::int64_t accessories = 0;      // "Accessories"
  std::int64_t cps = 0;              // "AVG CPS" of the totals row
  double efficiency = 0.0;           // "AVG EFF" of the totals row, as the screen shows it
  // What the report's lists could hold of the month (the exact counts are
  // transfers, aborts and accessories above), and whether any of them differs.
  std::int64_t report_transfers = 0;
  std::int64_t report_aborts = 0;
  std::int64_t report_accessories = 0;
  bool capped = false;
  // The log went past the month; false for the month open when the log
  // ended or a signal cut the run (and for the one set of figures of -A).
  bool complete = false;
  // The report's sections, row by row, in the report's order.
  std::vector<ServiceFigures> service_rows;
  std::vector<NumberFigures> number_rows;
  std::vector<TransferFigures> transfer_rows;
  std::vector<AbortFigures> abort_rows;
  std::vector<AccessoryFigures> accessory_rows;
  std::vector<ProtocolFigures> protocol_rows;
  std::vector<RateFigures> rate_rows;
};

// The figures of the store's month, labelled `year` (four digits) and `month`.
MonthFigures month_figures(const StatisticsStore& store, const ProtocolTable& protocols, int year, int month);

// An efficiency or percentage as the report prints it ("%.1f"), as a number.
double shown_tenths(double value);

// Text read from the log (code page 437, up to its NUL or `limit` bytes) in UTF-8.
std::string utf8_from_cp437(const char* text, std::size_t limit);
