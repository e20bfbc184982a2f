#include "export/csv_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "console/cp437.h"
#include "export/export_tables.h"
#include "export/figure_text.h"

namespace {

std::string failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// The bytes that make a CSV field quoted.
constexpr std::array<bool, 256> kQuoted = [] {
  std::array<bool, 256> quoted{};
  for (const char c : {',', '"', '\r', '\n'}) quoted[static_cast<unsigned char>(c)] = true;
  return quoted;
}();
// Printable ASCII that goes into a CSV field as it is, unquoted.
constexpr std::array<bool, 256> kPlainCsv = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != ',' && c != '"';
  return plain;
}();

bool needs_quotes(std::string_view text) {
  for (const char c : text)
    if (kQuoted[static_cast<unsigned char>(c)]) return true;
  return false;
}

// The most bytes a field of `n` bytes takes, its comma and quotes with it:
// a byte of code page 437 is up to three of UTF-8, a quote two.
constexpr std::size_t field_room(std::size_t n) { return 3 * n + 3; }

char* put_text(char* out, std::string_view utf8) {
  if (!needs_quotes(utf8)) {
    if (!utf8.empty()) std::memcpy(out, utf8.data(), utf8.size());
    return out + utf8.size();
  }
  *out++ = '"';
  for (const char c : utf8) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

char* put_log_text(char* out, std::string_view cp437) {
  // Most names are printable ASCII that needs no quotes: copied whole.
  std::size_t plain = 0;
  while (plain < cp437.size() && kPlainCsv[static_cast<unsigned char>(cp437[plain])]) ++plain;
  if (plain == cp437.size()) {
    if (plain != 0) std::memcpy(out, cp437.data(), plain);
    return out + plain;
  }
  const bool quoted = needs_quotes(cp437.substr(plain));
  if (quoted) *out++ = '"';
  for (const char c : cp437) {
    // Printable ASCII is itself; the other bytes are their glyphs, as on the screen.
    if (c >= 0x20 && c < 0x7F) {
      if (c == '"') *out++ = '"';
      *out++ = c;
    } else {
      out += console::cp437_to_utf8(static_cast<std::uint8_t>(c), out);
    }
  }
  if (quoted) *out++ = '"';
  return out;
}

// Appends the fields of a row to its table's bytes, a comma before each.
class CsvFields {
 public:
  CsvFields(TextBuffer& out, CsvExport::DayText& day) : out_(out), day_(day) {}
  void integer(std::int64_t value) {
    char* at = out_.room(1 + kIntegerRoom);
    *at++ = ',';
    out_.done(put_integer(at, value));
  }
  void tenths(double value) {
    char* at = out_.room(1 + kTenthsRoom);
    *at++ = ',';
    out_.done(put_tenths(at, value));
  }
  void text(std::string_view utf8) {
    char* at = out_.room(field_room(utf8.size()));
    *at++ = ',';
    out_.done(put_text(at, utf8));
  }
  void log_text(std::string_view cp437) {
    char* at = out_.room(field_room(cp437.size()));
    *at++ = ',';
    out_.done(put_log_text(at, cp437));
  }
  void boolean(bool value) {
    if (value)
      out_.append(",true", 5);
    else
      out_.append(",false", 6);
  }
  void none() { out_.put(','); }
  // The time in ISO 8601, the log's date (its field made once a day), the log's time.
  void stamp(const EventStamp& when) {
    CsvExport::DayText& d = day_;
    if (d.day.read(when)) {
      static_assert(sizeof d.date_field >= field_room(sizeof(EventStamp::date) - 1));
      d.date_field[0] = ',';
      d.date_size = static_cast<std::size_t>(put_text(d.date_field + 1, StampDay::date_text(when)) - d.date_field);
    }
    char time[5];
    const bool iso = d.day.readable && iso_time(when.time, time);
    char* at = out_.room(17 + sizeof d.date_field + field_room(sizeof when.time));
    *at++ = ',';
    if (iso) {
      std::memcpy(at, d.day.iso, 10);
      at[10] = 'T';
      std::memcpy(at + 11, time, 5);
      at += 16;
    }
    // The whole room of the date's field is copied: a block of fixed size costs no call.
    std::memcpy(at, d.date_field, sizeof d.date_field);
    at += d.date_size;
    *at++ = ',';
    bool plain = true;
    for (int i = 0; i < 5; ++i) plain &= when.time[i] != '\0' && !kQuoted[static_cast<unsigned char>(when.time[i])];
    if (plain) {
      std::memcpy(at, when.time, 5);
      out_.done(at + 5);
    } else {
      out_.done(put_text(at, StampDay::time_text(when)));
    }
  }

 private:
  TextBuffer& out_;
  CsvExport::DayText& day_;
};

// A table's bytes go to its stream in blocks of about this size: each
// fwrite costs its call, and a block under the C library's threshold for
// `rep movsb` is copied into the stream's buffer by vector moves.
constexpr std::size_t kBlock = 1536;
constexpr std::size_t kBlockRoom = 4096;

}  // namespace

template <typename Fields, typename Row>
void CsvExport::put_row(TableId table, int year, int month, Fields fields, const Row& row) {
  const auto i = static_cast<std::size_t>(table);
  TextBuffer& out = pending_[i];
  if (out.size() == 0) out.reserve(kBlockRoom);
  char* at = out.room(2 * kIntegerRoom + 1);
  at = put_integer(at, year);
  *at++ = ',';
  out.done(put_integer(at, month));
  CsvFields w(out, day_);
  fields(w, row);
  out.put('\n');
  if (out.size() >= kBlock) send(i);
}

void CsvExport::send(std::size_t table) {
  TextBuffer& out = pending_[table];
  if (out.size() == 0) return;
  if (std::FILE* file = files_[table].stream()) std::fwrite(out.view().data(), 1, out.size(), file);
  out.clear();
}

void CsvExport::send_all() {
  for (std::size_t i = 0; i < pending_.size(); ++i) send(i);
}

CsvExport::~CsvExport() { send_all(); }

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

bool CsvExport::staged() const {
  return open_ && std::none_of(files_.begin(), files_.end(), [](const console::StagedFile& f) { return f.in_place(); });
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
  return true;
}

void CsvExport::transfer(const TransferRow& row) {
  if (open_) put_row(TableId::Transfers, row.year, row.month, transfer_fields<CsvFields>, row);
}
void CsvExport::abort(const AbortRow& row) {
  if (open_) put_row(TableId::Aborts, row.year, row.month, abort_fields<CsvFields>, row);
}
void CsvExport::accessory(const AccessoryRow& row) {
  if (open_) put_row(TableId::Accessories, row.year, row.month, accessory_fields<CsvFields>, row);
}

bool CsvExport::write_month(const MonthFigures& f, std::string& error) {
  if (!open_) return true;
  auto put = [&](TableId table, auto fields, const auto& row) { put_row(table, f.year, f.month, fields, row); };
  put(TableId::Months, month_fields<CsvFields>, f);
  for (const ServiceFigures& r : f.service_rows) put(TableId::Services, service_fields<CsvFields>, r);
  for (const NumberFigures& r : f.number_rows) put(TableId::Numbers, number_fields<CsvFields>, r);
  for (const ProtocolFigures& r : f.protocol_rows) put(TableId::Protocols, protocol_fields<CsvFields>, r);
  for (const RateFigures& r : f.rate_rows) put(TableId::Rates, rate_fields<CsvFields>, r);
  send_all();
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
  send_all();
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
  // The file has what it would have had from rows written one by one.
  send_all();
  for (console::StagedFile& file : files_) file.discard();
  open_ = false;
}
