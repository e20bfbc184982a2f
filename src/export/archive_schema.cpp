/*
 * Holds the SQL that builds the archive step by step, and the checks that decide whether a
 * database may be used as one. open_archive() opens the connection, has read_archive_state() fetch
 * the version, application id and presence of tables, and lets archive_refusal() judge them; it
 * runs no schema step itself, which is left to migrate_archive(). Later steps must work on tables
 * that already hold rows, so their new columns have a default or allow NULL. Step 4 also derives
 * text for such rows: 1998-07-04T14:05 gives 07/04/98 and 14:05.
 */
#include "export/archive_schema.h"

#include <string>

#include "export/sqlite_statement.h"

namespace {

// Once a step has been released it never changes: archives out there hold it.
const char* const schema_steps[archive_schema_version] = {
    // 1: the tables. Every month of every log, its rows and its sums.
    R"sql(
CREATE TABLE logs (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  size INTEGER NOT NULL CHECK (size >= 0),
  first_line TEXT NOT NULL,
  lines_read INTEGER NOT NULL CHECK (lines_read >= 0),
  head BLOB NOT NULL,
  imported_at TEXT NOT NULL
);
CREATE TABLE months (
  id INTEGER PRIMARY KEY,
  log_id INTEGER NOT NULL REFERENCES logs (id) ON DELETE CASCADE,
  sequence INTEGER NOT NULL,
  year INTEGER NOT NULL,
  month INTEGER NOT NULL CHECK (month BETWEEN 1 AND 12),
  complete INTEGER NOT NULL CHECK (complete IN (0, 1)),
  calls INTEGER NOT NULL,
  connections INTEGER NOT NULL,
  connect_seconds INTEGER NOT NULL,
  transfers INTEGER NOT NULL,
  uploads INTEGER NOT NULL,
  upload_bytes INTEGER NOT NULL,
  upload_seconds INTEGER NOT NULL,
  downloads INTEGER NOT NULL,
  download_bytes INTEGER NOT NULL,
  download_seconds INTEGER NOT NULL,
  bytes INTEGER NOT NULL,
  seconds INTEGER NOT NULL,
  aborts INTEGER NOT NULL,
  accessories INTEGER NOT NULL,
  report_transfers INTEGER NOT NULL,
  report_aborts INTEGER NOT NULL,
  report_accessories INTEGER NOT NULL,
  capped INTEGER NOT NULL CHECK (capped IN (0, 1)),
  UNIQUE (log_id, sequence)
);
CREATE INDEX months_by_year_month ON months (year, month);
CREATE TABLE transfers (
  id INTEGER PRIMARY KEY,
  month_id INTEGER NOT NULL REFERENCES months (id) ON DELETE CASCADE,
  at TEXT NOT NULL,
  direction TEXT NOT NULL CHECK (direction IN ('upload', 'download')),
  file TEXT NOT NULL,
  bytes INTEGER NOT NULL,
  seconds INTEGER NOT NULL,
  cps INTEGER NOT NULL,
  reff REAL NOT NULL,
  ceff REAL NOT NULL,
  errors INTEGER NOT NULL,
  service TEXT NOT NULL,
  number TEXT NOT NULL,
  protocol TEXT NOT NULL,
  rate INTEGER NOT NULL
);
CREATE INDEX transfers_by_month ON transfers (month_id);
CREATE TABLE aborts (
  id INTEGER PRIMARY KEY,
  month_id INTEGER NOT NULL REFERENCES months (id) ON DELETE CASCADE,
  at TEXT NOT NULL,
  direction TEXT NOT NULL CHECK (direction IN ('upload', 'download')),
  file TEXT NOT NULL,
  service TEXT NOT NULL,
  number TEXT NOT NULL,
  protocol TEXT NOT NULL,
  reason TEXT NOT NULL,
  code INTEGER NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('COM-AND', 'DOS'))
);
CREATE INDEX aborts_by_month ON aborts (month_id);
CREATE TABLE accessories (
  id INTEGER PRIMARY KEY,
  month_id INTEGER NOT NULL REFERENCES months (id) ON DELETE CASCADE,
  at TEXT NOT NULL,
  service TEXT NOT NULL,
  name TEXT NOT NULL,
  file TEXT NOT NULL
);
CREATE INDEX accessories_by_month ON accessories (month_id);
CREATE TABLE services (
  id INTEGER PRIMARY KEY,
  month_id INTEGER NOT NULL REFERENCES months (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  connections INTEGER NOT NULL,
  connect_seconds INTEGER NOT NULL,
  uploads INTEGER NOT NULL,
  upload_bytes INTEGER NOT NULL,
  downloads INTEGER NOT NULL,
  download_bytes INTEGER NOT NULL,
  aborts INTEGER NOT NULL,
  efficiency REAL NOT NULL,
  time_service INTEGER NOT NULL CHECK (time_service IN (0, 1))
);
CREATE INDEX services_by_month ON services (month_id);
CREATE TABLE numbers (
  id INTEGER PRIMARY KEY,
  month_id INTEGER NOT NULL REFERENCES months (id) ON DELETE CASCADE,
  number TEXT NOT NULL,
  service TEXT NOT NULL,
  dials INTEGER NOT NULL,
  carrier_drops INTEGER NOT NULL,
  connect_seconds INTEGER NOT NULL
);
CREATE INDEX numbers_by_month ON numbers (month_id);
CREATE TABLE protocols (
  id INTEGER PRIMARY KEY,
  month_id INTEGER NOT NULL REFERENCES months (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  transfers INTEGER NOT NULL,
  aborts INTEGER NOT NULL,
  bytes INTEGER NOT NULL,
  seconds INTEGER NOT NULL,
  efficiency REAL NOT NULL
);
CREATE INDEX protocols_by_month ON protocols (month_id);
CREATE TABLE rates (
  id INTEGER PRIMARY KEY,
  month_id INTEGER NOT NULL REFERENCES months (id) ON DELETE CASCADE,
  rate INTEGER NOT NULL,
  calls INTEGER NOT NULL,
  connections INTEGER NOT NULL
);
CREATE INDEX rates_by_month ON rates (month_id);
)sql",
    // 2: the views that sum the logs: a month or a year seen in several
    // logs counts in each of them.
    R"sql(
CREATE VIEW month_totals AS
  SELECT year, month, count(*) AS logs, min(complete) AS complete,
         sum(calls) AS calls, sum(connections) AS connections, sum(connect_seconds) AS connect_seconds,
         sum(transfers) AS transfers, sum(uploads) AS uploads, sum(downloads) AS downloads,
         sum(bytes) AS bytes, sum(seconds) AS seconds, sum(aborts) AS aborts, sum(accessories) AS accessories,
         max(capped) AS capped
  FROM months GROUP BY year, month;
CREATE VIEW years AS
  SELECT year, sum(calls) AS calls, sum(connections) AS connections, sum(connect_seconds) AS connect_seconds,
         sum(transfers) AS transfers, sum(bytes) AS bytes, sum(aborts) AS aborts
  FROM months GROUP BY year;
)sql",
    // 3: what the exports made from the archive need besides the sums: the
    // month's service and number list lengths and its average efficiency.
    R"sql(
ALTER TABLE months ADD COLUMN services INTEGER NOT NULL DEFAULT 0;
ALTER TABLE months ADD COLUMN numbers INTEGER NOT NULL DEFAULT 0;
ALTER TABLE months ADD COLUMN efficiency REAL NOT NULL DEFAULT 0;
)sql",
    // 4: what the exports made from the archive need to be the log's own:
    // each row's place among its month's transfers, aborts and accessory
    // runs (the exports give them in log order), the log's own date and
    // time text, the number an accessory ran under, and the report file a
    // month went into (the page links it). Rows of an older archive have no place (they keep their
    // table's order) and take the text back from their ISO date-time.
    R"sql(
ALTER TABLE months ADD COLUMN report TEXT NOT NULL DEFAULT '';
ALTER TABLE transfers ADD COLUMN ordinal INTEGER;
ALTER TABLE transfers ADD COLUMN log_date TEXT NOT NULL DEFAULT '';
ALTER TABLE transfers ADD COLUMN log_time TEXT NOT NULL DEFAULT '';
ALTER TABLE aborts ADD COLUMN ordinal INTEGER;
ALTER TABLE aborts ADD COLUMN log_date TEXT NOT NULL DEFAULT '';
ALTER TABLE aborts ADD COLUMN log_time TEXT NOT NULL DEFAULT '';
ALTER TABLE accessories ADD COLUMN ordinal INTEGER;
ALTER TABLE accessories ADD COLUMN log_date TEXT NOT NULL DEFAULT '';
ALTER TABLE accessories ADD COLUMN log_time TEXT NOT NULL DEFAULT '';
ALTER TABLE accessories ADD COLUMN number TEXT NOT NULL DEFAULT '';
UPDATE transfers SET log_date = substr(at, 6, 2) || '/' || substr(at, 9, 2) || '/' || substr(at, 3, 2),
                     log_time = substr(at, 12, 5) WHERE length(at) = 16;
UPDATE aborts SET log_date = substr(at, 6, 2) || '/' || substr(at, 9, 2) || '/' || substr(at, 3, 2),
                  log_time = substr(at, 12, 5) WHERE length(at) = 16;
UPDATE accessories SET log_date = substr(at, 6, 2) || '/' || substr(at, 9, 2) || '/' || substr(at, 3, 2),
                       log_time = substr(at, 12, 5) WHERE length(at) = 16;
)sql",
};

}  // namespace

// Nothing here begins, commits or rolls back. Only the caller's transaction makes the steps and
// the marks one change: if step 4 fails after step 3 went through, step 3's columns stay until the
// caller rolls back.
bool migrate_archive(sqlite3* db, int from, int to, std::string& error) {
  // Steps count from 1, the array from 0. An archive of version 2 brought to 4 runs
  // schema_steps[2] and schema_steps[3]; a new one, from 0, runs all four. A `to` above
  // archive_schema_version would read past the array.
  for (int step = from + 1; step <= to; ++step) {
    char* words = nullptr;
    if (sqlite3_exec(db, schema_steps[step - 1], nullptr, nullptr, &words) != SQLITE_OK) {
      // The words are SQLite's allocation, copied into `error` before they are freed. They can be
      // null, as when memory runs out; the connection's own message then stands in, and
      // sqlite3_free() accepts the null.
      error = "schema step " + std::to_string(step) + ": " + (words ? words : sqlite3_errmsg(db));
      sqlite3_free(words);
      return false;
    }
  }
  const std::string marks = "PRAGMA user_version = " + std::to_string(to) +
                            "; PRAGMA application_id = " + std::to_string(archive_application_id) + ";";
  if (sqlite3_exec(db, marks.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error = sqlite3_errmsg(db);
  return false;
}

// One statement fetches all three values, so they belong to the same state of the file even while
// another run is writing. On failure `state` keeps what it held.
bool read_archive_state(sqlite3* db, ArchiveState& state, std::string& error) {
  SqliteStatement query;
  if (!query.prepare(db,
                     "SELECT (SELECT user_version FROM pragma_user_version),"
                     " (SELECT application_id FROM pragma_application_id),"
                     " EXISTS (SELECT 1 FROM sqlite_schema)",
                     error))
    return false;
  // A SELECT without FROM yields exactly one row, so any other result is an error, such as a lock
  // that outlasted the busy timeout.
  if (query.step() != SQLITE_ROW) {
    error = sqlite3_errmsg(db);
    return false;
  }
  state.version = static_cast<int>(query.integer(0));
  // Columns are read as 64-bit integers, but SQLite keeps the application id as a signed 32-bit
  // number, so the cast loses nothing.
  state.application = static_cast<std::int32_t>(query.integer(1));
  state.has_tables = query.integer(2) != 0;
  return true;
}

// On success `db` stays open and `state` tells the caller which steps are lacking: version 0 is a
// new database, 1 to 3 an older archive.
bool open_archive(SqliteConnection& db, const std::string& path, int flags, int busy_ms, ArchiveState& state,
                  std::string& error) {
  if (!db.open(path, flags, error)) {
    error = path + ": cannot open the archive: " + error;
    return false;
  }
  // Set before the first read, which can already meet another connection's lock; without a timeout
  // SQLite would report it as busy at once.
  sqlite3_busy_timeout(db.get(), busy_ms);
  if (!read_archive_state(db.get(), state, error)) {
    // Opening does not look at the content, so a plain text file gets through db.open() and is
    // found out only by the read above. The result code belongs to the connection and is therefore
    // taken before the close.
    error = sqlite3_errcode(db.get()) == SQLITE_NOTADB ? path + " is not an SQLite database, not a tallex archive"
                                                       : path + ": cannot read the archive: " + error;
    db.close();
    return false;
  }
  // A refusal begins with its verb, so the path and a space complete the sentence, as in "old.db
  // is not a tallex archive (no schema version)".
  if (const std::string why = archive_refusal(state); !why.empty()) {
    error = path + " " + why;
    db.close();
    return false;
  }
  return true;
}

// The order of the tests picks the message. The application id is judged before the version,
// because a version number set by another program says nothing about this schema.
std::string archive_refusal(const ArchiveState& state) {
  // All three must be blank for a new database. One with tables but both numbers at 0 is an
  // ordinary database of something else, and the next test refuses it, since
  // archive_application_id is not 0.
  const bool empty = state.version == 0 && state.application == 0 && !state.has_tables;
  if (empty) return {};
  if (state.application != archive_application_id) return "is an SQLite database of another program, not a tallex archive";
  // Version 4 passes and 5 is refused: a newer schema may have changed in ways these steps do not
  // know, and there is no step back down.
  if (state.version > archive_schema_version)
    return "has archive schema version " + std::to_string(state.version) + ", newer than this tallex knows (" +
           std::to_string(archive_schema_version) + "); use a newer tallex";
  // Reached only with the right application id. migrate_archive() sets the id together with a
  // version of at least 1, so an id beside version 0 is not a state it leaves when it succeeds.
  if (state.version < 1) return "is not a tallex archive (no schema version)";
  return {};
}
