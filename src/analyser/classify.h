// The tables and steps of the line classifier, for the driver and its tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stats/log_line.h"

inline constexpr int kMessageColumn = 17;
inline constexpr int kServiceColumn = 26;
inline constexpr int kAbortTagColumn = 34;

struct ConnectString {
  const char* text;
  std::int32_t rate;
};

// Modem connect-result texts by rate index; the empty row ends the table.
extern const ConnectString kConnectStrings[14];

// The connect-result row whose text begins the message (the longest such
// row), or -1.
int connect_result_row(const LogLine& line);
// The first event keyword that begins the message; Other when none does.
EventKind event_kind_of(const LogLine& line);
// The text length of the driver's raw line (at most 132 characters are
// taken) and whether a tab stands before its end, found in one pass.
struct RawText {
  std::size_t length;
  bool has_tab;
};
RawText scan_raw(const char (&raw)[kLineColumns + 1]);
// expand_tabs that also tells how many columns it filled.
int expand_tabs_count(const char* raw, LogLine& line);
// Blanks the punctuation and ends the text at a line feed or carriage
// return, over the first `columns` columns (the rest is already zero).
void sanitise_line(LogLine& line, int columns);
