#include "export/json_export.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "export/figure_text.h"

#include "export/export_tables.h"

namespace {

std::string failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// A short text that the row lines repeat (a key, the start of a line),
// copied as a block of fixed size, which costs no call.
class PaddedText {
 public:
  static constexpr std::size_t kSize = 32;
  explicit PaddedText(std::string_view text) : size_(text.size()) {
    if (size_ > kSize) throw std::length_error("a key of the JSON rows is longer than its room");
    std::memcpy(text_, text.data(), size_);
  }
  // Writes it at `at`, which has room for kSize bytes; returns its end.
  char* put(char* at) const {
    std::memcpy(at, text_, kSize);
    return at + size_;
  }
  // The same without its first byte (a key's comma, for an object's first member).
  char* put_after_first(char* at) const {
    std::memcpy(at, text_ + 1, kSize - 1);
    return at + size_ - 1;
  }

 private:
  char text_[kSize] = {};
  std::size_t size_;
};

// The key of a value past the table's columns.
const PaddedText& unknown_key() {
  static const PaddedText key(",\"?\":");
  return key;
}

// Each table's columns as the members after the first of a flat object
// (`,"name":`), for the lines of transfers, aborts and accessory runs.
const std::vector<PaddedText>& member_keys(TableId id) {
  static const std::vector<std::vector<PaddedText>> keys = [] {
    std::vector<std::vector<PaddedText>> tables;
    for (const ExportTable& table : export_tables()) {
      std::vector<PaddedText>& columns = tables.emplace_back();
      for (const char* column : table.columns) columns.emplace_back(',' + std::string(JsonWriter::Key(column).text()));
    }
    return tables;
  }();
  return keys[static_cast<std::size_t>(id)];
}

// Whether a stamp's five bytes of time go into a JSON string as they are.
bool plain_time(const char* time) {
  bool plain = true;
  for (int i = 0; i < 5; ++i) plain &= json_plain_byte(time[i]);
  return plain;
}

// A flat object's members written whole, each value under its column's
// key: a row's line after "record", "year" and "month", or (kStartsObject:
// its first member without a comma) a row of the month's line.
template <bool kStartsObject>
class JsonMembers {
 public:
  // `day` (for the stamps of transfers, aborts and accessory runs) may be
  // null for rows without one.
  JsonMembers(TextBuffer& out, TableId table, JsonExport::DayText* day)
      : out_(out), columns_(member_keys(table)), day_(day) {}
  void integer(std::int64_t value) { out_.done(put_integer(key(kIntegerRoom), value)); }
  void tenths(double value) { out_.done(put_tenths(key(kTenthsRoom), value)); }
  void text(std::string_view utf8) { out_.done(put_json_string(key(json_string_room(utf8.size())), utf8)); }
  void log_text(std::string_view cp437) {
    out_.done(put_json_cp437(key(json_string_room(cp437.size())), cp437));
  }
  void boolean(bool value) {
    char* at = key(5);
    if (value) {
      std::memcpy(at, "true", 4);
      out_.done(at + 4);
    } else {
      std::memcpy(at, "false", 5);
      out_.done(at + 5);
    }
  }
  void none() {
    char* at = key(4);
    std::memcpy(at, "null", 4);
    out_.done(at + 4);
  }
  // The time in ISO 8601 (null when unread), the log's date (its value made
  // once a day) and time.
  void stamp(const EventStamp& when) {
    JsonExport::DayText& d = *day_;
    if (d.day.read(when)) d.date_size = static_cast<std::size_t>(put_json_string(d.date_value, StampDay::date_text(when)) - d.date_value);
    char time[5];
    const bool iso = d.day.readable && iso_time(when.time, time);
    char* at = key(18);
    if (iso) {
      *at = '"';
      std::memcpy(at + 1, d.day.iso, 10);
      at[11] = 'T';
      std::memcpy(at + 12, time, 5);
      at[17] = '"';
      out_.done(at + 18);
    } else {
      std::memcpy(at, "null", 4);
      out_.done(at + 4);
    }
    // The whole room of the date's text is copied: a block of fixed size costs no call.
    at = key(sizeof d.date_value);
    std::memcpy(at, d.date_value, sizeof d.date_value);
    out_.done(at + d.date_size);
    if (plain_time(when.time)) {
      at = key(7);
      *at = '"';
      std::memcpy(at + 1, when.time, 5);
      at[6] = '"';
      out_.done(at + 7);
    } else {
      text(StampDay::time_text(when));
    }
  }

 private:
  // The next column's key, with room for its value after it.
  [[gnu::always_inline]] char* key(std::size_t value_room) {
    const PaddedText& name = column_ < columns_.size() ? columns_[column_++] : unknown_key();
    char* const at = out_.room(PaddedText::kSize + value_room);
    if constexpr (kStartsObject) {
      if (column_ == 1) return name.put_after_first(at);
    }
    return name.put(at);
  }
  TextBuffer& out_;
  const std::vector<PaddedText>& columns_;
  JsonExport::DayText* day_;
  std::size_t column_ = 0;
};

void start_line(JsonWriter& json, const char* record, int year, int month) {
  static const JsonWriter::Key record_key("record"), year_key("year"), month_key("month");
  json.begin_object();
  json.key(record_key);
  json.text(record);
  json.key(year_key);
  json.integer(year);
  json.key(month_key);
  json.integer(month);
}

// `{"record":"transfer","year":`, the start of a row's line.
PaddedText line_head(const char* record) {
  JsonWriter json;
  json.begin_object();
  json.key("record");
  json.text(record);
  json.key("year");
  return PaddedText(json.buffer());
}

using JsonRow = JsonMembers<false>;
using JsonObject = JsonMembers<true>;

template <typename Fields, typename Row>
void row_line(TextBuffer& out, const PaddedText& head, TableId table, Fields fields, const Row& row,
              JsonExport::DayText& day) {
  static const PaddedText month_key(",\"month\":");
  char* at = out.room(2 * (PaddedText::kSize + kIntegerRoom));
  at = put_integer(head.put(at), row.year);
  out.done(put_integer(month_key.put(at), row.month));
  JsonRow w(out, table, &day);
  fields(w, row);
  out.append("}\n", 2);
}

// A table's rows in an array, each an object of its columns.
template <typename Fields, typename Rows>
void nested(JsonWriter& json, TableId table, Fields fields, const Rows& rows) {
  json.key(export_table(table).name);
  json.begin_array();
  for (const auto& row : rows) {
    json.begin_object();
    JsonObject w(json.raw(), table, nullptr);
    fields(w, row);
    json.end_object();
  }
  json.end_array();
}

void month_line(JsonWriter& json, const MonthFigures& f) {
  start_line(json, "month", f.year, f.month);
  json.key("totals");
  json.begin_object();
  JsonObject totals(json.raw(), TableId::Months, nullptr);
  month_fields(totals, f);
  json.end_object();
  nested(json, TableId::Services, service_fields<JsonObject>, f.service_rows);
  nested(json, TableId::Numbers, number_fields<JsonObject>, f.number_rows);
  nested(json, TableId::Protocols, protocol_fields<JsonObject>, f.protocol_rows);
  nested(json, TableId::Rates, rate_fields<JsonObject>, f.rate_rows);
  json.end_object();
}

}  // namespace

std::string json_month_line(const MonthFigures& figures) {
  JsonWriter json;
  month_line(json, figures);
  return std::string(json.buffer());
}

// Lines go to the stream in blocks of about this size (as the CSV tables
// do: each fwrite costs its call, and a small block is copied into the
// stream's buffer by vector moves); to standard output each as it is made.
constexpr std::size_t kBlock = 1536;

bool JsonExport::open(const std::string& path, std::string& error) {
  name_ = path;
  if (path == "-") {
    out_ = stdout;
    name_ = "standard output";
    return true;
  }
  if (!file_.open(path)) {
    error = failure(path, errno);
    return false;
  }
  out_ = file_.stream();
  json_.raw().reserve(4096);
  return true;
}


void JsonExport::send() {
  const std::string_view lines = json_.buffer();
  if (lines.empty()) return;
  errno = 0;
  // The first failure's reason is the one told (a later flush may give none).
  if (std::fwrite(lines.data(), 1, lines.size(), out_) != lines.size() && write_errno_ == 0)
    write_errno_ = errno != 0 ? errno : EIO;
  json_.clear();
}

void JsonExport::line_done() {
  if (out_ == stdout || json_.buffer().size() >= kBlock) send();
}

JsonExport::~JsonExport() {
  if (out_ != nullptr) send();
}

void JsonExport::transfer(const TransferRow& row) {
  if (out_ == nullptr) return;
  static const PaddedText head = line_head("transfer");
  row_line(json_.raw(), head, TableId::Transfers, transfer_fields<JsonRow>, row, day_);
  line_done();
}

void JsonExport::abort(const AbortRow& row) {
  if (out_ == nullptr) return;
  static const PaddedText head = line_head("abort");
  row_line(json_.raw(), head, TableId::Aborts, abort_fields<JsonRow>, row, day_);
  line_done();
}

void JsonExport::accessory(const AccessoryRow& row) {
  if (out_ == nullptr) return;
  static const PaddedText head = line_head("accessory");
  row_line(json_.raw(), head, TableId::Accessories, accessory_fields<JsonRow>, row, day_);
  line_done();
}

bool JsonExport::write_month(const MonthFigures& figures, std::string& error) {
  if (out_ == nullptr) return true;
  month_line(json_, figures);
  json_.end_line();
  send();
  errno = 0;
  if (std::fflush(out_) != 0 || std::ferror(out_)) {
    const int why = write_errno_ != 0 ? write_errno_ : errno != 0 ? errno : EIO;
    reader_gone_ = out_ == stdout && why == EPIPE;
    error = failure(name_, why);
    return false;
  }
  return true;
}

bool JsonExport::finish(std::string& error) {
  if (out_ != nullptr) send();
  const bool to_file = out_ != nullptr && out_ != stdout;
  out_ = nullptr;
  if (to_file && !file_.commit()) {
    error = failure(name_, errno);
    return false;
  }
  return true;
}

void JsonExport::discard() {
  // The file has what it would have had from lines written one by one.
  if (out_ != nullptr) send();
  if (out_ != nullptr && out_ != stdout) file_.discard();
  out_ = nullptr;
}
