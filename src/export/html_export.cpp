/*
 * Turns the gathered months into one HTML page and writes it either to standard output or to a
 * staged file. add_month() and set_last_month() only fill the summary and page info; finish()
 * renders them with page() and writes the text in one go. Months must therefore be added before
 * finish(), while open() may be called early or left to finish().
 */
#include "export/html_export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace html {

namespace fs = std::filesystem;

HtmlExport::HtmlExport(std::string path, std::string log_name) : path_(std::move(path)) {
  info_.log_name = std::move(log_name);
}

bool HtmlExport::open(std::string& error) {
  // Makes a second call harmless, which finish() relies on.
  if (to_stdout() || file_.stream()) return true;
  if (file_.open(path_)) return true;
  error = path_ + ": " + std::strerror(errno);
  return false;
}

void HtmlExport::add_month(const MonthFigures& figures, const std::string& report_path, const MonthListSums& lists) {
  html::add_month(summary_, figures, link_from(path_, report_path), lists);
}

void HtmlExport::set_last_month(int year, int month) {
  info_.last_year = year;
  info_.last_month = month;
}

bool HtmlExport::finish(std::string& error) {
  if (!open(error)) return false;
  const std::string text = page(summary_, info_);
  // A stale errno would otherwise be reported as the cause; still 0 after a failure, it becomes
  // EIO.
  errno = 0;
  if (to_stdout()) {
    // The flush belongs to the test because buffered output may fail only there.
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
    const int failure = errno ? errno : EIO;
    reader_gone_ = failure == EPIPE;
    error = std::string("standard output: ") + std::strerror(failure);
    return false;
  }
  if (std::fwrite(text.data(), 1, text.size(), file_.stream()) == text.size() && file_.commit()) return true;
  // Saved before the cleanup below, which may change errno.
  const int failure = errno;
  file_ = console::StagedFile{};  // removes the temporary when the write failed
  error = path_ + ": " + std::strerror(failure ? failure : EIO);
  return false;
}

std::string link_from(const std::string& page_path, const std::string& target_path) {
  std::error_code ec;
  const fs::path page = fs::absolute(fs::path(page_path), ec).lexically_normal();
  if (ec) return target_path;
  const fs::path target = fs::absolute(fs::path(target_path), ec).lexically_normal();
  if (ec) return target_path;
  const fs::path relative = target.lexically_relative(page.parent_path());
  // Empty when no relative path exists, as between two Windows drives. Otherwise
  // /out/web/page.html and /out/reports/jan.txt give ../reports/jan.txt.
  return relative.empty() ? target.generic_string() : relative.generic_string();
}

}  // namespace html
