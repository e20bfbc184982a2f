/*
 * Out-of-line halves of the connect-time helpers: a prefix compare and a split by truncating
 * division.
 */
#include "stats/service_time.h"

#include <cstring>

bool is_time_service_compared(const char* name, std::size_t compared) {
  return std::strncmp(name, kTimeServiceName, compared) == 0;
}

Duration split_duration(std::int64_t total_seconds) {
  // |hours * 3600| never exceeds |total_seconds|, so nothing overflows.
  const std::int64_t hours = total_seconds / 3600;
  // 3725 leaves 125 here, giving 1, 2 and 5; -3725 gives -1, -2 and -5.
  const std::int64_t rest = total_seconds - hours * 3600;
  const std::int64_t minutes = rest / 60;
  return {static_cast<long long>(hours), static_cast<long long>(minutes),
          static_cast<long long>(rest - minutes * 60)};
}
