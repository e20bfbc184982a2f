#include "export/export_sinks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "export/csv_export.h"
#include "export/export_tables.h"
#include "export/html_export.h"
#include "export/json_export.h"
#include "export/month_figures.h"
#include "stats/stats.h"

namespace {

MonthFigures figures_of(const FinishedMonth& m) {
  // A month whose line held no year is labelled year 0.
  return month_figures(m.stats.store, m.stats.protocols, std::max(m.first.year, 0), m.first.month);
}

SinkError open_error(const std::string& error) { return {" Cannot Open Output Path", error, "cannot open export " + error}; }
SinkError write_error(const std::string& error) { return {" Cannot Write Export", error, "cannot write export " + error}; }

class CsvSink : public MonthSink {
 public:
  explicit CsvSink(std::string dir) : dir_(std::move(dir)) {}
  std::vector<std::string> paths() const override {
    std::vector<std::string> paths;
    for (const ExportTable& table : export_table_headers())
      paths.push_back((std::filesystem::path(dir_) / (std::string(table.name) + ".csv")).string());
    return paths;
  }
  bool keeps_years_apart() const override { return true; }
  bool whole_run() const override { return true; }
  bool open(SinkError& e) override { return run(csv_.open(dir_, error_), e, open_error); }
  bool write_month(const FinishedMonth& m, SinkError& e) override {
    return run(csv_.write_month(figures_of(m), error_), e, write_error);
  }
  bool finish(const LogMonth&, SinkError& e) override { return run(csv_.finish(error_), e, write_error); }
  void abandon() override { csv_ = CsvExport{}; }

 private:
  bool run(bool ok, SinkError& e, SinkError (*tell)(const std::string&)) {
    if (!ok) e = tell(error_);
    return ok;
  }
  std::string dir_;
  std::string error_;
  CsvExport csv_;
};

class JsonSink : public MonthSink {
 public:
  JsonSink(std::string path, bool stdout_closed) : path_(std::move(path)), stdout_closed_(stdout_closed) {}
  std::vector<std::string> paths() const override {
    if (path_ == "-") return {};
    return {path_};
  }
  bool keeps_years_apart() const override { return true; }
  bool whole_run() const override { return true; }
  bool open(SinkError& e) override {
    std::string error;
    if (path_ == "-" && stdout_closed_) {
      // Written there, the months would go nowhere without a word.
      e = open_error(std::string("standard output: ") + std::strerror(EBADF));
      return false;
    }
    if (json_.open(path_, error)) return true;
    e = open_error(error);
    return false;
  }
  bool write_month(const FinishedMonth& m, SinkError& e) override {
    std::string error;
    if (json_.write_month(figures_of(m), error)) return true;
    e = write_error(error);
    return false;
  }
  bool finish(const LogMonth&, SinkError& e) override {
    std::string error;
    if (!json_.is_open() || json_.finish(error)) return true;
    e = write_error(error);
    return false;
  }
  void abandon() override { json_ = JsonExport{}; }
  bool reader_gone() const override { return json_.reader_gone(); }

 private:
  std::string path_;
  bool stdout_closed_;
  JsonExport json_;
};

class HtmlSink : public MonthSink {
 public:
  HtmlSink(std::string path, std::string log_name, bool accumulate, bool stdout_closed)
      : path_(std::move(path)), log_name_(std::move(log_name)), accumulate_(accumulate), stdout_closed_(stdout_closed) {}
  std::vector<std::string> paths() const override {
    if (path_ == "-") return {};
    return {path_};
  }
  bool keeps_years_apart() const override { return true; }
  bool whole_run() const override { return true; }
  bool open(SinkError& e) override {
    std::string error;
    if (path_ == "-" && stdout_closed_) {
      // Written there, the page would go nowhere without a word.
      e = open_error(std::string("standard output: ") + std::strerror(EBADF));
      return false;
    }
    html_.emplace(path_, log_name_);
    if (html_->open(error)) return true;
    html_.reset();  // told once: the end does not try it again
    e = open_error(error);
    return false;
  }
  bool write_month(const FinishedMonth& m, SinkError&) override {
    if (html_) html_->add_month(figures_of(m), m.report_path);
    return true;
  }
  bool finish(const LogMonth& last, SinkError& e) override {
    if (!html_) return true;
    // The page of an -A run also names the last month its one report covers.
    if (accumulate_) html_->set_last_month(std::max(last.year, 0), last.month);
    std::string error;
    if (html_->finish(error)) return true;
    e = write_error(error);
    return false;
  }
  void abandon() override { html_.reset(); }
  bool reader_gone() const override { return html_ && html_->reader_gone(); }

 private:
  std::string path_;
  std::string log_name_;
  std::optional<html::HtmlExport> html_;
  bool accumulate_;
  bool stdout_closed_;
};

}  // namespace

std::unique_ptr<MonthSink> make_csv_sink(const std::string& dir) { return std::make_unique<CsvSink>(dir); }
std::unique_ptr<MonthSink> make_json_sink(const std::string& path, bool stdout_closed) {
  return std::make_unique<JsonSink>(path, stdout_closed);
}
std::unique_ptr<MonthSink> make_html_sink(const std::string& path, const std::string& log_name, bool accumulate,
                                          bool stdout_closed) {
  return std::make_unique<HtmlSink>(path, log_name, accumulate, stdout_closed);
}
