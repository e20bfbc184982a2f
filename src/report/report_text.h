// The report's bytes gathered in memory and handed to the stream in large
// writes, as DOS text mode writes them: every "\n" becomes CR LF. The rows
// are put together from the counter-cell formatters, which make the same
// bytes as printf would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "stats/fast_format.h"

class ReportText {
 public:
  explicit ReportText(std::FILE* file) : file_(file) {}
  ReportText(const ReportText&) = delete;
  ReportText& operator=(const ReportText&) = delete;

  // Text that may hold line feeds; `n` characters, or up to the NUL.
  void text(const char* s, std::size_t n);
  void text(const char* s);
  // A field of a record, up to its NUL, as "%s" shows it.
  template <std::size_t N>
  void field(const char (&s)[N]) {
    if (2 * N > sizeof buffer_ - used_) return text(s, bounded_length(s, N));
    // Fields are short: one pass copies and looks for line feeds at once.
    for (std::size_t i = 0; i < N && s[i] != '\0'; ++i) {
      if (s[i] == '\n') buffer_[used_++] = '\r';
      buffer_[used_++] = s[i];
    }
  }
  // Characters known to hold no line feed.
  void raw(const char* s, std::size_t n) {
    if (n <= sizeof buffer_ - used_) {
      std::memcpy(buffer_ + used_, s, n);
      used_ += n;
      return;
    }
    raw_in_parts(s, n);
  }
  void cell(const CellText& c) { raw(c.text, c.length); }
  // Room for a row of up to `n` bytes (at most the buffer's size), to be
  // written at the place returned and taken with commit(its end).
  char* room(std::size_t n) {
    if (n > sizeof buffer_ - used_) spill();
    return buffer_ + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_); }
  void line_end() { raw("\r\n", 2); }

  // Whether every write so far succeeded.
  bool ok() const { return !failed_; }
  // Hands the rest to the stream; false when this or any earlier write failed.
  bool finish();

  static std::size_t bounded_length(const char* s, std::size_t limit);

 private:
  // Writes the gathered bytes out; after a failure nothing more is written.
  void spill();
  void raw_in_parts(const char* s, std::size_t n);

  std::FILE* file_;
  std::size_t used_ = 0;
  bool failed_ = false;
  char buffer_[8192];
};
