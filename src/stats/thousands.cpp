#include <cinttypes>
#include <cstdio>

#include "stats/stats.h"

ThousandsText format_thousands(std::int64_t value) {
  ThousandsText out{};
  if (value < 1000) {
    std::snprintf(out.text, sizeof out.text, "%" PRId64, value);
    return out;
  }
  // value >= 1000 here, so there is no sign and at least two groups.
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%" PRId64, value);
  int o = 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.text[o++] = ',';
    out.text[o++] = digits[i];
  }
  out.text[o] = '\0';
  return out;
}
