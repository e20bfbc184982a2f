#include "export/csv_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "console/cp437.h"
#include "export/export_tables.h"

namespace {

std::string failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

bool needs_quotes(std::string_view text) {
  // A loop, not find_first_of, which looks up the set once per byte.
  for (const char c : text)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

// Printable ASCII that goes into a CSV field as it is, unquoted.
bool plain_csv(char c) { return c >= 0x20 && c < 0x7F && c != ',' && c != '"'; }

// What to_chars writes with one decimal, for the usual figures (positive,
// under a million), at a tenth of its cost; null where it is left to
// to_chars. Below a million the product's error is under 1e-9, so unless
// the tenths lie within 1e-6 of a half (a tie, or near one) the nearest
// whole number of tenths is the one to_chars rounds to.
char* quick_tenths(double value, char* out) {
  if (!(value >= 0.0 && value < 1e6) || std::signbit(value)) return nullptr;
  const double scaled = value * 10.0;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1e-6) return nullptr;
  const std::int64_t tenths = static_cast<std::int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  out = std::to_chars(out, out + 24, tenths / 10).ptr;
  *out++ = '.';
  *out++ = static_cast<char>('0' + tenths % 10);
  return out;
}

// Appends the fields of a row to its line, a comma before each.
class CsvFields : public FieldWriter {
 public:
  explicit CsvFields(std::string& line) : line_(line) {}
  void integer(std::int64_t value) override {
    line_ += ',';
    char digits[24];
    line_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }
  void tenths(double value) override {
    line_ += ',';
    char digits[400];
    char* end = quick_tenths(value, digits);
    if (!end) end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1).ptr;
    line_.append(digits, end);
  }
  void text(std::string_view utf8) override {
    line_ += ',';
    if (!needs_quotes(utf8)) {
      line_ += utf8;
      return;
    }
    line_ += '"';
    for (const char c : utf8) {
      if (c == '"') line_ += '"';
      line_ += c;
    }
    line_ += '"';
  }
  void log_text(std::string_view cp437) override {
    line_ += ',';
    // Most names are printable ASCII that needs no quotes: appended whole.
    std::size_t plain = 0;
    while (plain < cp437.size() && plain_csv(cp437[plain])) ++plain;
    if (plain == cp437.size()) {
      line_ += cp437;
      return;
    }
    const bool quoted = needs_quotes(cp437);
    if (quoted) line_ += '"';
    const char* p = cp437.data();
    const char* const end = p + cp437.size();
    while (p != end) {
      // Printable ASCII is itself; the other bytes are their glyphs, as on the screen.
      const char* run = p;
      while (p != end && *p >= 0x20 && *p < 0x7F && *p != '"') ++p;
      line_.append(run, static_cast<std::size_t>(p - run));
      if (p == end) break;
      const char c = *p++;
      if (c == '"') {
        line_ += "\"\"";
        continue;
      }
      char bytes[4];
      line_.append(bytes, static_cast<std::size_t>(console::cp437_to_utf8(static_cast<std::uint8_t>(c), bytes)));
    }
    if (quoted) line_ += '"';
  }
  void boolean(bool value) override { line_ += value ? ",true" : ",false"; }
  void none() override { line_ += ','; }

 private:
  std::string& line_;
};

void start_row(std::string& line, int year, int month) {
  line.clear();
  char digits[24];
  line.append(digits, std::to_chars(digits, digits + sizeof digits, year).ptr);
  line += ',';
  line.append(digits, std::to_chars(digits, digits + sizeof digits, month).ptr);
}

// One row into its file: formatted into `line`, whose room is kept.
template <typename Fields, typename Row>
void put_row(std::string& line, std::FILE* file, int year, int month, Fields fields, const Row& row) {
  start_row(line, year, month);
  CsvFields w(line);
  fields(w, row);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), file);
}

}  // namespace

std::string csv_field(const std::string& text) {
  if (!needs_quotes(text)) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

bool CsvExport::open(const std::string& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directory(dir, ec);
  if (ec) {
    // A file (or a device) by the folder's name is told as no folder, not as "File exists".
    const bool no_folder = ec == std::errc::file_exists && !std::filesystem::is_directory(dir);
    error = failure(dir, no_folder ? ENOTDIR : ec.value());
    return false;
  }
  discard();
  const std::vector<ExportTable>& tables = export_tables();
  for (std::size_t i = 0; i < tables.size() && i < files_.size(); ++i) {
    const std::string path = (std::filesystem::path(dir) / (std::string(tables[i].name) + ".csv")).string();
    if (!files_[i].open(path)) {
      error = failure(path, errno);
      discard();
      return false;
    }
    std::string header = "year,month";
    for (const char* column : tables[i].columns) header.append(",").append(column);
    header += '\n';
    std::fputs(header.c_str(), files_[i].stream());
  }
  open_ = true;
  line_.reserve(512);
  return true;
}

void CsvExport::transfer(const TransferRow& row) {
  if (open_) put_row(line_, files_[static_cast<std::size_t>(TableId::Transfers)].stream(), row.year, row.month, transfer_fields, row);
}
void CsvExport::abort(const AbortRow& row) {
  if (open_) put_row(line_, files_[static_cast<std::size_t>(TableId::Aborts)].stream(), row.year, row.month, abort_fields, row);
}
void CsvExport::accessory(const AccessoryRow& row) {
  if (open_)
    put_row(line_, files_[static_cast<std::size_t>(TableId::Accessories)].stream(), row.year, row.month, accessory_fields, row);
}

bool CsvExport::write_month(const MonthFigures& f, std::string& error) {
  if (!open_) return true;
  auto put = [&](TableId table, auto fields, const auto& row) {
    put_row(line_, files_[static_cast<std::size_t>(table)].stream(), f.year, f.month, fields, row);
  };
  put(TableId::Months, month_fields, f);
  for (const ServiceFigures& r : f.service_rows) put(TableId::Services, service_fields, r);
  for (const NumberFigures& r : f.number_rows) put(TableId::Numbers, number_fields, r);
  for (const ProtocolFigures& r : f.protocol_rows) put(TableId::Protocols, protocol_fields, r);
  for (const RateFigures& r : f.rate_rows) put(TableId::Rates, rate_fields, r);
  for (console::StagedFile& file : files_) {
    errno = 0;
    if (std::fflush(file.stream()) != 0 || std::ferror(file.stream())) {
      error = failure(file.path(), errno != 0 ? errno : EIO);
      return false;
    }
  }
  return true;
}

bool CsvExport::finish(std::string& error) {
  if (!open_) return true;
  // Every table whole before any takes its name: a set is replaced as a set.
  for (console::StagedFile& file : files_) {
    errno = 0;
    struct stat st {};
    const bool directory_there = ::lstat(file.path().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (std::fflush(file.stream()) != 0 || std::ferror(file.stream()) || directory_there) {
      error = failure(file.path(), directory_there ? EISDIR : errno != 0 ? errno : EIO);
      discard();
      return false;
    }
  }
  bool ok = true;
  for (console::StagedFile& file : files_) {
    if (!file.commit() && ok) {
      error = failure(file.path(), errno);
      ok = false;
    }
  }
  open_ = false;
  return ok;
}

void CsvExport::discard() {
  for (console::StagedFile& file : files_) file.discard();
  open_ = false;
}
