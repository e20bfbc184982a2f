// Connect time as the handlers count it and the report and the views show it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stats/log_line.h"

// The observatory's time service: its connections add no time to the
// service (its numbers still get it), and no time is shown for it.
inline constexpr char kTimeServiceName[] = "USNAVAL OBSERVATORY";
inline constexpr std::size_t kTimeServiceNameLength = sizeof kTimeServiceName - 1;

// Whether `name` begins with the time service's name, compared over its
// first `compared` characters only (a row that shows fewer keys on those).
// Inline: every disconnect asks, and most names differ at their first letter.
bool is_time_service_compared(const char* name, std::size_t compared);
inline bool is_time_service(const char* name, std::size_t compared = kTimeServiceNameLength) {
  if (compared == 0) return true;
  return name[0] == kTimeServiceName[0] && is_time_service_compared(name, compared);
}

// The seconds of an "hh:mm:ss" duration whose hours stand at `hours_col`
// (its colons blanked): each part read as "%ld" reads it.
inline std::int64_t read_duration(const LogLine& line, int hours_col) {
  return std::int64_t{read_number(line, hours_col)} * 3600 + std::int64_t{read_number(line, hours_col + 3)} * 60 +
         read_number(line, hours_col + 6);
}

// A duration in seconds as hours, minutes and seconds, truncated toward zero.
struct Duration {
  long long hours, minutes, seconds;
};
Duration split_duration(std::int64_t total_seconds);
