/*
 * Turns each month's tables into CSV lines, one staged file per table. The caller runs open, then
 * write_month for each month, then finish, which commits the files. files_ carries the state
 * between these calls: a file's index is its table's index, and an empty list means not open.
 */
#include "export/csv_export.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "export/export_tables.h"

namespace {

std::string failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// An empty value matches no branch and appends nothing, so its cell stays blank between two
// commas.
void append_value(std::string& line, const ExportValue& value) {
  char digits[64];
  if (const auto* n = std::get_if<std::int64_t>(&value)) {
    line.append(digits, std::to_chars(digits, digits + sizeof digits, *n).ptr);
  } else if (const auto* d = std::get_if<double>(&value)) {
    // Fixed notation with one decimal, so 12 is written as 12.0.
    line.append(digits, std::to_chars(digits, digits + sizeof digits, *d, std::chars_format::fixed, 1).ptr);
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    line += csv_field(*s);
  }
}

}  // namespace

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    // A quote inside the field is doubled: a"b,c becomes "a""b,c".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

bool CsvExport::open(const std::string& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directory(dir, ec);
  // An existing folder is no error, so ec is tested and not the return value, which is false then
  // too.
  if (ec) {
    error = failure(dir, ec.value());
    return false;
  }
  files_.clear();
  for (const ExportTable& table : export_table_headers()) {
    console::StagedFile file;
    const std::string path = (std::filesystem::path(dir) / (std::string(table.name) + ".csv")).string();
    if (!file.open(path)) {
      error = failure(path, errno);
      // Leaves is_open() false after a partial start.
      files_.clear();
      return false;
    }
    std::string header = "year,month";
    for (const char* column : table.columns) header.append(",").append(column);
    header += '\n';
    std::fputs(header.c_str(), file.stream());
    files_.push_back(std::move(file));
  }
  return true;
}

bool CsvExport::write_month(const MonthFigures& figures, std::string& error) {
  const std::vector<ExportTable> tables = export_tables(figures);
  std::string line;
  for (std::size_t i = 0; i < tables.size() && i < files_.size(); ++i) {
    std::FILE* file = files_[i].stream();
    for (const auto& row : tables[i].rows) {
      line = std::to_string(figures.year) + ',' + std::to_string(figures.month);
      for (const ExportValue& value : row) {
        line += ',';
        append_value(line, value);
      }
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), file);
    }
    // ferror also catches a write that failed before this flush; EIO stands in when errno holds no
    // reason.
    if (std::fflush(file) != 0 || std::ferror(file)) {
      error = failure(files_[i].path(), errno != 0 ? errno : EIO);
      return false;
    }
  }
  return true;
}

bool CsvExport::finish(std::string& error) {
  bool ok = true;
  for (console::StagedFile& file : files_) {
    // commit() comes before ok so that the remaining files are still committed after one fails.
    if (!file.commit() && ok) {
      error = failure(file.path(), errno);
      ok = false;
    }
  }
  files_.clear();
  return ok;
}
