// The exported tables and their columns: the one place that names them and
// puts each row's values in column order, so that the CSV and the JSON
// export cannot drift apart. Every row begins with the year and the month
// it is counted in; the columns below come after those two.
#pragma once

#include <string.h>  // strnlen

#include <cstdint>
#include <cstring>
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

// Takes one row's values in column order. The tables' rows below are
// templates over the writer, so that a writer of many rows (the CSV and JSON
// lines) is called without a virtual call per value; this interface is for
// the few writers that need no more.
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

// A writer of the transfer, abort and accessory rows also takes
// `stamp(when)`: three columns, the stamp in ISO 8601 (`iso_stamp`, none
// when it cannot be read), then the log's own date and time as text (up to
// their first NUL). `StampDay` reads a date once for the rows of its day.
struct StampDay {
  bool readable = false;  // the date reads as a date (`iso_date`)
  char iso[10] = {};      // then its ISO text
  // Reads the stamp's date unless it is the one read last; true when it was
  // read (a writer's text of the date is then stale).
  bool read(const EventStamp& when) {
    std::uint64_t key;
    static_assert(sizeof when.date >= sizeof key);
    std::memcpy(&key, when.date, sizeof key);
    if (known_ && key == key_) return false;
    known_ = true;
    key_ = key;
    readable = iso_date(when.date, iso);
    return true;
  }
  static std::string_view date_text(const EventStamp& when) {
    return {when.date, ::strnlen(when.date, sizeof when.date - 1)};
  }
  static std::string_view time_text(const EventStamp& when) {
    return {when.time, ::strnlen(when.time, sizeof when.time - 1)};
  }

 private:
  bool known_ = false;
  std::uint64_t key_ = 0;
};

// The values of each kind of row, after its year and month.
template <typename W>
void month_fields(W& w, const MonthFigures& f) {
  w.boolean(f.complete);
  w.boolean(f.capped);
  for (const std::int64_t v : {f.services, f.numbers, f.calls, f.connections, f.connect_seconds, f.transfers,
                               f.report_transfers, f.uploads, f.upload_bytes, f.upload_seconds, f.downloads,
                               f.download_bytes, f.download_seconds, f.bytes, f.seconds, f.aborts, f.report_aborts,
                               f.accessories, f.report_accessories, f.cps})
    w.integer(v);
  w.tenths(f.efficiency);
}

template <typename W>
void service_fields(W& w, const ServiceFigures& r) {
  w.text(r.name);
  for (const std::int64_t v :
       {r.connections, r.transfers, r.uploads, r.upload_bytes, r.downloads, r.download_bytes, r.aborts})
    w.integer(v);
  w.tenths(r.efficiency);
  // The report leaves the time service's connect time blank: it is not counted.
  if (r.time_service)
    w.none();
  else
    w.integer(r.connect_seconds);
}

template <typename W>
void number_fields(W& w, const NumberFigures& r) {
  w.text(r.dial_number);
  w.text(r.service);
  w.integer(r.dials);
  w.integer(r.carrier_drops);
  w.integer(r.connect_seconds);
}

template <typename W>
void protocol_fields(W& w, const ProtocolFigures& r) {
  w.text(r.name);
  for (const std::int64_t v : {r.transfers, r.aborts, r.bytes, r.seconds, r.cps}) w.integer(v);
  w.tenths(r.efficiency);
}

template <typename W>
void rate_fields(W& w, const RateFigures& r) {
  w.integer(r.rate);
  w.integer(r.calls);
  w.tenths(r.calls_percent);
  w.integer(r.connections);
  w.tenths(r.connections_percent);
}

namespace export_row {
// The names of the open connection: none before the log's first connection.
template <typename W>
void connection_fields(W& w, const RowContext& r) {
  if (r.service.empty() && r.number.empty()) {
    w.none();
    w.none();
    return;
  }
  w.log_text(r.service);
  w.log_text(r.number);
}
inline const char* direction(bool upload) { return upload ? "upload" : "download"; }
}  // namespace export_row

template <typename W>
void transfer_fields(W& w, const TransferRow& r) {
  w.stamp(r.when);
  export_row::connection_fields(w, r);
  w.text(export_row::direction(r.upload));
  w.log_text(r.protocol);
  w.log_text(r.file);
  w.integer(r.bytes);
  w.integer(r.seconds);
  w.integer(r.cps);
  w.tenths(r.efficiency);
  w.integer(r.errors);
  w.integer(r.rate);
}

template <typename W>
void abort_fields(W& w, const AbortRow& r) {
  w.stamp(r.when);
  export_row::connection_fields(w, r);
  w.text(export_row::direction(r.upload));
  w.log_text(r.protocol);
  w.log_text(r.file);
  w.text(r.reason_text);
  w.integer(r.reason);
  w.text(r.reason_kind != 0 ? "dos" : "comand");
}

template <typename W>
void accessory_fields(W& w, const AccessoryRow& r) {
  w.stamp(r.when);
  export_row::connection_fields(w, r);
  w.log_text(r.name);
  w.log_text(r.file);
}
