/*
 * Holds the names and columns of the exported tables in one constant list and finds a table by
 * using its TableId as an index. The list must therefore keep the order of the enum, and each
 * column list must keep the order in which the header's row templates hand over their values.
 * Nothing here checks either order.
 */
#include "export/export_tables.h"

const std::vector<ExportTable>& export_tables() {
  // Built on the first call and kept until the program exits, so references handed out stay valid.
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

// The index is not range-checked: TableId::Numbers is 2 and picks the third entry.
const ExportTable& export_table(TableId id) { return export_tables()[static_cast<std::size_t>(id)]; }

