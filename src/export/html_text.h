// Text pieces of the HTML page: escaping, and the way each kind of figure
// is written in tables, hover titles and axis labels.
#pragma once

#include <string>
#include <string_view>

namespace html {

enum class ValueKind {
  Count,     // calls, connections, transfers
  Bytes,
  Duration,  // seconds, written as hours:minutes:seconds
  Hours,     // seconds, written as hours: whole ones with thousands separators, one decimal under ten
  Percent,   // an efficiency
  Cps,       // characters per second
};

// Text or attribute value with & < > " ' replaced by character references.
std::string escape(std::string_view text);

// A figure as the reports write it: counts and bytes with thousands
// separators, a duration as H:MM:SS, an efficiency with one decimal.
std::string format_value(double value, ValueKind kind);
// The same with its unit, for hover titles ("1,234 bytes", "93.0 %", "85,689 h").
std::string format_with_unit(double value, ValueKind kind);
// A short axis label: 1500000 bytes is "1.5M", 7200 seconds "2h".
std::string axis_label(double value, ValueKind kind);

// A path as the path part of a URL: every byte but letters, digits and
// / . - _ ~ percent-encoded, so that a blank or a # in a folder name links right.
std::string url_path(std::string_view path);

// A coordinate for an SVG attribute: two decimals at most, never "-0".
std::string coord(double value);

}  // namespace html
