/*
 * Makes SQL text from comma-separated column lists; the column count sizes an insert's parameter
 * list, so the two agree.
 */
#include "export/archive_tables.h"

#include <string_view>

std::string prefixed_columns(const char* columns, const char* prefix) {
  std::string out;
  std::string_view rest(columns);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // With no comma left, npos makes this the whole rest.
    std::string_view name = rest.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (!out.empty()) out += ", ";
    out += prefix;
    out += name;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return out;
}

std::string parameter_list(int first, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? ", ?" : "?") + std::to_string(first + i);
  return out;
}

int column_count(const char* columns) {
  // One more than the commas, so even an empty list counts 1.
  int count = 1;
  for (const char* c = columns; *c; ++c) count += *c == ',';
  return count;
}
