/*
 * Opens and closes a database connection and prepares, runs and reads statements, turning SQLite's
 * result codes into a bool and an error text. The error text is written only on failure. Each
 * object owns one handle, null when it holds nothing, and releases the old one before taking
 * another.
 */
#include "export/sqlite_statement.h"

bool SqliteConnection::open(const std::string& path, int flags, std::string& error) {
  close();
  // Before the library's first use: no count of its memory, which nothing
  // reads, so that each of an import's many small allocations takes no lock.
  static const int memory_untracked = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)memory_untracked;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) == SQLITE_OK) return true;
  // A failed open usually still leaves a handle, which holds the message, so it is read before the
  // close.
  error = db_ ? sqlite3_errmsg(db_) : "out of memory";
  close();
  return false;
}

void SqliteConnection::close() {
  // Statements are finalised by their owners first; v2 waits for any left.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteConnection::exec(const char* sql, std::string& error) {
  char* words = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &words) == SQLITE_OK) return true;
  error = words ? words : message();
  // SQLite allocated the message, so its own free must release it; null is accepted.
  sqlite3_free(words);
  return false;
}

std::string SqliteConnection::message() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

bool SqliteStatement::prepare(sqlite3* db, std::string_view sql, std::string& error) {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  // The length is passed, so the SQL needs no NUL; only its first statement is compiled.
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) ==
      SQLITE_OK)
    return true;
  error = sqlite3_errmsg(db);
  return false;
}

bool SqliteStatement::run(std::string& error) {
  int rc;
  while ((rc = step()) == SQLITE_ROW) {
  }
  // The message is read before the reset.
  if (rc != SQLITE_DONE) error = sqlite3_errmsg(sqlite3_db_handle(stmt_));
  reset();
  return rc == SQLITE_DONE;
}

std::string SqliteStatement::text(int column) const {
  // Blob first, then its size: NUL bytes inside are kept, and NULL or an empty value gives an
  // empty string.
  const void* bytes = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size)) : std::string();
}
