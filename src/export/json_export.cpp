#include "export/json_export.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "export/export_tables.h"

namespace {

using Json = nlohmann::ordered_json;  // keeps the keys in the order of the tables' columns

Json json_value(const ExportValue& value) {
  if (const auto* n = std::get_if<std::int64_t>(&value)) return *n;
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return nullptr;
}

Json json_row(const ExportTable& table, const std::vector<ExportValue>& row) {
  Json object = Json::object();
  for (std::size_t i = 0; i < table.columns.size() && i < row.size(); ++i)
    object[table.columns[i]] = json_value(row[i]);
  return object;
}

std::string failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

}  // namespace

std::string json_month_line(const MonthFigures& figures) {
  Json month = Json::object();
  month["year"] = figures.year;
  month["month"] = figures.month;
  for (const ExportTable& table : export_tables(figures)) {
    // The one row of the months table is the month's totals.
    if (std::strcmp(table.name, "months") == 0) {
      month["totals"] = json_row(table, table.rows.at(0));
      continue;
    }
    Json rows = Json::array();
    for (const auto& row : table.rows) rows.push_back(json_row(table, row));
    month[table.name] = std::move(rows);
  }
  return month.dump();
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

bool JsonExport::write_month(const MonthFigures& figures, std::string& error) {
  if (out_ == nullptr) return true;
  const std::string line = json_month_line(figures) + '\n';
  std::fwrite(line.data(), 1, line.size(), out_);
  if (std::fflush(out_) != 0 || std::ferror(out_)) {
    const int why = errno != 0 ? errno : EIO;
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
