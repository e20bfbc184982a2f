#include <cstdint>
#include <limits>

#include "stats/stats.h"

float transfer_efficiency(std::int64_t cps, std::int64_t rate) {
  const std::int64_t chars_per_second = rate / 10;
  // Below 10 bit/s (rate 0 after an unreadable rate or "UNKNOWN") the
  // connection has no character rate to compare with: the transfer counts
  // as 0.0 percent, and that is what is summed and shown.
  if (chars_per_second == 0) return 0.0f;
  return static_cast<float>(static_cast<double>(cps) / static_cast<double>(chars_per_second) * 100.0);
}

float service_average(float eff_sum, std::int32_t n) {
  if (n > 0) return static_cast<float>(static_cast<double>(eff_sum) / n + 0.5);
  return eff_sum;
}

float protocol_average(float eff_sum, std::int32_t n) {
  if (n > 1) return static_cast<float>(static_cast<double>(eff_sum) / n + 0.5);
  return eff_sum;
}

double shown_average(float eff_sum, std::int32_t n) {
  if (n < 1) return static_cast<double>(eff_sum);
  return static_cast<double>(eff_sum) / n + 0.5;
}

float chart_average(float eff_sum, std::int32_t n) {
  if (n < 1) return eff_sum;
  // The mean is held as a float before the 0.5 is added, as the chart row does it.
  float a = static_cast<float>(static_cast<double>(eff_sum) / n);
  if (n > 1) a = static_cast<float>(static_cast<double>(a) + 0.5);
  return a;
}

float rate_percentage(std::int32_t count, std::int32_t call_count) {
  // A month without calls (the -E filter can empty one) shows 0.0.
  if (call_count == 0) return 0.0f;
  return static_cast<float>(static_cast<double>(count) / static_cast<double>(call_count) * 100.0);
}

float add_efficiency(float sum, float efficiency) {
  return static_cast<float>(static_cast<double>(sum) + static_cast<double>(efficiency));
}

std::int64_t add_sat(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) {
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return r;
}
