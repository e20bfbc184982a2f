/*
 * Presents a list of queued rows to SQLite as a read-only virtual table. Registration passes the
 * ArchivePendingRows object along as context, and each table and cursor finds the current list
 * through it. A scan runs filter, then eof, column and next in turn; filter and next flatten one
 * queued row into the cursor's RowValues, and column answers from there. Values and text are not
 * copied out of the queue, so the list and its rows must stay unchanged while a statement reads
 * them.
 */
#include "export/archive_pending_rows.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// One row's values in column order: its month's sequence, then its table's
// columns. Text stays where the queued row holds it.
class RowValues {
 public:
  struct Value {
    enum class Type { Integer, Real, Text } type = Type::Integer;
    std::int64_t integer = 0;
    double real = 0.0;
    const char* text = nullptr;
    int size = 0;
  };
  // Also the number of columns the virtual table declares, c0 to c23. The widest row, a transfer,
  // fills 17: the sequence, 3 for its place and 13 of its own. Nothing checks the bound when
  // values are added, so raise this before a row outgrows it.
  static constexpr int capacity = 24;

  // Old values stay in their slots; count_ alone decides which ones column may hand out.
  void clear() { count_ = 0; }
  int count() const { return count_; }
  const Value& operator[](int column) const { return values_[column]; }

  RowValues& operator<<(std::int64_t value) {
    Value& v = next(Value::Type::Integer);
    v.integer = value;
    return *this;
  }
  RowValues& operator<<(int value) { return *this << std::int64_t{value}; }
  RowValues& operator<<(bool value) { return *this << std::int64_t{value ? 1 : 0}; }
  RowValues& operator<<(double value) {
    next(Value::Type::Real).real = value;
    return *this;
  }
  RowValues& operator<<(const std::string& text) { return put_text(text.data(), text.size()); }
  // Needed for direction(): without this overload a char pointer would convert to bool and be
  // stored as 1.
  RowValues& operator<<(const char* text) { return put_text(text, std::strlen(text)); }
  RowValues& operator<<(const ArchiveRowPlace& place) { return *this << place.ordinal << place.log_date << place.log_time; }

 private:
  // A reused slot keeps the other fields of an earlier row, so a reader must go by the type.
  Value& next(Value::Type type) {
    Value& v = values_[count_++];
    v.type = type;
    return v;
  }
  RowValues& put_text(const char* text, std::size_t size) {
    Value& v = next(Value::Type::Text);
    v.text = text;
    v.size = static_cast<int>(size);
    return *this;
  }
  Value values_[capacity];
  int count_ = 0;
};

const char* direction(bool upload) { return upload ? "upload" : "download"; }

// The values of a row, in the order of its table's columns in archive_tables.h.
void row_values(const ArchivePendingRow& pending, RowValues& in) {
  in.clear();
  in << pending.sequence;
  const ArchiveQueuedRow& row = *pending.row;
  switch (row.kind) {
    case ArchiveQueuedRow::Kind::Transfer: {
      const ArchiveTransfer& t = row.transfer;
      in << static_cast<const ArchiveRowPlace&>(t) << t.at << direction(t.upload) << t.file << t.bytes << t.seconds
         << t.cps << t.reff << t.ceff << t.errors << t.service << t.number << t.protocol << t.rate;
      break;
    }
    case ArchiveQueuedRow::Kind::Abort: {
      const ArchiveAbort& a = row.abort;
      in << static_cast<const ArchiveRowPlace&>(a) << a.at << direction(a.upload) << a.file << a.service << a.number
         << a.protocol << a.reason << a.code << a.kind;
      break;
    }
    case ArchiveQueuedRow::Kind::Accessory: {
      const ArchiveAccessory& a = row.accessory;
      in << static_cast<const ArchiveRowPlace&>(a) << a.at << a.service << a.name << a.file << a.number;
      break;
    }
    // Only the sequence is set for this kind, so the other columns read as NULL.
    case ArchiveQueuedRow::Kind::Month:
      break;
  }
}

struct Table {
  // Must stay the first member: SQLite passes around a pointer to it, which is cast back to the
  // whole Table. The same holds for base in Cursor.
  sqlite3_vtab base{};
  const ArchivePendingRows* pending = nullptr;
};

struct Cursor {
  sqlite3_vtab_cursor base{};
  std::size_t at = 0;
  RowValues values;
  const std::vector<ArchivePendingRow>* rows() const {
    return reinterpret_cast<const Table*>(base.pVtab)->pending->rows();
  }
  // With no list served the table is simply empty.
  bool done() const { return rows() == nullptr || at >= rows()->size(); }
  void load() {
    if (!done()) row_values((*rows())[at], values);
  }
};

Cursor& cursor(sqlite3_vtab_cursor* c) { return *reinterpret_cast<Cursor*>(c); }

int connect(sqlite3* db, void* pending, int, const char* const*, sqlite3_vtab** table, char**) {
  std::string columns = "CREATE TABLE x(c0";
  for (int i = 1; i < RowValues::capacity; ++i) columns += ", c" + std::to_string(i);
  columns += ")";
  if (const int rc = sqlite3_declare_vtab(db, columns.c_str()); rc != SQLITE_OK) return rc;
  sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
  Table* t = new (std::nothrow) Table;
  if (t == nullptr) return SQLITE_NOMEM;
  // This is the pointer attach gave as the module's context.
  t->pending = static_cast<const ArchivePendingRows*>(pending);
  *table = &t->base;
  return SQLITE_OK;
}

int best_index(sqlite3_vtab*, sqlite3_index_info* info) {
  // No constraint is taken over, so each scan walks the whole list and SQLite tests any WHERE
  // itself. The figures are fixed estimates for its planner.
  info->estimatedCost = 1.0;
  info->estimatedRows = 64;
  return SQLITE_OK;
}

int disconnect(sqlite3_vtab* table) {
  delete reinterpret_cast<Table*>(table);
  return SQLITE_OK;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  // SQLite fills in pVtab after this returns, so the rows cannot be reached yet; filter loads the
  // first one.
  Cursor* c = new (std::nothrow) Cursor;
  if (c == nullptr) return SQLITE_NOMEM;
  *out = &c->base;
  return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* c) {
  delete &cursor(c);
  return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* c, int, const char*, int, sqlite3_value**) {
  cursor(c).at = 0;
  cursor(c).load();
  return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* c) {
  ++cursor(c).at;
  cursor(c).load();
  return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* c) { return cursor(c).done() ? 1 : 0; }

int column(sqlite3_vtab_cursor* c, sqlite3_context* context, int n) {
  const RowValues& values = cursor(c).values;
  // Rows are narrower than the declared table: an accessory row has 9 values, so c9 to c23 give
  // NULL.
  if (n < 0 || n >= values.count()) {
    sqlite3_result_null(context);
    return SQLITE_OK;
  }
  const RowValues::Value& v = values[n];
  switch (v.type) {
    case RowValues::Value::Type::Integer: sqlite3_result_int64(context, v.integer); break;
    case RowValues::Value::Type::Real: sqlite3_result_double(context, v.real); break;
    // SQLITE_STATIC promises that the text outlives its use, which holds only while the queued row
    // stays in place.
    case RowValues::Value::Type::Text: sqlite3_result_text(context, v.text, v.size, SQLITE_STATIC); break;
  }
  return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* c, sqlite3_int64* id) {
  *id = static_cast<sqlite3_int64>(cursor(c).at);
  return SQLITE_OK;
}

// Read only, and only by name in this connection's statements (no
// xCreate: it needs no CREATE VIRTUAL TABLE and leaves nothing in the file).
sqlite3_module pending_rows_module() {
  sqlite3_module m{};
  m.xConnect = connect;
  m.xBestIndex = best_index;
  m.xDisconnect = disconnect;
  m.xOpen = open;
  m.xClose = close;
  m.xFilter = filter;
  m.xNext = next;
  m.xEof = eof;
  m.xColumn = column;
  m.xRowid = rowid;
  return m;
}

// SQLite keeps the pointer it is given, so the module has to live as long as the connections that
// use it.
const sqlite3_module module = pending_rows_module();

}  // namespace

bool ArchivePendingRows::attach(sqlite3* db, std::string& error) {
  if (sqlite3_create_module(db, archive_pending_rows_table, &module, this) == SQLITE_OK) return true;
  error = sqlite3_errmsg(db);
  return false;
}

// With "7 + " and a table of three columns this gives SELECT 7 + c0, c1, c2, c3 and the FROM.
// Nothing filters by kind, so the rows served must all belong to the table being filled.
std::string pending_rows_select(const ArchiveTableColumns& table, const std::string& sequence_to_month) {
  std::string sql = "SELECT " + sequence_to_month + "c0";
  for (int i = 1; i <= column_count(table.columns); ++i) sql += ", c" + std::to_string(i);
  return sql + " FROM " + archive_pending_rows_table;
}
