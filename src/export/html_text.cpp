#include "export/html_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "stats/service_time.h"
#include "stats/stats.h"

namespace html {

// Works in one pass over the input, so the & of a reference it has just written is not escaped
// again; text that is already escaped would be.
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// Whole figures arrive as doubles; they are exact far beyond any log's sums.
std::int64_t whole(double value) {
  if (!std::isfinite(value)) return 0;
  // The limits lie a little inside the 64-bit range (about 9.22e18), so llround never gets a value
  // it cannot represent.
  if (value >= 9.0e18) return INT64_MAX;
  if (value <= -9.0e18) return INT64_MIN;
  return static_cast<std::int64_t>(std::llround(value));
}

std::string duration_text(std::int64_t seconds) {
  // The parts of a negative duration are all negative: the sign goes in front.
  const Duration d = split_duration(seconds);
  char text[72];
  // The sign is taken from the total because the hours may be zero: -90 seconds gives "-0:01:30".
  std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", seconds < 0 ? "-" : "", std::llabs(d.hours),
                std::llabs(d.minutes), std::llabs(d.seconds));
  return text;
}

// "1.5" rather than "1.50" or "1.0": at most one decimal, none when whole.
std::string short_number(double value) {
  char text[40];
  // Rounded before the test for a whole number, so 1.96 becomes 2 and prints as "2", not "2.0".
  const double rounded = std::round(value * 10.0) / 10.0;
  if (rounded == std::round(rounded))
    std::snprintf(text, sizeof text, "%.0f", rounded);
  else
    std::snprintf(text, sizeof text, "%.1f", rounded);
  return text;
}

std::string hours_text(double seconds) {
  const double hours = std::isfinite(seconds) ? seconds / 3600.0 : 0.0;
  // The limit is 9.95 rather than 10 because one decimal would round such values up to "10.0";
  // 9.97 hours is written "10".
  if (std::fabs(hours) < 9.95) {
    char text[40];
    std::snprintf(text, sizeof text, "%.1f", hours);
    return text;
  }
  return format_thousands(whole(hours)).c_str();
}

}  // namespace

std::string format_value(double value, ValueKind kind) {
  switch (kind) {
    case ValueKind::Duration: return duration_text(whole(value));
    case ValueKind::Hours: return hours_text(value);
    case ValueKind::Percent: {
      char text[40];
      std::snprintf(text, sizeof text, "%.1f", std::isfinite(value) ? value : 0.0);
      return text;
    }
    case ValueKind::Count:
    case ValueKind::Bytes:
    case ValueKind::Cps: break;
  }
  return format_thousands(whole(value)).c_str();
}

std::string format_with_unit(double value, ValueKind kind) {
  std::string text = format_value(value, kind);
  switch (kind) {
    case ValueKind::Bytes: return text + " bytes";
    case ValueKind::Percent: return text + " %";
    case ValueKind::Cps: return text + " CPS";
    case ValueKind::Hours: return text + " h";
    case ValueKind::Count:
    case ValueKind::Duration: break;
  }
  return text;
}

std::string axis_label(double value, ValueKind kind) {
  if (kind == ValueKind::Duration || kind == ValueKind::Hours) return short_number(value / 3600.0) + "h";
  if (kind == ValueKind::Percent) return short_number(value);
  // The size alone picks the suffix, so -1500 becomes "-1.5k".
  const double size = std::fabs(value);
  if (size >= 1e12) return short_number(value / 1e12) + "T";
  if (size >= 1e9) return short_number(value / 1e9) + "G";
  if (size >= 1e6) return short_number(value / 1e6) + "M";
  if (size >= 1e3) return short_number(value / 1e3) + "k";
  return short_number(value);
}

std::string url_path(std::string_view path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    // Where char is signed, a byte above 127 would be negative and index outside the hex digits;
    // '#' is 0x23 and gives "%23".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        std::string_view("/.-_~").find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
  }
  return out;
}

std::string coord(double value) {
  if (!std::isfinite(value)) value = 0.0;
  char text[40];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string out = text;
  // Trailing zeros cost bytes on a page with thousands of rectangles.
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  // A tiny negative such as -0.001 prints as "-0.00" and arrives here as "-0".
  if (out == "-0") out = "0";
  return out;
}

}  // namespace html
