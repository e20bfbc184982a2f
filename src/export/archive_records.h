// The plain values that go into the SQLite archive (--sqlite) and come back
// out of it (--from-sqlite). Every count is exact: every line of the log,
// whatever the report could hold; the report's own capped counts stand
// beside them. Names are UTF-8 text, never slot numbers; date-times are
// ISO 8601 without seconds ("1998-07-04T14:05").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How much of a log's start identifies it: a log whose first bytes (this
// many, or all of it when it is shorter) begin the same as an earlier
// import's, and that is at least as long, is that log again or grown.
inline constexpr std::size_t archive_head_bytes = 64 * 1024;

// One log read by a run. Given to the archive when the run finishes, since
// a piped log's size is known only at its end.
struct ArchiveLog {
  std::int64_t id = 0;           // filled when read back
  std::string name;              // as given on the command line ("-" for standard input)
  std::int64_t size = 0;         // bytes read (after gzip, when the log was compressed)
  std::string first_line;        // without its line end
  std::int64_t lines_read = 0;
  std::string head;              // its first archive_head_bytes bytes (all of it when shorter), raw
  std::string imported_at;       // filled when read back: UTC, "1998-07-04T14:05:09Z"
  bool operator==(const ArchiveLog&) const = default;
};

// One month of one log.
struct ArchiveMonth {
  std::int64_t log_id = 0;       // filled when read back
  int sequence = 0;              // filled when read back: its place in the log, from 1
  int year = 0;                  // four digits
  int month = 0;                 // 1 to 12
  bool complete = false;         // the log went past it (false: open when the log ended)
  std::int64_t calls = 0;
  std::int64_t connections = 0;
  std::int64_t connect_seconds = 0;
  std::int64_t transfers = 0;    // uploads + downloads
  std::int64_t uploads = 0;
  std::int64_t upload_bytes = 0;
  std::int64_t upload_seconds = 0;
  std::int64_t downloads = 0;
  std::int64_t download_bytes = 0;
  std::int64_t download_seconds = 0;
  std::int64_t bytes = 0;
  std::int64_t seconds = 0;
  std::int64_t aborts = 0;
  std::int64_t accessories = 0;
  // What the report could hold (its lists stop at 700, 500 and 500).
  std::int64_t report_transfers = 0;
  std::int64_t report_aborts = 0;
  std::int64_t report_accessories = 0;
  bool capped = false;           // a report count differs from its exact count
  std::int64_t services = 0;     // services and numbers the month named
  std::int64_t numbers = 0;
  double efficiency = 0.0;       // the transfers' average, in percent
  std::string report;            // the report file the import wrote the month into (absolute); empty when none
  bool operator==(const ArchiveMonth&) const = default;
};

// Where a transfer, abort or accessory row stands in its month, and the
// log's own date and time text beside the ISO one (" 7/04/98" and "14:05",
// as the log writes them).
struct ArchiveRowPlace {
  std::int64_t ordinal = 0;      // its place among the month's transfers, aborts and accessory runs, from 1
  std::string log_date;
  std::string log_time;
  bool operator==(const ArchiveRowPlace&) const = default;
};

struct ArchiveTransfer : ArchiveRowPlace {
  std::string at;                // "1998-07-04T14:05"
  bool upload = false;
  std::string file;
  std::int64_t bytes = 0;
  std::int64_t seconds = 0;
  std::int64_t cps = 0;
  double reff = 0.0;             // efficiencies in percent
  double ceff = 0.0;
  std::int64_t errors = 0;
  std::string service;           // empty: outside any service
  std::string number;            // the dialled number; empty when none
  std::string protocol;
  std::int64_t rate = 0;         // the connect rate in bit/s
  bool operator==(const ArchiveTransfer&) const = default;
};

struct ArchiveAbort : ArchiveRowPlace {
  std::string at;
  bool upload = false;
  std::string file;
  std::string service;
  std::string number;
  std::string protocol;
  std::string reason;            // the reason as the report words it
  std::int64_t code = 0;         // the reason code of the line
  std::string kind;              // "COM-AND" or "DOS": the tag of the line
  bool operator==(const ArchiveAbort&) const = default;
};

struct ArchiveAccessory : ArchiveRowPlace {
  std::string at;
  std::string service;           // empty: outside any service
  std::string name;
  std::string file;
  std::string number;            // the dialled number of the open connection; empty when none
  bool operator==(const ArchiveAccessory&) const = default;
};

// The month's sums per service, dialled number, protocol and connect rate.
struct ArchiveService {
  std::string name;
  std::int64_t connections = 0;
  std::int64_t connect_seconds = 0;
  std::int64_t uploads = 0;
  std::int64_t upload_bytes = 0;
  std::int64_t downloads = 0;
  std::int64_t download_bytes = 0;
  std::int64_t aborts = 0;
  double efficiency = 0.0;       // average, in percent
  bool time_service = false;     // its connect time is not counted
  bool operator==(const ArchiveService&) const = default;
};

struct ArchiveNumber {
  std::string number;
  std::string service;           // the service of its first connection; empty when none
  std::int64_t dials = 0;
  std::int64_t carrier_drops = 0;
  std::int64_t connect_seconds = 0;
  bool operator==(const ArchiveNumber&) const = default;
};

struct ArchiveProtocol {
  std::string name;
  std::int64_t transfers = 0;
  std::int64_t aborts = 0;
  std::int64_t bytes = 0;
  std::int64_t seconds = 0;
  double efficiency = 0.0;       // average, in percent
  bool operator==(const ArchiveProtocol&) const = default;
};

struct ArchiveRate {
  std::int64_t rate = 0;         // bit/s
  std::int64_t calls = 0;
  std::int64_t connections = 0;
  bool operator==(const ArchiveRate&) const = default;
};

struct ArchiveMonthSums {
  std::vector<ArchiveService> services;
  std::vector<ArchiveNumber> numbers;
  std::vector<ArchiveProtocol> protocols;
  std::vector<ArchiveRate> rates;
  bool operator==(const ArchiveMonthSums&) const = default;
};

// A whole month as read back, its rows in log order.
struct ArchivedMonth {
  ArchiveMonth month;
  std::vector<ArchiveTransfer> transfers;
  std::vector<ArchiveAbort> aborts;
  std::vector<ArchiveAccessory> accessories;
  ArchiveMonthSums sums;
  bool operator==(const ArchivedMonth&) const = default;
};
