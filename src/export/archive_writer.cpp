#include "export/archive_writer.h"

#include <cstdio>

#include "export/archive_schema.h"
#include "export/archive_tables.h"

namespace {

// Binds the values of one row in column order. The row is stepped before
// its values change, so text is bound where it stands.
class RowBinder {
 public:
  explicit RowBinder(SqliteStatement& statement) : statement_(statement) {}
  template <typename Value>
  RowBinder& operator<<(const Value& value) {
    statement_.bind(next_++, value);
    return *this;
  }
  RowBinder& operator<<(const std::string& text) {
    statement_.bind_static(next_++, text);
    return *this;
  }
  RowBinder& operator<<(const char* text) {
    statement_.bind_static(next_++, text);
    return *this;
  }
  RowBinder& operator<<(const ArchiveRowPlace& place) {
    statement_.bind(next_++, place.ordinal);
    return *this << place.log_date << place.log_time;
  }

 private:
  SqliteStatement& statement_;
  int next_ = 1;
};

const char* direction(bool upload) { return upload ? "upload" : "download"; }

std::string staged(const ArchiveTableColumns& t) { return std::string("temp.staged_") + t.table; }

std::string staging_table(const ArchiveTableColumns& t) {
  return "CREATE TEMP TABLE staged_" + std::string(t.table) + " (sequence, " + t.columns + ");";
}

bool prepare_stage(SqliteConnection& db, SqliteStatement& statement, const ArchiveTableColumns& t,
                   std::string& error) {
  return statement.prepare(db.get(),
                           "INSERT INTO " + staged(t) + " (sequence, " + t.columns + ") VALUES (" +
                               parameter_list(1, column_count(t.columns) + 1) + ")",
                           error);
}

// The new log's months take the ids after the archive's last (?2 + their
// sequence), so that their rows are copied in one pass in the order they
// came, each month's id reckoned rather than looked up. Rows staged after
// the last month closed (sequence ?3) belong to none and stay behind.
std::string copy_month_rows(const ArchiveTableColumns& t) {
  return std::string("INSERT INTO main.") + t.table + " (month_id, " + t.columns + ") SELECT ?2 + sequence, " +
         t.columns + " FROM " + staged(t) + " WHERE sequence < ?3";
}

bool run_once(sqlite3* db, const std::string& sql, std::int64_t log_id, std::string& error,
              std::int64_t first_id = 0, std::int64_t months_end = 0) {
  SqliteStatement statement;
  if (!statement.prepare(db, sql, error)) return false;
  statement.bind(1, log_id);
  if (sqlite3_bind_parameter_count(statement.get()) >= 2) statement.bind(2, first_id);
  if (sqlite3_bind_parameter_count(statement.get()) >= 3) statement.bind(3, months_end);
  return statement.run(error);
}

}  // namespace

std::string overlap_notice(const ArchiveOverlap& overlap) {
  char month[16];
  std::snprintf(month, sizeof month, "%04d-%02d", overlap.year, overlap.month);
  return std::string("tallex: ") + month + ": also in the archive from " + overlap.other_log +
         "; the archive's totals sum both";
}

bool ArchiveWriter::open(const std::string& path, std::string& error) {
  path_ = path;
  ArchiveState state;
  if (!open_archive(db_, path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, busy_timeout_ms,
                    state, error))
    return false;
  // The staged rows live in a temporary file of this connection alone:
  // they vanish with it, whatever ends the run, so the staging needs no
  // journal and no sync (the archive's own writes keep theirs).
  std::string create =
      "PRAGMA foreign_keys = ON; PRAGMA temp_store = FILE; PRAGMA temp.journal_mode = OFF;"
      " PRAGMA temp.synchronous = OFF;";
  create += staging_table(archive_months_columns);
  for (const ArchiveTableColumns* t : archive_month_row_tables) create += staging_table(*t);
  sequence_ = 1;
  if (!db_.exec(create.c_str(), error)) return fail(error);
  for (auto [statement, table] : staging())
    if (!prepare_stage(db_, *statement, *table, error)) return fail(error);
  if (!db_.exec("BEGIN", error)) return fail(error);
  return true;
}

std::array<std::pair<SqliteStatement*, const ArchiveTableColumns*>, 8> ArchiveWriter::staging() {
  return {{{&stage_month_, &archive_months_columns},
           {&stage_transfer_, &archive_transfers_columns},
           {&stage_abort_, &archive_aborts_columns},
           {&stage_accessory_, &archive_accessories_columns},
           {&stage_service_, &archive_services_columns},
           {&stage_number_, &archive_numbers_columns},
           {&stage_protocol_, &archive_protocols_columns},
           {&stage_rate_, &archive_rates_columns}}};
}

void ArchiveWriter::close() {
  // The statements first: the connection closes once none is left.
  for (auto [statement, table] : staging()) *statement = {};
  db_.close();  // an open transaction is rolled back
}

bool ArchiveWriter::fail(std::string& error) {
  error = path_ + ": " + error;
  close();
  return false;
}

bool ArchiveWriter::add_transfer(const ArchiveTransfer& t, std::string& error) {
  RowBinder(stage_transfer_) << sequence_ << static_cast<const ArchiveRowPlace&>(t) << t.at << direction(t.upload) << t.file << t.bytes << t.seconds
                             << t.cps << t.reff << t.ceff << t.errors << t.service << t.number << t.protocol << t.rate;
  return stage_transfer_.run(error) || fail(error);
}

bool ArchiveWriter::add_abort(const ArchiveAbort& a, std::string& error) {
  RowBinder(stage_abort_) << sequence_ << static_cast<const ArchiveRowPlace&>(a) << a.at << direction(a.upload) << a.file << a.service << a.number
                          << a.protocol << a.reason << a.code << a.kind;
  return stage_abort_.run(error) || fail(error);
}

bool ArchiveWriter::add_accessory(const ArchiveAccessory& a, std::string& error) {
  RowBinder(stage_accessory_) << sequence_ << static_cast<const ArchiveRowPlace&>(a) << a.at << a.service << a.name << a.file << a.number;
  return stage_accessory_.run(error) || fail(error);
}

bool ArchiveWriter::end_month(const ArchiveMonth& m, const ArchiveMonthSums& sums, std::string& error) {
  RowBinder(stage_month_) << sequence_ << m.year << m.month << m.complete << m.calls << m.connections
                          << m.connect_seconds << m.transfers << m.uploads << m.upload_bytes << m.upload_seconds
                          << m.downloads << m.download_bytes << m.download_seconds << m.bytes << m.seconds << m.aborts
                          << m.accessories << m.report_transfers << m.report_aborts << m.report_accessories
                          << m.capped << m.services << m.numbers << m.efficiency << m.report;
  if (!stage_month_.run(error)) return fail(error);
  for (const ArchiveService& s : sums.services) {
    RowBinder(stage_service_) << sequence_ << s.name << s.connections << s.connect_seconds << s.uploads
                              << s.upload_bytes << s.downloads << s.download_bytes << s.aborts << s.efficiency
                              << s.time_service;
    if (!stage_service_.run(error)) return fail(error);
  }
  for (const ArchiveNumber& n : sums.numbers) {
    RowBinder(stage_number_) << sequence_ << n.number << n.service << n.dials << n.carrier_drops << n.connect_seconds;
    if (!stage_number_.run(error)) return fail(error);
  }
  for (const ArchiveProtocol& p : sums.protocols) {
    RowBinder(stage_protocol_) << sequence_ << p.name << p.transfers << p.aborts << p.bytes << p.seconds
                               << p.efficiency;
    if (!stage_protocol_.run(error)) return fail(error);
  }
  for (const ArchiveRate& r : sums.rates) {
    RowBinder(stage_rate_) << sequence_ << r.rate << r.calls << r.connections;
    if (!stage_rate_.run(error)) return fail(error);
  }
  ++sequence_;
  return true;
}

bool ArchiveWriter::finish(const ArchiveLog& log, ArchiveImport& result, std::string& error) {
  result = {};
  // The staging transaction ends first: the archive's own write starts
  // fresh, so that it waits for another run's write instead of failing on
  // a snapshot that run has moved past.
  if (!db_.exec("COMMIT", error) || !db_.exec("PRAGMA main.journal_mode = WAL", error) ||
      !db_.exec("BEGIN IMMEDIATE", error))
    return fail(error);
  if (!finish_locked(log, result, error)) {
    const std::string why = error;
    db_.exec("ROLLBACK", error);
    error = why;
    return fail(error);
  }
  if (!db_.exec("COMMIT", error)) return fail(error);
  close();
  return true;
}

bool ArchiveWriter::finish_locked(const ArchiveLog& log, ArchiveImport& result, std::string& error) {
  sqlite3* db = db_.get();
  // Another run may have made or changed the archive since it was opened.
  ArchiveState state;
  if (!read_archive_state(db, state, error)) return false;
  if (std::string why = archive_refusal(state); !why.empty()) {
    error = "the archive now " + why;
    return false;
  }
  if (state.version < archive_schema_version && !migrate_archive(db, state.version, archive_schema_version, error))
    return false;

  // An earlier import whose head begins this log's head, and that is no
  // longer than this log, is this log again (or its shorter self).
  const std::string head = log.head.substr(0, archive_head_bytes);
  SqliteStatement same;
  if (!same.prepare(db,
                    "SELECT id, name FROM main.logs WHERE size <= ?1 AND length(head) <= ?2"
                    " AND head = substr(?3, 1, length(head)) ORDER BY id",
                    error))
    return false;
  same.bind(1, log.size);
  same.bind(2, static_cast<std::int64_t>(head.size()));
  same.bind_blob(3, head);
  std::vector<std::int64_t> replaced;
  int rc;
  while ((rc = same.step()) == SQLITE_ROW) {
    replaced.push_back(same.integer(0));
    result.replaced.push_back(same.text(1));
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  for (std::int64_t id : replaced)
    if (!run_once(db, "DELETE FROM main.logs WHERE id = ?1", id, error)) return false;

  SqliteStatement insert_log;
  if (!insert_log.prepare(db,
                          "INSERT INTO main.logs (name, size, first_line, lines_read, head, imported_at)"
                          " VALUES (?1, ?2, ?3, ?4, ?5, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))",
                          error))
    return false;
  insert_log.bind(1, log.name);
  insert_log.bind(2, log.size);
  insert_log.bind(3, log.first_line);
  insert_log.bind(4, log.lines_read);
  insert_log.bind_blob(5, head);
  if (!insert_log.run(error)) return false;
  const std::int64_t log_id = sqlite3_last_insert_rowid(db);

  SqliteStatement last_month;
  if (!last_month.prepare(db, "SELECT coalesce(max(id), 0) FROM main.months", error)) return false;
  if (last_month.step() != SQLITE_ROW) {
    error = sqlite3_errmsg(db);
    return false;
  }
  const std::int64_t before_first = last_month.integer(0);
  last_month = {};
  const std::string copy_months = std::string("INSERT INTO main.months (id, log_id, sequence, ") +
                                  archive_months_columns.columns + ") SELECT ?2 + sequence, ?1, sequence, " +
                                  archive_months_columns.columns + " FROM temp.staged_months ORDER BY sequence";
  if (!run_once(db, copy_months, log_id, error, before_first)) return false;
  for (const ArchiveTableColumns* t : archive_month_row_tables)
    if (!run_once(db, copy_month_rows(*t), log_id, error, before_first, sequence_)) return false;

  SqliteStatement overlaps;
  if (!overlaps.prepare(db,
                        "SELECT o.year, o.month, l.name FROM main.months o JOIN main.logs l ON l.id = o.log_id"
                        " WHERE o.log_id <> ?1 AND EXISTS (SELECT 1 FROM main.months n"
                        " WHERE n.log_id = ?1 AND n.year = o.year AND n.month = o.month)"
                        " GROUP BY o.year, o.month, l.id ORDER BY o.year, o.month, l.id",
                        error))
    return false;
  overlaps.bind(1, log_id);
  while ((rc = overlaps.step()) == SQLITE_ROW)
    result.overlaps.push_back({static_cast<int>(overlaps.integer(0)), static_cast<int>(overlaps.integer(1)),
                               overlaps.text(2)});
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  return true;
}
