// A thin hold on SQLite's C library for the archive: a connection and its
// prepared statements, closed when they go out of scope. Errors come back
// as false with the library's own words.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

class SqliteConnection {
 public:
  SqliteConnection() = default;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection() { close(); }

  // `flags` as for sqlite3_open_v2.
  bool open(const std::string& path, int flags, std::string& error);
  void close();
  sqlite3* get() const { return db_; }
  // Runs statements that return no rows.
  bool exec(const char* sql, std::string& error);
  // The library's words for the last failure.
  std::string message() const;

 private:
  sqlite3* db_ = nullptr;
};

class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement(SqliteStatement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  ~SqliteStatement() { sqlite3_finalize(stmt_); }

  bool prepare(sqlite3* db, std::string_view sql, std::string& error);
  // Parameters count from 1, as in SQL.
  void bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  void bind(int index, int value) { sqlite3_bind_int64(stmt_, index, value); }
  void bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
  void bind(int index, bool value) { sqlite3_bind_int(stmt_, index, value ? 1 : 0); }
  void bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // Text that stays put until the statement has been stepped and reset:
  // bound where it is, not copied.
  void bind_static(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  void bind_blob(int index, const std::string& bytes) {
    sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  sqlite3_stmt* get() const { return stmt_; }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return sqlite3_step(stmt_); }
  // Steps to its end and resets for the next use; false on an error.
  bool run(std::string& error);
  // The bindings stay: a statement used again binds every parameter anew.
  void reset() { sqlite3_reset(stmt_); }
  // Columns count from 0.
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  double real(int column) const { return sqlite3_column_double(stmt_, column); }
  std::string text(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};
