// The keyword tests that tell a line's kind from its text, inline for the
// classifier (every line) and for the reader ahead, which makes a sanitised
// copy of the lines whose kind reads the text. The texts are a LogLine's or
// a raw line's that reaches the message column and is followed by its line
// feed or a NUL within the 132 columns: the message has 115 columns after
// it, more than any keyword or rate.
#pragma once

#include <cstddef>
#include <cstring>

#include "stats/log_columns.h"
#include "stats/log_line.h"

namespace line_kind {

inline constexpr std::size_t kConnectLength = 8;  // "CONNECT "

// Whether the text begins at `at`; the length is known here, so the
// comparison is a few loads rather than a library call.
template <std::size_t N>
[[gnu::always_inline]] inline bool starts_with(const char* at, const char (&text)[N]) {
  return std::memcmp(at, text, N - 1) == 0;
}

// The connect-result row (kConnectTexts) whose text begins the message, or -1.
[[gnu::always_inline]] inline int result_row_of(const char* text) {
  const char* message = text + log_columns::kMessage;
  if (message[0] == 'U') return starts_with(message, "UNKNOWN") ? 0 : -1;
  if (message[0] != 'C' || !starts_with(message, "CONNECT ")) return -1;
  // The longest of the texts that the rate begins with, found by its first
  // digit: only "1200" begins another text ("12000"), so that one is tried
  // first.
  const char* rate = message + kConnectLength;
  switch (rate[0]) {
    case '1':
      if (starts_with(rate, "12000")) return 7;
      if (starts_with(rate, "1200")) return 2;
      if (starts_with(rate, "14400")) return 8;
      if (starts_with(rate, "19200")) return 9;
      if (starts_with(rate, "115200")) return 12;
      return -1;
    case '2': return starts_with(rate, "2400") ? 3 : -1;
    case '3':
      if (starts_with(rate, "300")) return 1;
      return starts_with(rate, "38400") ? 10 : -1;
    case '4': return starts_with(rate, "4800") ? 4 : -1;
    case '5': return starts_with(rate, "57600") ? 11 : -1;
    case '7': return starts_with(rate, "7200") ? 5 : -1;
    case '9': return starts_with(rate, "9600") ? 6 : -1;
    default: return -1;
  }
}

// The first event keyword that begins the message; Other when none does.
// Keywords with the same first letter are tried in EventKind order.
[[gnu::always_inline]] inline EventKind kind_of(const char* text) {
  const char* message = text + log_columns::kMessage;
  switch (message[0]) {
    case 'C':
      if (starts_with(message, "COM-AND loaded")) return EventKind::Loaded;
      if (starts_with(message, "COM-AND exited")) return EventKind::Exited;
      if (starts_with(message, "CONNECT: ")) return EventKind::Connect;
      if (starts_with(message, "CARRIER dropped")) return EventKind::CarrierDropped;
      break;
    case 'D':
      if (starts_with(message, "DISCONNECT")) return EventKind::Disconnect;
      if (starts_with(message, "Dnl ")) return EventKind::Download;
      break;
    case 'U':
      if (starts_with(message, "Upl ")) return EventKind::Upload;
      break;
    case 'A':
      if (starts_with(message, "ACCESSORY")) return EventKind::Accessory;
      break;
    case '*':
      if (starts_with(message, "* BBS script loaded")) return EventKind::ScriptLoaded;
      break;
    default:
      break;
  }
  return EventKind::Other;
}

// Kinds whose handlers read the line's text: the rest need no sanitising.
[[gnu::always_inline]] inline bool reads_text(EventKind kind) {
  return kind != EventKind::Other && kind != EventKind::Exited && kind != EventKind::ScriptLoaded;
}

// Whether the classifier sanitises a raw text without tabs of `length`
// characters: it has a message, no connect result, a kind that reads the text.
inline bool sanitises(const char* text, std::size_t length) {
  return length > static_cast<std::size_t>(log_columns::kMessage) && result_row_of(text) < 0 &&
         reads_text(kind_of(text));
}

}  // namespace line_kind
