#include "export/export_tables.h"

#include <string.h>  // strnlen

namespace {

const char* direction(bool upload) { return upload ? "upload" : "download"; }

// The stamp in ISO 8601, then the log's own date and time text.
void stamp_fields(FieldWriter& w, const EventStamp& when) {
  char iso[17];
  if (iso_stamp(when, iso))
    w.text(iso);
  else
    w.none();
  w.text(std::string_view(when.date, ::strnlen(when.date, sizeof when.date - 1)));
  w.text(std::string_view(when.time, ::strnlen(when.time, sizeof when.time - 1)));
}

// A name of the open connection: none before the log's first connection.
void connection_fields(FieldWriter& w, const RowContext& r, bool any) {
  if (!any) {
    w.none();
    w.none();
    return;
  }
  w.log_text(r.service);
  w.log_text(r.number);
}

bool has_connection(const RowContext& r) { return !r.service.empty() || !r.number.empty(); }

}  // namespace

const std::vector<ExportTable>& export_tables() {
  static const std::vector<ExportTable> tables = {
      {"months",
       {"complete", "capped", "services", "numbers", "calls", "connections", "connect_seconds", "transfers",
        "report_transfers", "uploads", "upload_bytes", "upload_seconds", "downloads", "download_bytes",
        "download_seconds", "bytes", "seconds", "aborts", "report_aborts", "accessories", "report_accessories", "cps",
        "efficiency"}},
      {"services",
       {"service", "connections", "transfers", "uploads", "upload_bytes", "downloads", "download_bytes", "aborts",
        "efficiency", "connect_seconds"}},
      {"numbers", {"number", "service", "dials", "carrier_drops", "connect_seconds"}},
      {"transfers",
       {"time", "log_date", "log_time", "service", "number", "direction", "protocol", "file", "bytes", "seconds", "cps",
        "efficiency", "errors", "rate"}},
      {"aborts",
       {"time", "log_date", "log_time", "service", "number", "direction", "protocol", "file", "reason", "reason_code",
        "reason_kind"}},
      {"accessories", {"time", "log_date", "log_time", "service", "number", "accessory", "file"}},
      {"protocols", {"protocol", "transfers", "aborts", "bytes", "seconds", "cps", "efficiency"}},
      {"rates", {"rate", "calls", "calls_percent", "connections", "connections_percent"}},
  };
  return tables;
}

const ExportTable& export_table(TableId id) { return export_tables()[static_cast<std::size_t>(id)]; }

void month_fields(FieldWriter& w, const MonthFigures& f) {
  w.boolean(f.complete);
  w.boolean(f.capped);
  for (const std::int64_t v : {f.services, f.numbers, f.calls, f.connections, f.connect_seconds, f.transfers,
                               f.report_transfers, f.uploads, f.upload_bytes, f.upload_seconds, f.downloads,
                               f.download_bytes, f.download_seconds, f.bytes, f.seconds, f.aborts, f.report_aborts,
                               f.accessories, f.report_accessories, f.cps})
    w.integer(v);
  w.tenths(f.efficiency);
}

void service_fields(FieldWriter& w, const ServiceFigures& r) {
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

void number_fields(FieldWriter& w, const NumberFigures& r) {
  w.text(r.dial_number);
  w.text(r.service);
  w.integer(r.dials);
  w.integer(r.carrier_drops);
  w.integer(r.connect_seconds);
}

void protocol_fields(FieldWriter& w, const ProtocolFigures& r) {
  w.text(r.name);
  for (const std::int64_t v : {r.transfers, r.aborts, r.bytes, r.seconds, r.cps}) w.integer(v);
  w.tenths(r.efficiency);
}

void rate_fields(FieldWriter& w, const RateFigures& r) {
  w.integer(r.rate);
  w.integer(r.calls);
  w.tenths(r.calls_percent);
  w.integer(r.connections);
  w.tenths(r.connections_percent);
}

void transfer_fields(FieldWriter& w, const TransferRow& r) {
  stamp_fields(w, r.when);
  connection_fields(w, r, has_connection(r));
  w.text(direction(r.upload));
  w.log_text(r.protocol);
  w.log_text(r.file);
  for (const std::int64_t v : {r.bytes, r.seconds, r.cps}) w.integer(v);
  w.tenths(r.efficiency);
  w.integer(r.errors);
  w.integer(r.rate);
}

void abort_fields(FieldWriter& w, const AbortRow& r) {
  stamp_fields(w, r.when);
  connection_fields(w, r, has_connection(r));
  w.text(direction(r.upload));
  w.log_text(r.protocol);
  w.log_text(r.file);
  w.text(r.reason_text);
  w.integer(r.reason);
  w.text(r.reason_kind != 0 ? "dos" : "comand");
}

void accessory_fields(FieldWriter& w, const AccessoryRow& r) {
  stamp_fields(w, r.when);
  connection_fields(w, r, has_connection(r));
  w.log_text(r.name);
  w.log_text(r.file);
}
