/*
 * Gathers the report's bytes in a fixed buffer that spill() hands to the stream when it is full;
 * text() turns line feeds into CR LF on the way in. A failed write sets failed_, which finish()
 * reports after the last spill.
 */
#include "report/report_text.h"

#include <cstring>

std::size_t ReportText::bounded_length(const char* s, std::size_t limit) {
  const void* nul = std::memchr(s, '\0', limit);
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - s) : limit;
}

void ReportText::spill() {
  if (!failed_ && used_ > 0 && (std::fwrite(buffer_, 1, used_, file_) != used_ || std::ferror(file_))) failed_ = true;
  // Emptied even after a failure, so that raw_in_parts() finds room again and its loop ends.
  used_ = 0;
}

void ReportText::raw_in_parts(const char* s, std::size_t n) {
  while (n > 0) {
    if (used_ == sizeof buffer_) spill();
    const std::size_t take = n < sizeof buffer_ - used_ ? n : sizeof buffer_ - used_;
    std::memcpy(buffer_ + used_, s, take);
    used_ += take;
    s += take;
    n -= take;
  }
}

void ReportText::text(const char* s, std::size_t n) {
  while (n > 0) {
    const auto* lf = static_cast<const char*>(std::memchr(s, '\n', n));
    if (lf == nullptr) {
      raw(s, n);
      return;
    }
    const auto before = static_cast<std::size_t>(lf - s);
    raw(s, before);
    line_end();
    s += before + 1;
    n -= before + 1;
  }
}

void ReportText::text(const char* s) { text(s, std::strlen(s)); }

bool ReportText::finish() {
  spill();
  return !failed_ && !std::ferror(file_);
}
