/*
 * Formats the number against the end of a scratch buffer, then copies it to the front of the
 * result.
 */
#include <cstring>

#include "stats/fast_format.h"
#include "stats/stats.h"

ThousandsText format_thousands(std::int64_t value) {
  ThousandsText out{};
  char digits[sizeof out.text];
  char* const end = digits + sizeof digits;
  const char* start = put_thousands_before(end, value);
  std::memcpy(out.text, start, static_cast<std::size_t>(end - start));  // the rest stays NUL
  return out;
}
