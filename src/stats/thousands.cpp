#include "stats/fast_format.h"
#include "stats/stats.h"

#include <cstring>

ThousandsText format_thousands(std::int64_t value) {
  ThousandsText out{};
  char digits[24];
  char* const end = digits + sizeof digits;
  if (value < 1000) {
    // Plain decimal, every negative value included.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* start = put_digits_before(end, magnitude);
    if (value < 0) *--start = '-';
    std::memcpy(out.text, start, static_cast<std::size_t>(end - start));
    return out;
  }
  // value >= 1000 here, so there is no sign and at least two groups.
  const char* start = put_digits_before(end, static_cast<std::uint64_t>(value));
  const int n = static_cast<int>(end - start);
  int o = 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.text[o++] = ',';
    out.text[o++] = start[i];
  }
  return out;
}
