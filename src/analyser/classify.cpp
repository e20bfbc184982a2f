#include "analyser/classify.h"

#include <cstring>
#include <string_view>

#include "analyser/line_text.h"
#include "analyser/month_range.h"
#include "analyser/tallex.h"
#include "stats/cells.h"

const char* const kConnectTexts[14] = {
    "UNKNOWN",       "CONNECT 300",   "CONNECT 1200",  "CONNECT 2400",   "CONNECT 4800",
    "CONNECT 7200",  "CONNECT 9600",  "CONNECT 12000", "CONNECT 14400",  "CONNECT 19200",
    "CONNECT 38400", "CONNECT 57600", "CONNECT 115200", "",
};

namespace {

constexpr std::size_t kConnectLength = 8;  // "CONNECT "

bool begins_with(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void on_transfer_line(Tallex& t, EventKind kind) {
  Stats& s = t.stats;
  ClassifierState& c = t.classifier;
  const RunOptions& opts = s.opts;
  const LogLine& line = c.line;
  if (!s.store.conn.connected) return;
  if (opts.service_filter[0] && !begins_with(s.store.conn.service_name, opts.service_filter)) return;
  Direction dir = kind == EventKind::Upload ? Direction::Upload : Direction::Download;
  if (c.script_swap) dir = dir == Direction::Upload ? Direction::Download : Direction::Upload;
  if (dir == Direction::Upload && opts.downloads_only) return;
  if (dir == Direction::Download && opts.uploads_only) return;
  const int slot = identify_protocol(s, line);
  if (opts.protocol_filter_set &&
      (slot < 0 || slot >= kProtocolSlots || !begins_with(s.protocols.names[slot], opts.protocol_filter)))
    return;
  const char* tag = line.text + kAbortTagColumn;
  if (begins_with(tag, "COM-AND error"))
    c.abort_tag_comand = true;
  else if (begins_with(tag, "DOS error"))
    c.abort_tag_dos = true;
  if (c.abort_tag_comand || c.abort_tag_dos) {
    if (on_abort(s, line, c.abort_tag_comand, c.abort_tag_dos, dir, slot) == Recorded::ListFull)
      show_list_full(s, FullList::Aborts);
    c.abort_tag_comand = c.abort_tag_dos = false;
    return;
  }
  if (on_transfer(s, line, slot, dir) == Recorded::ListFull) show_list_full(s, FullList::Transfers);
}

}  // namespace

int connect_result_row(const LogLine& line) { return connect_result_row(line.text); }

namespace {

// Whether the text begins at `at`; the length is known here, so the
// comparison is a few loads rather than a library call.
template <std::size_t N>
bool starts_with(const char* at, const char (&text)[N]) {
  return std::memcmp(at, text, N - 1) == 0;
}

// The keyword tests of every line, inline in classify_line (the exported
// functions below are the same tests, for the callers elsewhere).
[[gnu::always_inline]] inline int result_row_of(const char* text) {
  // The message has 115 columns after it, more than any text here.
  const char* message = text + kMessageColumn;
  if (message[0] == 'U') return starts_with(message, "UNKNOWN") ? 0 : -1;
  if (message[0] != 'C' || !starts_with(message, "CONNECT ")) return -1;
  // The longest of kConnectTexts that the rate begins with, found by its
  // first digit: only "1200" begins another text ("12000"), so that one is
  // tried first.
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

}  // namespace

int connect_result_row(const char* text) { return result_row_of(text); }

namespace {

// Kinds whose handlers read the line's text: the rest need no sanitising.
bool reads_text(EventKind kind) {
  return kind != EventKind::Other && kind != EventKind::Exited && kind != EventKind::ScriptLoaded;
}

}  // namespace

EventKind event_kind_of(const LogLine& line) { return event_kind_of(line.text); }

namespace {

[[gnu::always_inline]] inline EventKind kind_of(const char* text) {
  // The message has 115 columns after it, more than any keyword. Keywords
  // with the same first letter are tried in EventKind order.
  const char* message = text + kMessageColumn;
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

}  // namespace

EventKind event_kind_of(const char* text) { return kind_of(text); }

void classify_line(Tallex& t) {
  if (t.archive.range.limited() && passed_over_by_range(t)) return;  // most runs take every month
  DriverState& d = t.driver;
  ClassifierState& c = t.classifier;
  Stats& s = t.stats;
  // Without a tab the raw line already stands in its columns: it is
  // classified where the reader left it, and made a LogLine only for a kind
  // whose handler reads the text. A keyword or rate compared past the text
  // meets its line feed or the NUL after it, so what follows cannot match;
  // a text that ends before the message has none.
  const RawText raw{d.raw.length, d.raw.has_tab};
  int columns = raw.has_tab ? expand_line(d.raw.text, raw, c.line) : 0;
  const char* text = raw.has_tab ? c.line.text : d.raw.text;
  const bool has_message = raw.has_tab || raw.length > static_cast<std::size_t>(kMessageColumn);

  if (!kbd_key_waiting(t.win)) clock_tick(t.win);
  clear_status(s);

  const int row = has_message ? result_row_of(text) : -1;
  if (row >= 0) {
    d.log_lines_seen = true;
    on_connect_result(s, row);
  } else {
    const EventKind kind = has_message ? kind_of(text) : EventKind::Other;  // before sanitising
    if (kind != EventKind::Other) d.log_lines_seen = true;
    if (reads_text(kind)) {
      if (raw.has_tab)
        sanitise_line(c.line, columns);
      else
        columns = copy_sanitised(d.raw.text, raw.length, c.line);
    }
    switch (kind) {
      case EventKind::Loaded:
        d.exit_requested = month_rollover(t);
        if (d.exit_requested == MenuResult::Continue) show_status(s, "COM-AND loaded");
        break;
      case EventKind::Exited:
        show_status(s, "COM-AND exited");
        break;
      case EventKind::Connect:
        if (s.opts.service_filter[0] && !begins_with(c.line.text + kServiceColumn, s.opts.service_filter))
          break;  // another service: not even its month counts
        d.exit_requested = month_rollover(t);
        if (d.exit_requested == MenuResult::Continue) on_connect(s, c.line);
        break;
      case EventKind::Disconnect:
      case EventKind::CarrierDropped:
        if (s.store.conn.connected) on_disconnect(s, c.line, kind);
        s.store.conn.rate_counted = 0;
        break;
      case EventKind::Upload:
      case EventKind::Download:
        on_transfer_line(t, kind);
        break;
      case EventKind::Accessory:
        if (s.store.conn.connected && on_accessory(s, c.line) == Recorded::ListFull)
          show_list_full(s, FullList::Accessories);
        break;
      case EventKind::ScriptLoaded:
        c.script_swap = true;
        break;
      case EventKind::Other:
        break;
    }
  }

  // Only the part this line used holds anything (none when it was not
  // made); the rest is still zero. The whole line is cleared, a fixed size
  // the compiler writes in place.
  if (columns > 0) std::memset(c.line.text, 0, sizeof c.line.text);
}
