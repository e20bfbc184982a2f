// The tables and steps of the line classifier, for the driver and its tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stats/log_columns.h"
#include "stats/log_line.h"

inline constexpr int kMessageColumn = log_columns::kMessage;
inline constexpr int kServiceColumn = log_columns::kService;
inline constexpr int kAbortTagColumn = log_columns::kAbortTag;

// Modem connect-result texts by rate index (their rates: connect_rates);
// the empty row ends the table.
extern const char* const kConnectTexts[14];

// The connect-result row whose text begins the message (the longest such
// row), or -1. Of a LogLine, or of a line's text that reaches the message
// column and is followed by its line feed or a NUL within the 132 columns
// (so is the event kind below).
int connect_result_row(const LogLine& line);
int connect_result_row(const char* text);
// The first event keyword that begins the message; Other when none does.
EventKind event_kind_of(const LogLine& line);
EventKind event_kind_of(const char* text);
