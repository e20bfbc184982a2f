// --from-sqlite FILE: the archive read back month by month, into the same
// plain records it was written from, for the exports to be made from it.
//
//   ArchiveReader archive;
//   if (!archive.open(path, error)) ...
//   archive.read_months({1990, 1, 1999, 12}, [&](const ArchivedMonth& m) { ... }, error);
//
// The archive is opened read-only and never changed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "export/archive_records.h"
#include "export/sqlite_statement.h"

// From the first month to the last, both included.
struct ArchiveMonthRange {
  int first_year = 0;
  int first_month = 1;
  int last_year = 9999;
  int last_month = 12;
};

class ArchiveReader {
 public:
  // Refuses (false, `error` naming the file and why) a missing file, one
  // that is not an SQLite database, not an archive, or a newer archive.
  bool open(const std::string& path, std::string& error);

  // The imported logs, in the order they were imported (their ids); the
  // head bytes are left out.
  bool read_logs(std::vector<ArchiveLog>& logs, std::string& error);

  // Every month in `range`, by year and month, then by log and its order
  // in the log: the same month of two logs comes twice. One month is held
  // at a time.
  bool read_months(const ArchiveMonthRange& range, const std::function<void(const ArchivedMonth&)>& take,
                   std::string& error);

 private:
  bool read_rows(std::int64_t month_id, ArchivedMonth& m, std::string& error);
  bool fail(std::string& error);

  SqliteConnection db_;
  std::string path_;
  SqliteStatement transfers_, aborts_, accessories_, services_, numbers_, protocols_, rates_;
};
