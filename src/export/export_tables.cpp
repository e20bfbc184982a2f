/*
 * Builds the eight export tables from one month's figures. The small builder functions give each
 * table its name and columns with no rows, export_table_headers() puts them in a fixed order, and
 * export_tables() starts from that list and appends the rows. Cells are matched to columns by
 * position alone, so a column list and the row code that fills it have to change together.
 */
#include "export/export_tables.h"

namespace {

// The tables' places in the list export_table_headers() gives.
enum : std::size_t { kMonths, kServices, kNumbers, kTransfers, kAborts, kAccessories, kProtocols, kRates };

// Widens a figure to exactly std::int64_t, so that the ExportValue made from it holds the integer
// alternative whatever integer type the field has.
std::int64_t whole(std::int64_t v) { return v; }
// Stays a double, the alternative that the CSV export writes with one decimal.
double tenths(double v) { return shown_tenths(v); }
const char* direction(bool upload) { return upload ? "upload" : "download"; }

ExportTable months_table() {
  return {"months",
          {"services", "numbers", "calls", "connections", "connect_seconds", "transfers", "uploads", "upload_bytes",
           "upload_seconds", "downloads", "download_bytes", "download_seconds", "bytes", "seconds", "aborts",
           "accessories", "cps", "efficiency"},
          {}};
}

// The service column takes the row's number; its text goes under name.
ExportTable services_table() {
  return {"services",
          {"service", "name", "connections", "transfers", "uploads", "upload_bytes", "downloads", "download_bytes",
           "aborts", "efficiency", "connect_seconds"},
          {}};
}

ExportTable numbers_table() {
  return {"numbers", {"number", "service", "dials", "carrier_drops", "connect_seconds", "dial_number"}, {}};
}

ExportTable transfers_table() {
  return {"transfers",
          {"date", "time", "direction", "filename", "bytes", "service", "protocol", "seconds", "cps", "reff", "ceff",
           "errors", "rate"},
          {}};
}

ExportTable aborts_table() {
  return {"aborts", {"date", "time", "direction", "service", "filename", "protocol", "reason"}, {}};
}

ExportTable accessories_table() { return {"accessories", {"date", "time", "service", "name", "filename"}, {}}; }

// The protocol column takes the row's slot.
ExportTable protocols_table() {
  return {"protocols", {"protocol", "name", "transfers", "aborts", "bytes", "seconds", "cps", "efficiency"}, {}};
}

ExportTable rates_table() {
  return {"rates", {"rate", "calls", "calls_percent", "connections", "connections_percent"}, {}};
}

}  // namespace

// The order here must match the enum above, which export_tables() uses as indexes. CsvExport also
// relies on it: it opens its files in this order and later pairs them with the filled tables by
// index.
std::vector<ExportTable> export_table_headers() {
  return {months_table(), services_table(),    numbers_table(),   transfers_table(),
          aborts_table(), accessories_table(), protocols_table(), rates_table()};
}

std::vector<ExportTable> export_tables(const MonthFigures& f) {
  std::vector<ExportTable> tables = export_table_headers();
  // This row is added even when all the figures are zero, so each month gives one line here. The
  // other tables get one row per entry, and none when the month has no entries of that kind.
  tables[kMonths].rows.push_back({whole(f.services), whole(f.numbers), whole(f.calls), whole(f.connections),
                            whole(f.connect_seconds), whole(f.transfers), whole(f.uploads), whole(f.upload_bytes),
                            whole(f.upload_seconds), whole(f.downloads), whole(f.download_bytes),
                            whole(f.download_seconds), whole(f.bytes), whole(f.seconds), whole(f.aborts),
                            whole(f.accessories), whole(f.cps), tenths(f.efficiency)});
  for (const ServiceFigures& r : f.service_rows)
    tables[kServices].rows.push_back({whole(r.number), r.name, whole(r.connections), whole(r.transfers), whole(r.uploads),
                              whole(r.upload_bytes), whole(r.downloads), whole(r.download_bytes), whole(r.aborts),
                              tenths(r.efficiency), whole(r.connect_seconds)});
  for (const NumberFigures& r : f.number_rows)
    tables[kNumbers].rows.push_back({whole(r.number), r.service, whole(r.dials), whole(r.carrier_drops),
                              whole(r.connect_seconds), r.dial_number});
  // The cells follow the order of transfers_table(): reff and ceff are the tenth and eleventh
  // columns and so the tenth and eleventh values.
  for (const TransferFigures& r : f.transfer_rows)
    tables[kTransfers].rows.push_back({r.date, r.time, std::string(direction(r.upload)), r.filename, whole(r.bytes),
                              whole(r.service), whole(r.protocol), whole(r.seconds), whole(r.cps), tenths(r.reff),
                              tenths(r.ceff), whole(r.errors), whole(r.rate)});
  for (const AbortFigures& r : f.abort_rows)
    tables[kAborts].rows.push_back({r.date, r.time, std::string(direction(r.upload)), whole(r.service), r.filename,
                              whole(r.protocol), r.reason});
  // A service number of zero or less becomes an empty value, not a 0, so the CSV line has nothing
  // between the commas after the time. Both arms are spelled as ExportValue because the
  // conditional needs one common type.
  for (const AccessoryFigures& r : f.accessory_rows)
    tables[kAccessories].rows.push_back({r.date, r.time, r.service > 0 ? ExportValue{whole(r.service)} : ExportValue{}, r.name,
                              r.filename});
  for (const ProtocolFigures& r : f.protocol_rows)
    tables[kProtocols].rows.push_back({whole(r.slot), r.name, whole(r.transfers), whole(r.aborts), whole(r.bytes),
                              whole(r.seconds), whole(r.cps), tenths(r.efficiency)});
  // The two percentages go through tenths() and the counts through whole(), so a count of 5 is
  // written as 5 and a percentage of 5 as 5.0.
  for (const RateFigures& r : f.rate_rows)
    tables[kRates].rows.push_back({whole(r.rate), whole(r.calls), tenths(r.calls_percent), whole(r.connections),
                              tenths(r.connections_percent)});
  return tables;
}
