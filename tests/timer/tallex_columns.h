// Reads a TimingLine the way TALLEX reads a transfer line, at the columns of
// TALLEX's own table: punctuation blanked, the text ending at CR or LF,
// numbers read from fixed columns as atoi reads them (blanks, a sign, digits),
// names taken from fixed column ranges.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "stats/log_columns.h"

struct TallexTransfer {
  std::string date;      // columns 0-7, as sanitised
  std::string file;      // 13 columns, blanks kept
  std::int64_t bytes = 0;
  std::int64_t hours = 0, minutes = 0, seconds = 0;
  std::string protocol;  // 13 columns, trailing blanks removed
  std::string keyword;   // "Upl " or "Dnl "
  bool aborted = false;  // "COM-AND error" where the bytes stand
  std::int64_t reason = 0;

  std::int64_t total_seconds() const { return hours * 3600 + minutes * 60 + seconds; }
};

inline std::string tallex_sanitise(std::string_view line) {
  std::string out;
  for (char c : line) {
    if (c == '\r' || c == '\n') break;
    if (std::string_view("%(),/:;").find(c) != std::string_view::npos) c = ' ';
    out.push_back(c);
  }
  return out;
}

inline std::int64_t tallex_number_at(const std::string& line, std::size_t column) {
  std::size_t i = column;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  std::int64_t value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) value = value * 10 + (line[i] - '0');
  return negative ? -value : value;
}

inline std::string tallex_text_at(const std::string& line, std::size_t first, std::size_t count) {
  if (first >= line.size()) return {};
  return line.substr(first, count);
}

inline TallexTransfer tallex_read(std::string_view raw) {
  namespace col = log_columns;
  const std::string line = tallex_sanitise(raw);
  TallexTransfer t;
  t.date = tallex_text_at(line, col::kDate, col::kDateChars);
  t.keyword = tallex_text_at(line, col::kMessage, 4);
  t.file = tallex_text_at(line, col::kFile, col::kFileChars);
  t.aborted = tallex_text_at(line, col::kAbortTag, 13) == "COM-AND error";
  if (t.aborted) t.reason = tallex_number_at(line, col::kComandReason);
  else t.bytes = tallex_number_at(line, col::kBytes);
  t.hours = tallex_number_at(line, col::kHours);
  t.minutes = tallex_number_at(line, col::kMinutes);
  t.seconds = tallex_number_at(line, col::kSeconds);
  t.protocol = tallex_text_at(line, col::kProtocol, col::kProtocolChars);
  while (!t.protocol.empty() && t.protocol.back() == ' ') t.protocol.pop_back();
  return t;
}
