#include "timer/timing_line.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "timer/log_columns.h"

namespace {

namespace col = timer_columns;

// Where the plain layout puts the "(" and the last hour digit.
constexpr std::size_t kPlainParenColumn = 42;
constexpr std::size_t kPlainHoursEnd = 44;
constexpr std::size_t kBytesColumn = col::kBytes;
constexpr std::size_t kHoursColumn = col::kHours;
constexpr std::size_t kMinutesColumn = col::kMinutes;
constexpr std::size_t kProtocolColumn = col::kProtocol;
constexpr std::size_t kReasonColumn = col::kComandReason;
constexpr std::string_view kAbortTag = "COM-AND error";
// The most minutes a two-column minutes field holds.
constexpr long long kMostMinutes = 99;

constexpr std::string_view kLineEnd = "  \r\n";

void append_format(std::string& out, const char* format, ...) {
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

std::int64_t logged_seconds(std::int64_t ran_ns) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  if (ran_ns < kSecond) return 1;
  return ran_ns / kSecond + (ran_ns % kSecond >= kSecond / 2 ? 1 : 0);
}

namespace {

// The efficiency in at most `width` characters: "%5.1f" as the plain line
// has it, else without the decimal, else as mantissa and exponent ("7.8e6")
// with as many digits as fit; empty when not even one digit fits.
std::string efficiency_text(float efficiency, std::size_t width) {
  const double value = static_cast<double>(efficiency);
  std::string text;
  append_format(text, "%5.1f", value);
  if (text.size() <= width) return text;
  for (const char* format : {"%.1f", "%.0f"}) {
    text.clear();
    append_format(text, format, value);
    if (text.size() <= width) return text;
  }
  for (int digits = 6; digits >= 0; --digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits, value);
    std::string_view full(buffer);
    const std::size_t e = full.find('e');
    std::string compact(full.substr(0, e));
    compact += 'e';
    std::string_view exponent = full.substr(e + 1);
    if (!exponent.empty() && exponent[0] == '+') exponent.remove_prefix(1);
    if (!exponent.empty() && exponent[0] == '-') {
      compact += '-';
      exponent.remove_prefix(1);
    }
    while (exponent.size() > 1 && exponent[0] == '0') exponent.remove_prefix(1);
    compact += exponent;
    if (compact.size() <= width) return compact;
  }
  return {};
}

// The time from the "(" on, laid out after `head` (the envelope and the
// size) so that TALLEX reads it whole; false when it cannot be.
bool append_time(std::string& out, const TimingFields& f) {
  const Elapsed e = split_elapsed(f.elapsed);
  const std::size_t size_end = out.size() - 1;
  if (size_end == kHoursColumn) {
    // The size's last digit stands where the hours are read.
    const long long read_hours = out.back() - '0';
    const long long rest = static_cast<long long>(f.elapsed) - read_hours * 3600;
    const long long minutes = rest > 0 ? std::min(rest / 60, kMostMinutes) : 0;
    append_format(out, "(:%02lld:%02lld)", minutes, rest - minutes * 60);
    return out.size() <= kProtocolColumn;
  }
  if (size_end > kHoursColumn) return false;
  const std::size_t paren = std::max(kPlainParenColumn, size_end + 1);
  std::string hours_text;
  append_format(hours_text, "%lld", e.hours);
  // Hours right-aligned to column 44 where room allows; they may reach 45
  // (minutes are then read past the ":" at 46) but never 46.
  const std::size_t right_aligned = hours_text.size() <= kPlainHoursEnd ? kPlainHoursEnd + 1 - hours_text.size() : 0;
  std::size_t hours_start = std::max(paren + 1, right_aligned);
  std::string_view hours = hours_text;
  long long minutes = e.minutes;
  long long seconds = e.seconds;
  if (hours_start + hours.size() > kMinutesColumn) {
    hours = "0";
    hours_start = kPlainHoursEnd;
    minutes = std::min(static_cast<long long>(f.elapsed) / 60, kMostMinutes);
    seconds = static_cast<long long>(f.elapsed) - minutes * 60;
  }
  out.append(paren - size_end - 1, ' ');
  out.push_back('(');
  out.append(hours_start - paren - 1, ' ');
  out.append(hours);
  append_format(out, ":%02lld:%02lld)", minutes, seconds);
  return out.size() <= kProtocolColumn;
}

}  // namespace

std::string format_timing_line(const TimingFields& f) {
  std::string out = envelope(f);
  if (out.size() != kBytesColumn) return format_plain_timing_line(f);
  append_format(out, "%7lld", static_cast<long long>(f.size));
  if (!append_time(out, f)) return format_plain_timing_line(f);

  // What is left up to column 61 holds the blanks, the efficiency, "%" and
  // the blank before the protocol. The blanks before the efficiency go
  // first, the one after "%" last, then the efficiency's digits: TALLEX
  // does not read it, and the protocol stays at 62.
  const std::size_t room = kProtocolColumn - out.size();
  const std::string efficiency = room > 0 ? efficiency_text(f.efficiency, room - 1) : std::string();
  const std::size_t needed = efficiency.empty() ? 0 : efficiency.size() + 1;
  const std::size_t spare = room - needed;
  const std::size_t blank_after_percent = efficiency.empty() ? 0 : std::min<std::size_t>(spare, 1);
  out.append(spare - blank_after_percent, ' ');
  if (!efficiency.empty()) {
    out.append(efficiency);
    out.push_back('%');
  }
  out.append(blank_after_percent, ' ');
  append_protocol_and_end(out, f.protocol);
  return out;
}

std::string format_abort_line(const TimingFields& f, int reason) {
  std::string out = envelope(f);
  out.append(kAbortTag);
  if (out.size() < kReasonColumn) out.append(kReasonColumn - out.size(), ' ');
  append_format(out, "%2d", reason);
  if (out.size() < kProtocolColumn) out.append(kProtocolColumn - out.size(), ' ');
  append_protocol_and_end(out, f.protocol);
  return out;
}
