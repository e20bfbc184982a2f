// The columns that the archive's writer and reader move, table by table,
// besides each row's own id and its month (or log) id; in the order the
// plain records of archive_records.h bind them.
#pragma once

#include <string>

struct ArchiveTableColumns {
  const char* table;
  const char* columns;  // comma-separated
};

inline constexpr ArchiveTableColumns archive_months_columns{
    "months",
    "year, month, complete, calls, connections, connect_seconds, transfers, uploads, upload_bytes, upload_seconds, "
    "downloads, download_bytes, download_seconds, bytes, seconds, aborts, accessories, report_transfers, "
    "report_aborts, report_accessories, capped, services, numbers, efficiency, report"};

// The tables of a month's rows, each with a month_id.
inline constexpr ArchiveTableColumns archive_transfers_columns{
    "transfers", "ordinal, log_date, log_time, at, direction, file, bytes, seconds, cps, reff, ceff, errors, service, number, protocol, rate"};
inline constexpr ArchiveTableColumns archive_aborts_columns{
    "aborts", "ordinal, log_date, log_time, at, direction, file, service, number, protocol, reason, code, kind"};
inline constexpr ArchiveTableColumns archive_accessories_columns{"accessories", "ordinal, log_date, log_time, at, service, name, file, number"};
inline constexpr ArchiveTableColumns archive_services_columns{
    "services",
    "name, connections, connect_seconds, uploads, upload_bytes, downloads, download_bytes, aborts, efficiency, "
    "time_service"};
inline constexpr ArchiveTableColumns archive_numbers_columns{
    "numbers", "number, service, dials, carrier_drops, connect_seconds"};
inline constexpr ArchiveTableColumns archive_protocols_columns{
    "protocols", "name, transfers, aborts, bytes, seconds, efficiency"};
inline constexpr ArchiveTableColumns archive_rates_columns{"rates", "rate, calls, connections"};

inline constexpr const ArchiveTableColumns* archive_month_row_tables[] = {
    &archive_transfers_columns, &archive_aborts_columns,    &archive_accessories_columns, &archive_services_columns,
    &archive_numbers_columns,   &archive_protocols_columns, &archive_rates_columns};

// "a, b" with `prefix` before each name ("s." gives "s.a, s.b").
std::string prefixed_columns(const char* columns, const char* prefix);
// "?1, ?2, ..." for `count` parameters from `first`.
std::string parameter_list(int first, int count);
// How many names `columns` holds.
int column_count(const char* columns);
