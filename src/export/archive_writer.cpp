#include "export/archive_writer.h"

#include <cstdio>

#include <string.h>  // strnlen

#include "console/cp437.h"
#include "export/archive_pending_rows.h"
#include "export/archive_schema.h"
#include "export/exact_month.h"
#include "export/archive_tables.h"

namespace {

// Binds the values of one row in column order. The row is stepped before
// its values change, so text is bound where it stands.
class RowBinder {
 public:
  explicit RowBinder(SqliteStatement& statement, int first = 1) : statement_(statement), next_(first) {}
  int next() const { return next_; }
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

 private:
  SqliteStatement& statement_;
  int next_;
};

// The text (up to a NUL) in UTF-8, in place. Most names are ASCII, which
// stays as it is; the others are made in `spare`, which then holds the old
// room for the next name.
void to_utf8(std::string& text, std::string& spare) {
  std::size_t i = 0;
  while (i < text.size() && text[i] != '\0' && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  if (i == text.size()) return;
  spare.assign(text, 0, i);
  for (; i < text.size() && text[i] != '\0'; ++i) {
    char bytes[4];
    spare.append(bytes,
                 static_cast<std::size_t>(console::cp437_to_utf8(static_cast<std::uint8_t>(text[i]), bytes)));
  }
  text.swap(spare);
}

// The row's stamp: ISO 8601 (empty when the date or time cannot be read,
// as the exports leave it) and the log's own text.
void put_stamp(std::string& at, ArchiveRowPlace& place, const EventStamp& when) {
  char iso[17];
  iso_stamp(when, iso);
  at.assign(iso);
  place.log_date.assign(when.date, ::strnlen(when.date, sizeof when.date - 1));
  place.log_time.assign(when.time, ::strnlen(when.time, sizeof when.time - 1));
}

std::string staged(const ArchiveTableColumns& t) { return std::string("temp.staged_") + t.table; }

std::string staging_table(const ArchiveTableColumns& t) {
  return "CREATE TEMP TABLE staged_" + std::string(t.table) + " (sequence, " + t.columns + ");";
}

// Every row of an insert binds its month's sequence first, then the
// table's columns: staged, the sequence is kept; direct, it gives the
// month's id (and for a month its log's), reckoned from the ids the import
// starts after.
std::string insert_sql(ArchiveLanding landing, const ArchiveTableColumns& t, std::int64_t first_month,
                       std::int64_t log_id) {
  const int columns = column_count(t.columns);
  std::string sql;
  if (landing == ArchiveLanding::staged)
    sql = "INSERT INTO " + staged(t) + " (sequence, " + t.columns + ") VALUES ";
  else if (&t == &archive_months_columns)
    sql = std::string("INSERT INTO main.months (id, log_id, sequence, ") + t.columns + ") VALUES ";
  else
    sql = std::string("INSERT INTO main.") + t.table + " (month_id, " + t.columns + ") VALUES ";
  if (&t == &archive_months_columns)
    return sql + (landing == ArchiveLanding::staged
                      ? "(?1, "
                      : "(" + std::to_string(first_month) + " + ?1, " + std::to_string(log_id) + ", ?1, ") +
           parameter_list(2, columns) + ")";
  return sql + (landing == ArchiveLanding::staged ? "(?1, " : "(" + std::to_string(first_month) + " + ?1, ") +
         parameter_list(2, columns) + ")";
}

// The same for a table of many rows, which takes them all from the pending rows.
std::string pending_insert_sql(ArchiveLanding landing, const ArchiveTableColumns& t, std::int64_t first_month) {
  if (landing == ArchiveLanding::staged)
    return "INSERT INTO " + staged(t) + " (sequence, " + t.columns + ") " + pending_rows_select(t, "");
  return std::string("INSERT INTO main.") + t.table + " (month_id, " + t.columns + ") " +
         pending_rows_select(t, std::to_string(first_month) + " + ");
}

bool single_integer(sqlite3* db, const char* sql, std::int64_t& value, std::string& error) {
  SqliteStatement query;
  if (!query.prepare(db, sql, error)) return false;
  if (query.step() != SQLITE_ROW) {
    error = sqlite3_errmsg(db);
    return false;
  }
  value = query.integer(0);
  return true;
}

// The archive keeps a WAL, so that readers go on beside its one writer. Switching a new archive into
// WAL needs the file to itself for a moment, and SQLite fails at once
// rather than waiting when another run has it open (two runs that make the
// same archive at once): that wait is done here, as the busy timeout would.
bool into_wal(sqlite3* db, std::string& error) {
  for (int waited = 0;; waited += 10) {
    SqliteStatement pragma;
    if (!pragma.prepare(db, "PRAGMA main.journal_mode = WAL", error)) return false;
    const int rc = pragma.step();
    if (rc == SQLITE_ROW) return true;  // a file system without WAL keeps its mode, as before
    if (rc != SQLITE_BUSY || waited >= ArchiveWriter::busy_timeout_ms) {
      error = sqlite3_errmsg(db);
      return false;
    }
    pragma = {};
    sqlite3_sleep(10);
  }
}

// Takes the archive's write lock (waiting for another run's) and brings
// its schema up to date: another run may have made or changed it since it
// was opened.
//
// An archive still empty is written with a rollback journal instead: its
// pages then go into the file once, where a WAL would hold them all and
// copy them into the file at the end (a third of an import's time). The
// journal's deletion is then what commits, so it is synced too (EXTRA).
// Nobody can be reading an empty archive; once it is filled it is
// switched to WAL (`journalled`), or by the next run's lock, which
// switches any archive. (If another run fills it meanwhile, this run's
// lock waits for that one's and then adds to it, journalled alike.)
bool lock_archive(SqliteConnection& db, bool& journalled, std::string& error) {
  ArchiveState before;
  if (!read_archive_state(db.get(), before, error)) return false;
  journalled = before.version == 0 && !before.has_tables;
  // The import into an empty archive only appends: a small page cache has
  // its pages written out as they fill, on the inserts' thread, and leaves
  // the commit little to write.
  if (!(journalled ? db.exec("PRAGMA main.synchronous = EXTRA; PRAGMA main.cache_size = -512", error)
                   : into_wal(db.get(), error)) ||
      !db.exec("BEGIN IMMEDIATE", error))
    return false;
  ArchiveState state;
  if (!read_archive_state(db.get(), state, error)) return false;
  if (std::string why = archive_refusal(state); !why.empty()) {
    error = "the archive now " + why;
    return false;
  }
  return state.version >= archive_schema_version ||
         migrate_archive(db.get(), state.version, archive_schema_version, error);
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

// An import's log, its months and their rows. The keys' own cascades are
// not used: the writer keeps the keys itself (see ArchiveWriter::open).
bool delete_import(sqlite3* db, std::int64_t log_id, std::string& error) {
  for (const ArchiveTableColumns* t : archive_month_row_tables)
    if (!run_once(db,
                  std::string("DELETE FROM main.") + t->table +
                      " WHERE month_id IN (SELECT id FROM main.months WHERE log_id = ?1)",
                  log_id, error))
      return false;
  return run_once(db, "DELETE FROM main.months WHERE log_id = ?1", log_id, error) &&
         run_once(db, "DELETE FROM main.logs WHERE id = ?1", log_id, error);
}

// Replaces the earlier imports of this log (an earlier import whose head
// begins this log's head, and that is no longer than this log, is this log
// again or its shorter self) and inserts the log's row, with the id
// `log_id` (0: the next one).
bool replace_same_log(sqlite3* db, const ArchiveLog& log, std::int64_t log_id, ArchiveImport& result,
                      std::string& error) {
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
    if (!delete_import(db, id, error)) return false;

  SqliteStatement insert_log;
  if (!insert_log.prepare(db,
                          "INSERT INTO main.logs (id, name, size, first_line, lines_read, head, imported_at)"
                          " VALUES (nullif(?6, 0), ?1, ?2, ?3, ?4, ?5, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))",
                          error))
    return false;
  insert_log.bind(1, log.name);
  insert_log.bind(2, log.size);
  insert_log.bind(3, log.first_line);
  insert_log.bind(4, log.lines_read);
  insert_log.bind_blob(5, head);
  insert_log.bind(6, log_id);
  return insert_log.run(error);
}

// The months of the log `log_id` that other logs hold too.
bool find_overlaps(sqlite3* db, std::int64_t log_id, ArchiveImport& result, std::string& error) {
  SqliteStatement overlaps;
  if (!overlaps.prepare(db,
                        "SELECT o.year, o.month, l.name FROM main.months o JOIN main.logs l ON l.id = o.log_id"
                        " WHERE o.log_id <> ?1 AND EXISTS (SELECT 1 FROM main.months n"
                        " WHERE n.log_id = ?1 AND n.year = o.year AND n.month = o.month)"
                        " GROUP BY o.year, o.month, l.id ORDER BY o.year, o.month, l.id",
                        error))
    return false;
  overlaps.bind(1, log_id);
  int rc;
  while ((rc = overlaps.step()) == SQLITE_ROW)
    result.overlaps.push_back({static_cast<int>(overlaps.integer(0)), static_cast<int>(overlaps.integer(1)),
                               overlaps.text(2)});
  if (rc == SQLITE_DONE) return true;
  error = sqlite3_errmsg(db);
  return false;
}

}  // namespace

std::string overlap_notice(const ArchiveOverlap& overlap) {
  char month[16];
  std::snprintf(month, sizeof month, "%04d-%02d", overlap.year, overlap.month);
  return std::string("tallex: ") + month + ": also in the archive from " + overlap.other_log +
         "; the archive's totals sum both";
}

bool ArchiveWriter::open(const std::string& path, std::string& error) {
  close();
  path_ = path;
  ArchiveState state;
  if (!open_archive(db_, path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, busy_timeout_ms,
                    state, error))
    return false;
  sequence_ = inserted_sequence_ = 1;
  // The keys are kept by the writer, not checked by SQLite: every row's
  // month id is reckoned from the ids the import starts after, the rows left
  // after the last month are deleted, and a replaced import is deleted table
  // by table. Checking them cost a tenth of the inserts' time (each row's
  // month looked up, each month's rows counted again when it came).
  if (!db_.exec("PRAGMA foreign_keys = OFF", error)) return fail(error);
  if (landing_ == ArchiveLanding::staged) {
    // The staged rows live in a temporary file of this connection alone:
    // they vanish with it, whatever ends the run, so the staging needs no
    // journal and no sync (the archive's own writes keep theirs).
    std::string create = "PRAGMA temp_store = FILE; PRAGMA temp.journal_mode = OFF; PRAGMA temp.synchronous = OFF;";
    create += staging_table(archive_months_columns);
    for (const ArchiveTableColumns* t : archive_month_row_tables) create += staging_table(*t);
    if (!db_.exec(create.c_str(), error) || !db_.exec("BEGIN", error)) return fail(error);
  } else {
    // The months and the log are written after their rows.
    if (!lock_archive(db_, journalled_, error) ||
        !single_integer(db_.get(), "SELECT coalesce(max(id), 0) FROM main.months", first_month_, error) ||
        !single_integer(db_.get(), "SELECT coalesce(max(id), 0) + 1 FROM main.logs", log_id_, error))
      return fail(error);
    early_writes_.watch(path);
    early_writes_.watch(path + "-wal");
  }
  if (!pending_.attach(db_.get(), error) || !prepare_inserts(error)) return fail(error);
  queue_.start([this](const ArchiveQueuedRow* rows, std::size_t count, std::string& why) {
    return insert(rows, count, why);
  }, threaded_);
  return true;
}

std::array<std::pair<SqliteStatement*, const ArchiveTableColumns*>, 5> ArchiveWriter::inserts() {
  return {{{&insert_month_, &archive_months_columns},
           {&insert_service_, &archive_services_columns},
           {&insert_number_, &archive_numbers_columns},
           {&insert_protocol_, &archive_protocols_columns},
           {&insert_rate_, &archive_rates_columns}}};
}

bool ArchiveWriter::prepare_inserts(std::string& error) {
  for (auto [statement, table] : inserts())
    if (!statement->prepare(db_.get(), insert_sql(landing_, *table, first_month_, log_id_), error)) return false;
  for (RowBatch* batch : batches()) {
    batch->rows.clear();
    batch->rows.reserve(ArchiveRowQueue::rows_per_chunk);
    if (!batch->insert.prepare(db_.get(), pending_insert_sql(landing_, *batch->table, first_month_), error))
      return false;
  }
  return true;
}

void ArchiveWriter::close() {
  // The writer thread first, then the statements: the connection closes
  // once none is left.
  queue_.stop();
  early_writes_.clear();
  rows_since_writeback_ = 0;
  for (auto [statement, table] : inserts()) *statement = {};
  for (RowBatch* batch : batches()) {
    batch->rows.clear();
    batch->insert = {};
  }
  db_.close();  // an open transaction is rolled back
}

bool ArchiveWriter::fail(std::string& error) {
  error = path_ + ": " + error;
  close();
  return false;
}

bool ArchiveWriter::add_transfer(const ArchiveTransfer& t, std::string& error) {
  ArchiveQueuedRow* row = queue_.slot(error);
  if (row == nullptr) return fail(error);
  row->kind = ArchiveQueuedRow::Kind::Transfer;
  row->cp437 = false;
  row->transfer = t;
  return push(error) || fail(error);
}

bool ArchiveWriter::add_abort(const ArchiveAbort& a, std::string& error) {
  ArchiveQueuedRow* row = queue_.slot(error);
  if (row == nullptr) return fail(error);
  row->kind = ArchiveQueuedRow::Kind::Abort;
  row->cp437 = false;
  row->abort = a;
  return push(error) || fail(error);
}

bool ArchiveWriter::add_accessory(const ArchiveAccessory& a, std::string& error) {
  ArchiveQueuedRow* row = queue_.slot(error);
  if (row == nullptr) return fail(error);
  row->kind = ArchiveQueuedRow::Kind::Accessory;
  row->cp437 = false;
  row->accessory = a;
  return push(error) || fail(error);
}

bool ArchiveWriter::push(std::string& error) {
  // Started on this side, not the inserts': starting the writes can wait
  // on the disk's queue, and the inserts are the slowest of the threads.
  if (++rows_since_writeback_ >= rows_between_writebacks) {
    rows_since_writeback_ = 0;
    early_writes_.start_writes();
  }
  return queue_.push(error);
}

ArchiveQueuedRow* ArchiveWriter::next_row(std::string& error) {
  ArchiveQueuedRow* row = queue_.slot(error);
  if (row == nullptr) fail(error);
  return row;
}

bool ArchiveWriter::add_row(std::string& error) {
  // Its text is made here, on the pushing side (beside the analysis, where
  // the events are relayed), so that the inserts, the slowest of the
  // threads, do not wait for that.
  ArchiveQueuedRow* row = queue_.slot(error);
  if (row == nullptr) return fail(error);
  if (row->cp437) in_utf8(*row);
  return push(error) || fail(error);
}

void ArchiveWriter::in_utf8(ArchiveQueuedRow& row) {
  switch (row.kind) {
    case ArchiveQueuedRow::Kind::Transfer: {
      ArchiveTransfer& t = row.transfer;
      put_stamp(t.at, t, row.when);
      for (std::string* text : {&t.file, &t.service, &t.number, &t.protocol}) to_utf8(*text, spare_);
      break;
    }
    case ArchiveQueuedRow::Kind::Abort: {
      ArchiveAbort& a = row.abort;
      put_stamp(a.at, a, row.when);
      for (std::string* text : {&a.file, &a.service, &a.number, &a.protocol, &a.reason}) to_utf8(*text, spare_);
      break;
    }
    case ArchiveQueuedRow::Kind::Accessory: {
      ArchiveAccessory& a = row.accessory;
      put_stamp(a.at, a, row.when);
      for (std::string* text : {&a.service, &a.name, &a.file, &a.number}) to_utf8(*text, spare_);
      break;
    }
    case ArchiveQueuedRow::Kind::Month:
      break;
  }
  row.cp437 = false;
}

bool ArchiveWriter::end_month(const ArchiveMonth& m, const ArchiveMonthSums& sums, std::string& error) {
  ArchiveQueuedRow* row = queue_.slot(error);
  if (row == nullptr) return fail(error);
  row->kind = ArchiveQueuedRow::Kind::Month;
  row->month = m;
  row->sums = sums;
  if (!push(error)) return fail(error);
  ++sequence_;
  return true;
}

bool ArchiveWriter::insert(const ArchiveQueuedRow* rows, std::size_t count, std::string& error) {
  // The rows of a chunk stay put until it is done: those of each table are
  // gathered, in their order, and go in by the batch. Their ids follow the
  // order within each table, as before; the tables' rows need no order
  // between them (a month's rows may land before it: its id is reckoned).
  for (std::size_t i = 0; i < count; ++i) {
    const ArchiveQueuedRow& row = rows[i];
    RowBatch* batch = nullptr;
    switch (row.kind) {
      case ArchiveQueuedRow::Kind::Transfer: batch = &transfers_; break;
      case ArchiveQueuedRow::Kind::Abort: batch = &aborts_; break;
      case ArchiveQueuedRow::Kind::Accessory: batch = &accessories_; break;
      case ArchiveQueuedRow::Kind::Month:
        if (!insert_month(row, error)) return false;
        continue;
    }
    batch->rows.push_back({&row, inserted_sequence_});
  }
  for (RowBatch* batch : batches())
    if (!batch->rows.empty() && !insert_batch(*batch, error)) return false;
  return true;
}

bool ArchiveWriter::insert_batch(RowBatch& batch, std::string& error) {
  pending_.serve(&batch.rows);
  const bool done = batch.insert.run(error);
  pending_.serve(nullptr);
  batch.rows.clear();
  return done;
}

bool ArchiveWriter::insert_month(const ArchiveQueuedRow& row, std::string& error) {
  const int sequence = inserted_sequence_;
  const ArchiveMonth& m = row.month;
  RowBinder(insert_month_) << sequence << m.year << m.month << m.complete << m.calls << m.connections
                           << m.connect_seconds << m.transfers << m.uploads << m.upload_bytes << m.upload_seconds
                           << m.downloads << m.download_bytes << m.download_seconds << m.bytes << m.seconds << m.aborts
                           << m.accessories << m.report_transfers << m.report_aborts << m.report_accessories
                           << m.capped << m.services << m.numbers << m.efficiency << m.report;
  if (!insert_month_.run(error)) return false;
  for (const ArchiveService& s : row.sums.services) {
    RowBinder(insert_service_) << sequence << s.name << s.connections << s.connect_seconds << s.uploads
                               << s.upload_bytes << s.downloads << s.download_bytes << s.aborts << s.efficiency
                               << s.time_service;
    if (!insert_service_.run(error)) return false;
  }
  for (const ArchiveNumber& n : row.sums.numbers) {
    RowBinder(insert_number_) << sequence << n.number << n.service << n.dials << n.carrier_drops << n.connect_seconds;
    if (!insert_number_.run(error)) return false;
  }
  for (const ArchiveProtocol& p : row.sums.protocols) {
    RowBinder(insert_protocol_) << sequence << p.name << p.transfers << p.aborts << p.bytes << p.seconds
                                << p.efficiency;
    if (!insert_protocol_.run(error)) return false;
  }
  for (const ArchiveRate& r : row.sums.rates) {
    RowBinder(insert_rate_) << sequence << r.rate << r.calls << r.connections;
    if (!insert_rate_.run(error)) return false;
  }
  ++inserted_sequence_;
  return true;
}

bool ArchiveWriter::finish(const ArchiveLog& log, ArchiveImport& result, std::string& error) {
  result = {};
  if (!queue_.drain(error)) return fail(error);
  const bool done = landing_ == ArchiveLanding::staged ? finish_staged(log, result, error)
                                                       : finish_direct(log, result, error);
  if (!done) {
    const std::string why = error;
    db_.exec("ROLLBACK", error);
    error = why;
    return fail(error);
  }
  if (!db_.exec("COMMIT", error)) return fail(error);
  // The import has landed; an archive made with a rollback journal now
  // keeps a WAL, for readers beside the next run's write. One try: if
  // someone has it open this moment, the next run's lock switches it.
  if (journalled_) {
    SqliteStatement wal;
    std::string ignored;
    if (wal.prepare(db_.get(), "PRAGMA main.journal_mode = WAL", ignored)) (void)wal.step();
  }
  close();
  return true;
}

bool ArchiveWriter::finish_staged(const ArchiveLog& log, ArchiveImport& result, std::string& error) {
  // The staging transaction ends first: the archive's own write starts
  // fresh, so that it waits for another run's write instead of failing on
  // a snapshot that run has moved past.
  if (!db_.exec("COMMIT", error) || !lock_archive(db_, journalled_, error)) return false;
  if (!replace_same_log(db_.get(), log, 0, result, error)) return false;
  const std::int64_t log_id = sqlite3_last_insert_rowid(db_.get());
  std::int64_t before_first = 0;
  if (!single_integer(db_.get(), "SELECT coalesce(max(id), 0) FROM main.months", before_first, error)) return false;
  const std::string copy_months = std::string("INSERT INTO main.months (id, log_id, sequence, ") +
                                  archive_months_columns.columns + ") SELECT ?2 + sequence, ?1, sequence, " +
                                  archive_months_columns.columns + " FROM temp.staged_months ORDER BY sequence";
  if (!run_once(db_.get(), copy_months, log_id, error, before_first)) return false;
  for (const ArchiveTableColumns* t : archive_month_row_tables)
    if (!run_once(db_.get(), copy_month_rows(*t), log_id, error, before_first, sequence_)) return false;
  return find_overlaps(db_.get(), log_id, result, error);
}

bool ArchiveWriter::finish_direct(const ArchiveLog& log, ArchiveImport& result, std::string& error) {
  // Rows inserted after the last month closed belong to none.
  for (const ArchiveTableColumns* t : {&archive_transfers_columns, &archive_aborts_columns,
                                       &archive_accessories_columns})
    if (!run_once(db_.get(), std::string("DELETE FROM main.") + t->table + " WHERE month_id >= ?1",
                  first_month_ + sequence_, error))
      return false;
  return replace_same_log(db_.get(), log, log_id_, result, error) && find_overlaps(db_.get(), log_id_, result, error);
}

