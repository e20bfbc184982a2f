// --sqlite FILE: the months of one run go into the archive FILE, which is
// created when missing.
//
//   ArchiveWriter archive;
//   if (!archive.open(path, error)) ...            // refused: not an archive, or a newer one
//   archive.add_transfer(t); ...                   // the open month's rows, as they come
//   archive.end_month(month, sums);                // the month closes; the next one opens
//   if (!archive.finish(log, result, error)) ...   // everything lands at once, or nothing
//
// Rows are staged in the run's own temporary database as they come (one
// transaction, prepared statements), so nothing is held in memory and the
// archive is not locked while the log is read. finish() then takes the
// archive's write lock once (waiting for another run that holds it), brings
// an older schema up to date, replaces an earlier import of the same log,
// and commits. A run that never reaches finish() (a failure, a signal,
// SIGKILL) leaves the archive as it was.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "export/archive_records.h"
#include "export/archive_tables.h"
#include "export/sqlite_statement.h"

// A month of the new import that another log of the archive holds too.
struct ArchiveOverlap {
  int year = 0;
  int month = 0;
  std::string other_log;  // its name as it was given
};

struct ArchiveImport {
  std::vector<std::string> replaced;     // the earlier imports of this log that it replaced (their names)
  std::vector<ArchiveOverlap> overlaps;  // in month order
};

// The stderr line of an overlap, e.g. "tallex: 1998-07 is also in the
// archive from old.log; its views sum both".
std::string overlap_notice(const ArchiveOverlap& overlap);

class ArchiveWriter {
 public:
  // How long finish() waits for another run's write to the same archive.
  static constexpr int busy_timeout_ms = 120000;

  // Refuses (false, `error` naming the file and why) a file that is not an
  // SQLite database, one of another program, or a newer archive; nothing
  // is written to it then.
  bool open(const std::string& path, std::string& error);
  bool is_open() const { return db_.get() != nullptr; }

  // The open month's rows. False with `error` set when staging fails (a
  // full disk): the run then fails and finish() is not called.
  bool add_transfer(const ArchiveTransfer& transfer, std::string& error);
  bool add_abort(const ArchiveAbort& abort, std::string& error);
  bool add_accessory(const ArchiveAccessory& accessory, std::string& error);
  // Closes the open month with its totals and sums (its `log_id` and
  // `sequence` are ignored: months are numbered in the order they end).
  // Rows added after the last end_month belong to no month and are dropped.
  bool end_month(const ArchiveMonth& month, const ArchiveMonthSums& sums, std::string& error);

  // Writes the log and its months into the archive in one transaction.
  bool finish(const ArchiveLog& log, ArchiveImport& result, std::string& error);

 private:
  bool fail(std::string& error);
  void close();
  // Each staging statement with the table it stages.
  std::array<std::pair<SqliteStatement*, const ArchiveTableColumns*>, 8> staging();
  bool finish_locked(const ArchiveLog& log, ArchiveImport& result, std::string& error);

  SqliteConnection db_;  // the archive as `main`, the staged rows in `temp`
  std::string path_;
  int sequence_ = 1;     // of the open month
  SqliteStatement stage_transfer_, stage_abort_, stage_accessory_, stage_month_;
  SqliteStatement stage_service_, stage_number_, stage_protocol_, stage_rate_;
};
