// The archive's schema, in steps: step N brings a database of schema
// version N - 1 to version N. A new archive takes every step; an older one
// the steps it lacks, in the transaction of the run that finds it. The
// version is kept in PRAGMA user_version, the file marked as an archive
// of this program in PRAGMA application_id.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

inline constexpr int archive_schema_version = 4;
inline constexpr std::int32_t archive_application_id = 0x54414c58;  // "TALX"

// Takes the steps from version `from` to version `to` (from < to <=
// archive_schema_version) and sets user_version; the caller holds the
// transaction. False with `error` set.
bool migrate_archive(sqlite3* db, int from, int to, std::string& error);

// What a database holds before the run touches it.
struct ArchiveState {
  int version = 0;             // PRAGMA user_version
  std::int32_t application = 0;
  bool has_tables = false;
};

// Reads it; false with `error` set when the file is not an SQLite database
// (or cannot be read).
bool read_archive_state(sqlite3* db, ArchiveState& state, std::string& error);

// Empty when the run may use the database as an archive (a new one, or
// one of this program of a version it knows); otherwise why not, for a
// message that begins with the file's name.
std::string archive_refusal(const ArchiveState& state);

class SqliteConnection;

// Opens `path` with `flags` (as for sqlite3_open_v2), waiting up to
// `busy_ms` for another run's lock, and reads its state. False with `error`
// naming the file and why (it cannot be opened or read, is no SQLite
// database, or archive_refusal() refuses it); `db` is then closed.
bool open_archive(SqliteConnection& db, const std::string& path, int flags, int busy_ms, ArchiveState& state,
                  std::string& error);
