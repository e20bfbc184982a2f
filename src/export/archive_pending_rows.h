// The transfer, abort and accessory rows on their way into the archive,
// served to SQLite as a table of this connection alone, so that a
// statement like
//
//   INSERT INTO main.transfers (month_id, ...) SELECT 7 + c0, c1, ... FROM tallex_pending_rows
//
// takes any number of them at once. Each value is handed over as SQLite
// reads it: no parameter is bound (binding every value of every row was a
// fifth of the inserts' time), and one statement serves every batch size.
//
//   ArchivePendingRows pending;
//   pending.attach(db, error);         // once per connection
//   pending.serve(&rows); step the insert; pending.serve(nullptr);
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "export/archive_row_queue.h"
#include "export/archive_tables.h"

// The name the statements read the rows from.
inline constexpr const char* archive_pending_rows_table = "tallex_pending_rows";

struct ArchivePendingRow {
  const ArchiveQueuedRow* row;
  int sequence;  // of its month
};

class ArchivePendingRows {
 public:
  // Makes the table known to `db` (it lives as long as the connection, and
  // only the connection's own statements may read it, never a view or
  // trigger of the archive). False with SQLite's words in `error`.
  bool attach(sqlite3* db, std::string& error);
  // The rows the table holds until the next call; nullptr: none.
  void serve(const std::vector<ArchivePendingRow>* rows) { rows_ = rows; }
  const std::vector<ArchivePendingRow>* rows() const { return rows_; }

 private:
  const std::vector<ArchivePendingRow>* rows_ = nullptr;
};

// The SELECT of a row table's insert: its month's sequence (column c0) and
// then the table's columns in the order of archive_tables.h.
std::string pending_rows_select(const ArchiveTableColumns& table, const std::string& sequence_to_month);
