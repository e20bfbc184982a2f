// --sqlite FILE: the months of one run go into the archive FILE, which is
// created when missing.
//
//   ArchiveWriter archive;
//   if (!archive.open(path, error)) ...            // refused: not an archive, or a newer one
//   archive.add_transfer(t); ...                   // the open month's rows, as they come
//   archive.end_month(month, sums);                // the month closes; the next one opens
//   if (!archive.finish(log, result, error)) ...   // everything lands at once, or nothing
//
// Two ways to land, chosen by the run (see ArchiveLanding). Either way
// there is one transaction in the archive, and a run that never reaches
// finish() (a failure, a signal, SIGKILL) leaves the archive as it was.
// The rows are inserted by a writer thread fed through a bounded queue
// (see ArchiveRowQueue) when more than one CPU is there.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "console/early_writeback.h"
#include "export/archive_pending_rows.h"
#include "export/archive_records.h"
#include "export/archive_row_queue.h"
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

enum class ArchiveLanding {
  // The rows are staged in the run's own temporary database, and the
  // archive's write lock is taken only at finish(): for a run that may
  // last (a terminal run can sit in the viewer for hours).
  staged,
  // The archive's write lock is taken at open() (waiting for another
  // run's), and the rows go straight into its tables: for a batch run,
  // which ends in seconds. The lock is held until finish() commits or
  // the run ends.
  direct,
};

class ArchiveWriter {
 public:
  // How long the write lock is waited for while another run holds it.
  static constexpr int busy_timeout_ms = 120000;

  explicit ArchiveWriter(ArchiveLanding landing = ArchiveLanding::staged,
                         bool threaded = console::several_processors())
      : landing_(landing), threaded_(threaded) {}
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;
  ~ArchiveWriter() { close(); }

  // Refuses (false, `error` naming the file and why) a file that is not an
  // SQLite database, one of another program, or a newer archive; nothing
  // is written to it then.
  bool open(const std::string& path, std::string& error);
  bool is_open() const { return db_.get() != nullptr; }

  // The open month's rows. False with `error` set when an insert failed
  // (a full disk; told here or at a later call, since the rows are
  // inserted behind): the run then fails and finish() is not called.
  bool add_transfer(const ArchiveTransfer& transfer, std::string& error);
  bool add_abort(const ArchiveAbort& abort, std::string& error);
  bool add_accessory(const ArchiveAccessory& accessory, std::string& error);
  // The same, filled in place: the slot of the next transfer, abort or
  // accessory row (nullptr with `error` set when an insert failed), then
  // add_row() queues it.
  ArchiveQueuedRow* next_row(std::string& error);
  bool add_row(std::string& error);
  // Closes the open month with its totals and sums (its `log_id` and
  // `sequence` are ignored: months are numbered in the order they end).
  // Rows added after the last end_month belong to no month and are dropped.
  bool end_month(const ArchiveMonth& month, const ArchiveMonthSums& sums, std::string& error);

  // Writes the log and its months into the archive in one transaction.
  bool finish(const ArchiveLog& log, ArchiveImport& result, std::string& error);

 private:
  bool fail(std::string& error);
  void close();
  // Queues the slot just filled, now and then starting the disk writes of
  // what is inserted so far.
  bool push(std::string& error);
  // The rows of one of the tables most rows go to (transfers, aborts,
  // accessories), gathered from a chunk of the queue and inserted by one
  // statement: SQLite's cost per statement (its start, its cursors, its
  // end) is then paid once for them all.
  struct RowBatch {
    const ArchiveTableColumns* table;
    std::vector<ArchivePendingRow> rows;
    SqliteStatement insert;  // takes `rows` from the pending rows
  };
  // Each single-row insert statement with the table it fills.
  std::array<std::pair<SqliteStatement*, const ArchiveTableColumns*>, 5> inserts();
  std::array<RowBatch*, 3> batches() { return {&transfers_, &aborts_, &accessories_}; }
  bool prepare_inserts(std::string& error);
  // On the queue's side (the writer thread, when there is one).
  bool insert(const ArchiveQueuedRow* rows, std::size_t count, std::string& error);
  bool insert_month(const ArchiveQueuedRow& row, std::string& error);
  bool insert_batch(RowBatch& batch, std::string& error);
  // A row as the log has it into the archive's text, in its slot.
  void in_utf8(ArchiveQueuedRow& row);
  bool finish_staged(const ArchiveLog& log, ArchiveImport& result, std::string& error);
  bool finish_direct(const ArchiveLog& log, ArchiveImport& result, std::string& error);

  ArchiveLanding landing_;
  bool threaded_;
  SqliteConnection db_;  // the archive as `main`, staged rows in `temp`
  std::string path_;
  int sequence_ = 1;     // of the open month, on the pushing side
  int inserted_sequence_ = 1;  // of the month whose rows are being inserted
  // Direct: the months of this import take the ids after first_month_
  // (first_month_ + their sequence), its log the id log_id_.
  std::int64_t first_month_ = 0;
  std::int64_t log_id_ = 0;
  bool journalled_ = false;  // the archive was empty: written with a rollback journal, not its WAL
  // Direct: the archive's pages go to disk as they are written, so that the
  // commit's sync finds little left to write.
  static constexpr std::size_t rows_between_writebacks = 2048;
  console::EarlyWriteback early_writes_;
  std::size_t rows_since_writeback_ = 0;  // on the pushing side
  RowBatch transfers_{&archive_transfers_columns, {}, {}}, aborts_{&archive_aborts_columns, {}, {}},
      accessories_{&archive_accessories_columns, {}, {}};
  SqliteStatement insert_month_, insert_service_, insert_number_, insert_protocol_, insert_rate_;
  std::string spare_;  // the pushing side's room for a name turned into UTF-8
  ArchivePendingRows pending_;  // what the row tables' inserts read
  ArchiveRowQueue queue_;  // last: it stops before the statements go
};
