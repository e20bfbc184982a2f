// The archive's rows on their way into SQLite: the analysis fills a slot
// and reads on while a writer thread inserts what is queued, so that
// reading the log does not wait on SQLite. The queue is bounded (a few
// chunks of slots, whose strings keep their room from row to row), so
// memory stays flat however long the log is. With one CPU there is nothing
// to overlap: a chunk's rows are inserted as it fills, by the pushing side.
//
//   queue.start(insert, console::several_processors());
//   ArchiveQueuedRow* row = queue.slot(error); ... fill it ...; queue.push(error);
//   queue.drain(error);   // every row inserted, the thread ended: the connection is the caller's again
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/worker_thread.h"
#include "export/archive_records.h"
#include "stats/classified_events.h"

// One row in the queue: its kind and its values. The members of the other
// kinds keep their room for the slot's later rows.
struct ArchiveQueuedRow {
  enum class Kind { Transfer, Abort, Accessory, Month };
  Kind kind = Kind::Transfer;
  // A transfer, abort or accessory row as the log has it: its text in the
  // log's code page (up to a NUL) and its date-time still to come from
  // `when`, until the writer turns it into the archive's text as it is
  // queued.
  bool cp437 = false;
  EventStamp when;
  ArchiveTransfer transfer;
  ArchiveAbort abort;
  ArchiveAccessory accessory;
  ArchiveMonth month;  // with its sums: the month closes
  ArchiveMonthSums sums;
};

class ArchiveRowQueue {
 public:
  // The most rows one call of the insert is given.
  static constexpr std::size_t rows_per_chunk = 256;
  // Inserts `count` rows in their order (a chunk at a time, so that rows
  // of one table can go in one statement); false with `error` set ends the
  // inserts (the rows after them are dropped and the failure is told to
  // the pushing side).
  using Insert = std::function<bool(const ArchiveQueuedRow* rows, std::size_t count, std::string& error)>;

  ArchiveRowQueue() = default;
  ArchiveRowQueue(const ArchiveRowQueue&) = delete;
  ArchiveRowQueue& operator=(const ArchiveRowQueue&) = delete;
  ~ArchiveRowQueue() { stop(); }

  // `threaded`: a writer thread calls `insert`; it takes no signal (they
  // stay the analysis's, whose reads they must interrupt).
  void start(Insert insert, bool threaded);
  bool started() const { return filling_ != nullptr; }
  // The slot of the next row; nullptr with `error` set once an insert failed.
  ArchiveQueuedRow* slot(std::string& error);
  // Queues the slot just filled. False with the insert's `error` once one failed.
  bool push(std::string& error);
  // Waits until every queued row is inserted and ends the thread. False
  // with the first failure.
  bool drain(std::string& error);
  // Ends the thread at once; the rows not yet inserted are dropped.
  void stop();

 private:
  struct Chunk {
    std::vector<ArchiveQueuedRow> rows;
    std::size_t used = 0;
  };
  static constexpr std::size_t chunk_count = 4;

  void write_rows();  // the writer thread
  bool hand_over(std::string& error);
  bool insert_in_line(std::string& error);  // the chunk's rows, with no writer thread
  // No more rows: `why` (or that the queue stopped) into `error`; false.
  bool stopped(std::string why, std::string& error);

  Insert insert_;
  std::vector<Chunk> chunks_;
  Chunk* filling_ = nullptr;  // the pushing side's; none once stopped
  std::string stopped_why_;   // the pushing side's copy of the failure
  std::thread writer_;
  // Guarded by mutex_:
  std::mutex mutex_;
  std::condition_variable to_writer_, to_pusher_;
  std::deque<Chunk*> full_;
  std::vector<Chunk*> free_;
  bool closing_ = false;   // no more rows come
  bool dropping_ = false;  // and those queued are not wanted
  bool failed_ = false;
  std::string error_;
};
