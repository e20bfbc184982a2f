// The report's bytes gathered in memory and handed to the stream in large
// writes, as DOS text mode writes them: every "\n" becomes CR LF. The rows
// are put together from the counter-cell formatters, which make the same
// bytes as printf would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "stats/fast_format.h"

class ReportText {
 public:
  explicit ReportText(std::FILE* file) : file_(file) {}
  ReportText(const ReportText&) = delete;
  ReportText& operator=(const ReportText&) = delete;

  // Text that may hold line feeds; `n` characters, or up to the NUL.
  void text(const char* s, std::size_t n);
  void text(const char* s);
  // A NUL-terminated field of at most `size` bytes, as "%s" (or "%.Ns") shows it.
  template <std::size_t N>
  void field(const char (&s)[N]) {
    text(s, bounded_length(s, N));
  }
  // Characters known to hold no line feed.
  void raw(const char* s, std::size_t n);
  void cell(const CellText& c) { raw(c.text, c.length); }
  void blanks(std::size_t n);
  void line_end() { raw("\r\n", 2); }

  // Whether every write so far succeeded.
  bool ok() const { return !failed_; }
  // Hands the rest to the stream; false when this or any earlier write failed.
  bool finish();

  static std::size_t bounded_length(const char* s, std::size_t limit);

 private:
  // Writes the gathered bytes out; after a failure nothing more is written.
  void spill();

  std::FILE* file_;
  std::size_t used_ = 0;
  bool failed_ = false;
  char buffer_[8192];
};
