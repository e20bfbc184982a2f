// Reads a TimingLine the way TALLEX reads a transfer line: punctuation
// blanked, the text ending at CR or LF, numbers read from fixed columns with
// leading blanks skipped, names taken from fixed column ranges.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TallexTransfer {
  std::string date;      // columns 0-7, as sanitised
  std::string file;      // columns 21-33, blanks kept
  std::int64_t bytes = 0;
  std::int64_t hours = 0, minutes = 0, seconds = 0;
  std::string protocol;  // columns 62-74, trailing blanks removed
  std::string keyword;   // columns 17-20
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
  std::int64_t value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) value = value * 10 + (line[i] - '0');
  return value;
}

inline std::string tallex_text_at(const std::string& line, std::size_t first, std::size_t count) {
  if (first >= line.size()) return {};
  return line.substr(first, count);
}

inline TallexTransfer tallex_read(std::string_view raw) {
  const std::string line = tallex_sanitise(raw);
  TallexTransfer t;
  t.date = tallex_text_at(line, 0, 8);
  t.keyword = tallex_text_at(line, 17, 4);
  t.file = tallex_text_at(line, 21, 13);
  t.bytes = tallex_number_at(line, 34);
  t.hours = tallex_number_at(line, 43);
  t.minutes = tallex_number_at(line, 46);
  t.seconds = tallex_number_at(line, 49);
  t.protocol = tallex_text_at(line, 62, 13);
  while (!t.protocol.empty() && t.protocol.back() == ' ') t.protocol.pop_back();
  return t;
}
