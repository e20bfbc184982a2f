#include "timer/timing_line.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Columns at which TALLEX reads the transfer line.
constexpr std::size_t kSizeColumn = 34;
constexpr std::size_t kHoursColumn = 43;
constexpr std::size_t kMinutesColumn = 46;
constexpr std::size_t kProtocolColumn = 62;

// Where the plain layout puts the "(" and the last hour digit.
constexpr std::size_t kPlainParenColumn = 42;
constexpr std::size_t kPlainHoursEnd = 44;

constexpr std::string_view kLineEnd = "  \r\n";

__attribute__((format(printf, 2, 3))) void append_format(std::string& out, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n > 0) out.append(buffer, std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

struct Elapsed {
  long long hours;
  long long minutes;
  long long seconds;
};

Elapsed split_elapsed(std::int64_t elapsed) {
  const long long t = elapsed;
  const long long rest = t % 3600;
  return {t / 3600, rest / 60, rest % 60};
}

// Date, time, direction and file field: columns 0 to 33 when the file field
// has its 12 characters.
std::string envelope(const TimingFields& f) {
  std::string out;
  append_format(out, "%2d/%02d/%2d %02d:%02d:  %.*s %.*s ", f.month, f.day, f.year, f.hour, f.minute,
                static_cast<int>(f.direction.size()), f.direction.data(), static_cast<int>(f.file_field.size()),
                f.file_field.data());
  return out;
}

void append_protocol_and_end(std::string& out, std::string_view protocol) {
  out.append(protocol);
  out.append(kLineEnd);
}

}  // namespace

std::string file_field(std::string_view pathname) {
  std::string_view name = pathname;
  if (name.size() > kFileFieldWidth) {
    const std::size_t separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
    // TALLEX reads 13 columns from 21: a longer name would push every later field.
    name = name.substr(0, kFileFieldWidth);
  }
  std::string field(name);
  field.resize(kFileFieldWidth, ' ');
  return field;
}

float transfer_efficiency(std::int64_t bytes_per_second, std::int32_t modem_rate) {
  // Below 10 bits per second the rate has no whole characters per second to
  // divide by; TALLEX records 0.0 for such transfers as well.
  if (modem_rate < 10) return 0.0f;
  const std::int32_t chars_per_second = modem_rate / 10;
  return static_cast<float>(static_cast<double>(bytes_per_second) / chars_per_second * 100.0);
}

std::string format_plain_timing_line(const TimingFields& f) {
  const Elapsed e = split_elapsed(f.elapsed);
  std::string out = envelope(f);
  append_format(out, "%7lld (%2lld:%02lld:%02lld)   %5.1f%% ", static_cast<long long>(f.size), e.hours, e.minutes,
                e.seconds, static_cast<double>(f.efficiency));
  append_protocol_and_end(out, f.protocol);
  return out;
}

std::string format_timing_line(const TimingFields& f) {
  std::string out = envelope(f);
  if (out.size() != kSizeColumn) return format_plain_timing_line(f);

  const Elapsed e = split_elapsed(f.elapsed);
  std::string size_text;
  append_format(size_text, "%7lld", static_cast<long long>(f.size));
  std::string hours_text;
  append_format(hours_text, "%lld", e.hours);
  std::string efficiency_text;
  append_format(efficiency_text, "%5.1f", static_cast<double>(f.efficiency));

  // The size must end before column 43, where the hours are read from.
  const std::size_t size_end = kSizeColumn + size_text.size() - 1;
  if (size_end >= kHoursColumn) return format_plain_timing_line(f);
  const std::size_t paren = std::max(kPlainParenColumn, size_end + 1);

  // Hours right-aligned to column 44 where room allows; they may reach 45
  // (minutes are then read past the ":" at 46) but never 46.
  const std::size_t hours_start = std::max(paren + 1, kPlainHoursEnd + 1 - hours_text.size());
  const std::size_t hours_end = hours_start + hours_text.size() - 1;
  if (hours_end >= kMinutesColumn) return format_plain_timing_line(f);

  // ":" MM ":" SS ")" follow the hours; what is left up to column 61 holds
  // the blanks, the efficiency, "%" and the blank before the protocol. The
  // blanks before the efficiency go first, the one after "%" last. Only a
  // wider efficiency still pushes the protocol along; TALLEX does not read
  // the efficiency, and bytes and time stay readable.
  const std::size_t close_paren = hours_end + 7;
  const std::size_t room = kProtocolColumn - 1 - close_paren;
  const std::size_t needed = efficiency_text.size() + 1;
  const std::size_t spare = room > needed ? room - needed : 0;
  const std::size_t blank_after_percent = std::min<std::size_t>(spare, 1);
  const std::size_t blanks_before_efficiency = spare - blank_after_percent;

  out.append(size_text);
  out.append(paren - size_end - 1, ' ');
  out.push_back('(');
  out.append(hours_start - paren - 1, ' ');
  out.append(hours_text);
  append_format(out, ":%02lld:%02lld)", e.minutes, e.seconds);
  out.append(blanks_before_efficiency, ' ');
  out.append(efficiency_text);
  out.push_back('%');
  out.append(blank_after_percent, ' ');
  append_protocol_and_end(out, f.protocol);
  return out;
}
