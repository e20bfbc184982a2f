/*
 * Reads an archive back out of its SQLite file, one month at a time. Opening checks the schema
 * version and prepares a statement for each of the seven tables that hold a month's rows, so it
 * must succeed before months are read. read_months then walks the chosen months inside one
 * transaction, fills each one's figures, has read_rows run the seven statements for its id, and
 * hands the finished month to the caller. The chains of >> take columns purely by position, so
 * they must change together with the column lists in archive_tables.h.
 */
#include "export/archive_reader.h"

#include <filesystem>
#include <system_error>

#include "export/archive_schema.h"
#include "export/archive_tables.h"

namespace {

// A read waits for an import's commit no longer than an import waits for another's.
constexpr int read_busy_ms = 120000;

// Reads the columns of one row in order.
class RowReader {
 public:
  // A first column above 0 skips what the caller reads itself, as read_months does with the id.
  explicit RowReader(const SqliteStatement& statement, int first = 0) : statement_(statement), next_(first) {}
  RowReader& operator>>(std::int64_t& value) {
    value = statement_.integer(next_++);
    return *this;
  }
  RowReader& operator>>(int& value) {
    value = static_cast<int>(statement_.integer(next_++));
    return *this;
  }
  RowReader& operator>>(double& value) {
    value = statement_.real(next_++);
    return *this;
  }
  RowReader& operator>>(bool& value) {
    value = statement_.integer(next_++) != 0;
    return *this;
  }
  RowReader& operator>>(std::string& value) {
    value = statement_.text(next_++);
    return *this;
  }
  RowReader& operator>>(ArchiveRowPlace& place) {
    return *this >> place.ordinal >> place.log_date >> place.log_time;
  }

 private:
  const SqliteStatement& statement_;
  int next_;
};

// Any text other than "upload" counts as a download.
bool is_upload(const std::string& direction) { return direction == "upload"; }

// The order by id matters to the exports, which interleave transfers, aborts and accessories by
// place but take each list in the order it has here.
std::string select_rows(const ArchiveTableColumns& t) {
  return std::string("SELECT ") + t.columns + " FROM " + t.table + " WHERE month_id = ?1 ORDER BY id";
}

// Steps `statement` (bound to one month) and reads each row with `read`.
template <typename Record, typename Read>
bool collect(SqliteStatement& statement, std::int64_t month_id, std::vector<Record>& rows, Read read,
             std::string& error) {
  statement.bind(1, month_id);
  int rc;
  while ((rc = statement.step()) == SQLITE_ROW) {
    // A fresh record for each row, so no value carries over from the one before.
    Record record;
    RowReader in(statement);
    read(in, record);
    rows.push_back(std::move(record));
  }
  // The statement is reused for the next month, so it is reset on failure too; rc already holds
  // the outcome. Rows read before a failure stay in the list.
  statement.reset();
  if (rc == SQLITE_DONE) return true;
  error = "cannot read the archive";
  return false;
}

}  // namespace

bool ArchiveReader::open(const std::string& path, std::string& error) {
  path_ = path;
  ArchiveState state;
  if (!open_archive(db_, path, SQLITE_OPEN_READONLY, read_busy_ms, state, error)) {
    // A first import cut short leaves its rollback journal, and only a
    // writer may roll it back: the archive is then read as it was before.
    std::error_code ignored;
    // Without a journal the first attempt's error stands. With one, the second attempt opens for
    // writing, so that SQLite can roll the journal back.
    if (!std::filesystem::exists(path + "-journal", ignored) ||
        !open_archive(db_, path, SQLITE_OPEN_READWRITE, read_busy_ms, state, error))
      return false;
  }
  std::string why;
  if (state.version == 0) why = "is empty, not a tallex archive";
  // Read-only, it cannot be brought up to date here; an import does that.
  if (why.empty() && state.version < archive_schema_version)
    why = "has archive schema version " + std::to_string(state.version) +
          ", older than this tallex reads; import a log into it (--sqlite) to bring it up to date";
  // The reason reads on from the path as one sentence, so it does not go through fail, which would
  // put a colon between them.
  if (!why.empty()) {
    error = path + " " + why;
    db_.close();
    return false;
  }
  // Prepared after the version check, since an older schema may lack some of these columns. The
  // first statement that fails leaves its message in error.
  if (!transfers_.prepare(db_.get(), select_rows(archive_transfers_columns), error) ||
      !aborts_.prepare(db_.get(), select_rows(archive_aborts_columns), error) ||
      !accessories_.prepare(db_.get(), select_rows(archive_accessories_columns), error) ||
      !services_.prepare(db_.get(), select_rows(archive_services_columns), error) ||
      !numbers_.prepare(db_.get(), select_rows(archive_numbers_columns), error) ||
      !protocols_.prepare(db_.get(), select_rows(archive_protocols_columns), error) ||
      !rates_.prepare(db_.get(), select_rows(archive_rates_columns), error))
    return fail(error);
  return true;
}

// Returns false in each case, so that callers can add the path and give up in one expression.
bool ArchiveReader::fail(std::string& error) {
  error = path_ + ": " + error;
  return false;
}

bool ArchiveReader::read_logs(std::vector<ArchiveLog>& logs, std::string& error) {
  SqliteStatement query;
  if (!query.prepare(db_.get(), "SELECT id, name, size, first_line, lines_read, imported_at FROM logs ORDER BY id",
                     error))
    return fail(error);
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) {
    ArchiveLog log;
    RowReader(query) >> log.id >> log.name >> log.size >> log.first_line >> log.lines_read >> log.imported_at;
    logs.push_back(std::move(log));
  }
  // Any other code means the read broke off; the logs gathered until then remain in the list.
  if (rc == SQLITE_DONE) return true;
  error = db_.message();
  return fail(error);
}

// Calls take once for each month, as soon as it is read. The month is gone after the call, so take
// must copy what it wants to keep, and a later failure does not undo the months already handed
// over.
bool ArchiveReader::read_months(const ArchiveMonthRange& range, const std::function<void(const ArchivedMonth&)>& take,
                                std::string& error) {
  // One read transaction: a run that imports meanwhile is seen whole or not at all.
  if (!db_.exec("BEGIN", error)) return fail(error);
  SqliteStatement months;
  // Year and month are compared as a pair: from (2023, 11) to (2024, 2) includes 2024-01, which
  // separate tests on the month would drop. The order puts the same month of several logs side by
  // side, and export_archive relies on that to sum them as one group.
  if (!months.prepare(db_.get(),
                      std::string("SELECT id, log_id, sequence, ") + archive_months_columns.columns +
                          " FROM months WHERE (year, month) >= (?1, ?2) AND (year, month) <= (?3, ?4)"
                          " ORDER BY year, month, log_id, sequence",
                      error)) {
    db_.exec("COMMIT", error);
    return fail(error);
  }
  months.bind(1, range.first_year);
  months.bind(2, range.first_month);
  months.bind(3, range.last_year);
  months.bind(4, range.last_month);
  int rc;
  bool ok = true;
  while (ok && (rc = months.step()) == SQLITE_ROW) {
    ArchivedMonth m;
    ArchiveMonth& a = m.month;
    const std::int64_t id = months.integer(0);
    RowReader(months, 1) >> a.log_id >> a.sequence >> a.year >> a.month >> a.complete >> a.calls >> a.connections >>
        a.connect_seconds >> a.transfers >> a.uploads >> a.upload_bytes >> a.upload_seconds >> a.downloads >>
        a.download_bytes >> a.download_seconds >> a.bytes >> a.seconds >> a.aborts >> a.accessories >>
        a.report_transfers >> a.report_aborts >> a.report_accessories >> a.capped >> a.services >> a.numbers >>
        a.efficiency >> a.report;
    // The month is passed on only when all its rows were read, so take does not see a partial one.
    ok = read_rows(id, m, error);
    if (ok) take(m);
  }
  // When read_rows failed, rc still says SQLITE_ROW and error already holds the cause, so neither
  // is looked at here.
  if (ok && rc != SQLITE_DONE) {
    error = db_.message();
    ok = false;
  }
  // Nothing was written, so the commit just ends the transaction; its message goes elsewhere to
  // keep the one that explains a failed read.
  std::string ignored;
  db_.exec("COMMIT", ignored);
  return ok || fail(error);
}

// The lists are filled in turn, and the first failure stops the chain with its message in error.
bool ArchiveReader::read_rows(std::int64_t id, ArchivedMonth& m, std::string& error) {
  // Holds the direction column's text for one row at a time, until it is turned into the upload
  // flag.
  std::string direction;
  return collect(transfers_, id, m.transfers,
                 [&](RowReader& in, ArchiveTransfer& t) {
                   in >> static_cast<ArchiveRowPlace&>(t) >> t.at >> direction >> t.file >> t.bytes >> t.seconds >> t.cps >> t.reff >> t.ceff >>
                       t.errors >> t.service >> t.number >> t.protocol >> t.rate;
                   t.upload = is_upload(direction);
                 },
                 error) &&
         collect(aborts_, id, m.aborts,
                 [&](RowReader& in, ArchiveAbort& a) {
                   in >> static_cast<ArchiveRowPlace&>(a) >> a.at >> direction >> a.file >> a.service >> a.number >> a.protocol >> a.reason >> a.code >>
                       a.kind;
                   a.upload = is_upload(direction);
                 },
                 error) &&
         collect(accessories_, id, m.accessories,
                 [](RowReader& in, ArchiveAccessory& a) { in >> static_cast<ArchiveRowPlace&>(a) >> a.at >> a.service >> a.name >> a.file >> a.number; }, error) &&
         collect(services_, id, m.sums.services,
                 [](RowReader& in, ArchiveService& s) {
                   in >> s.name >> s.connections >> s.connect_seconds >> s.uploads >> s.upload_bytes >> s.downloads >>
                       s.download_bytes >> s.aborts >> s.efficiency >> s.time_service;
                 },
                 error) &&
         collect(numbers_, id, m.sums.numbers,
                 [](RowReader& in, ArchiveNumber& n) {
                   in >> n.number >> n.service >> n.dials >> n.carrier_drops >> n.connect_seconds;
                 },
                 error) &&
         collect(protocols_, id, m.sums.protocols,
                 [](RowReader& in, ArchiveProtocol& p) {
                   in >> p.name >> p.transfers >> p.aborts >> p.bytes >> p.seconds >> p.efficiency;
                 },
                 error) &&
         collect(rates_, id, m.sums.rates,
                 [](RowReader& in, ArchiveRate& r) { in >> r.rate >> r.calls >> r.connections; }, error);
}
