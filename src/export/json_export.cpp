#include "export/json_export.h"

#include <cerrno>
#include <cstring>

#include "export/export_tables.h"

namespace {

std::string failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// Each table's column names as JSON keys, quoted once for every row.
const std::vector<JsonWriter::Key>& quoted_columns(TableId id) {
  static const std::vector<std::vector<JsonWriter::Key>> keys = [] {
    std::vector<std::vector<JsonWriter::Key>> tables;
    for (const ExportTable& table : export_tables()) {
      std::vector<JsonWriter::Key>& columns = tables.emplace_back();
      for (const char* column : table.columns) columns.emplace_back(column);
    }
    return tables;
  }();
  return keys[static_cast<std::size_t>(id)];
}

// Each value under the name of its column.
class JsonFields : public FieldWriter {
 public:
  JsonFields(JsonWriter& json, TableId table) : json_(json), columns_(quoted_columns(table)) {}
  void integer(std::int64_t value) override {
    next();
    json_.integer(value);
  }
  void tenths(double value) override {
    next();
    json_.tenths(value);
  }
  void text(std::string_view utf8) override {
    next();
    json_.text(utf8);
  }
  void log_text(std::string_view cp437) override {
    next();
    json_.cp437_text(cp437);
  }
  void boolean(bool value) override {
    next();
    json_.boolean(value);
  }
  void none() override {
    next();
    json_.null();
  }

 private:
  void next() {
    if (column_ < columns_.size())
      json_.key(columns_[column_++]);
    else
      json_.key("?");
  }
  JsonWriter& json_;
  const std::vector<JsonWriter::Key>& columns_;
  std::size_t column_ = 0;
};

void start_line(JsonWriter& json, const char* record, int year, int month) {
  static const JsonWriter::Key record_key("record"), year_key("year"), month_key("month");
  json.clear();
  json.begin_object();
  json.key(record_key);
  json.text(record);
  json.key(year_key);
  json.integer(year);
  json.key(month_key);
  json.integer(month);
}

template <typename Fields, typename Row>
void row_line(JsonWriter& json, const char* record, TableId table, Fields fields, const Row& row) {
  start_line(json, record, row.year, row.month);
  JsonFields w(json, table);
  fields(w, row);
  json.end_object();
}

template <typename Fields, typename Rows>
void nested(JsonWriter& json, TableId table, Fields fields, const Rows& rows) {
  json.key(export_table(table).name);
  json.begin_array();
  for (const auto& row : rows) {
    json.begin_object();
    JsonFields w(json, table);
    fields(w, row);
    json.end_object();
  }
  json.end_array();
}

void month_line(JsonWriter& json, const MonthFigures& f) {
  start_line(json, "month", f.year, f.month);
  json.key("totals");
  json.begin_object();
  JsonFields totals(json, TableId::Months);
  month_fields(totals, f);
  json.end_object();
  nested(json, TableId::Services, service_fields, f.service_rows);
  nested(json, TableId::Numbers, number_fields, f.number_rows);
  nested(json, TableId::Protocols, protocol_fields, f.protocol_rows);
  nested(json, TableId::Rates, rate_fields, f.rate_rows);
  json.end_object();
}

}  // namespace

std::string json_month_line(const MonthFigures& figures) {
  JsonWriter json;
  month_line(json, figures);
  return std::string(json.buffer());
}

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
  return true;
}

void JsonExport::put_line() {
  json_.end_line();
  const std::string_view line = json_.buffer();
  errno = 0;
  // The first failure's reason is the one told (a later flush may give none).
  if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() && write_errno_ == 0)
    write_errno_ = errno != 0 ? errno : EIO;
}

void JsonExport::transfer(const TransferRow& row) {
  if (out_ == nullptr) return;
  row_line(json_, "transfer", TableId::Transfers, transfer_fields, row);
  put_line();
}

void JsonExport::abort(const AbortRow& row) {
  if (out_ == nullptr) return;
  row_line(json_, "abort", TableId::Aborts, abort_fields, row);
  put_line();
}

void JsonExport::accessory(const AccessoryRow& row) {
  if (out_ == nullptr) return;
  row_line(json_, "accessory", TableId::Accessories, accessory_fields, row);
  put_line();
}

bool JsonExport::write_month(const MonthFigures& figures, std::string& error) {
  if (out_ == nullptr) return true;
  month_line(json_, figures);
  put_line();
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
  const bool to_file = out_ != nullptr && out_ != stdout;
  out_ = nullptr;
  if (to_file && !file_.commit()) {
    error = failure(name_, errno);
    return false;
  }
  return true;
}

void JsonExport::discard() {
  if (out_ != nullptr && out_ != stdout) file_.discard();
  out_ = nullptr;
}
