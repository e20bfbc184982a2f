#include "analyser/classify.h"

#include <cstring>
#include <string_view>

#include "analyser/line_kind.h"
#include "analyser/line_text.h"
#include "analyser/month_range.h"
#include "analyser/tallex.h"
#include "stats/cells.h"

using line_kind::kind_of;
using line_kind::reads_text;
using line_kind::result_row_of;

const char* const kConnectTexts[14] = {
    "UNKNOWN",       "CONNECT 300",   "CONNECT 1200",  "CONNECT 2400",   "CONNECT 4800",
    "CONNECT 7200",  "CONNECT 9600",  "CONNECT 12000", "CONNECT 14400",  "CONNECT 19200",
    "CONNECT 38400", "CONNECT 57600", "CONNECT 115200", "",
};

namespace {

bool begins_with(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void on_transfer_line(Tallex& t, EventKind kind, const LogLine& line) {
  Stats& s = t.stats;
  ClassifierState& c = t.classifier;
  const RunOptions& opts = s.opts;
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

int connect_result_row(const char* text) { return result_row_of(text); }

EventKind event_kind_of(const LogLine& line) { return event_kind_of(line.text); }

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
    // The handlers read `line`: the classifier's own, or the one made
    // ahead of the analysis from the same text.
    const LogLine* made = raw.has_tab ? nullptr : d.raw.sanitised;
    const LogLine* in_hand = &c.line;
    if (reads_text(kind)) {
      if (raw.has_tab) {
        sanitise_line(c.line, columns);
      } else if (made) {
        in_hand = made;
      } else {
        columns = copy_sanitised(d.raw.text, raw.length, c.line);
      }
    }
    const LogLine& line = *in_hand;
    switch (kind) {
      case EventKind::Loaded:
        d.exit_requested = month_rollover(t, line);
        if (d.exit_requested == MenuResult::Continue) show_status(s, "COM-AND loaded");
        break;
      case EventKind::Exited:
        show_status(s, "COM-AND exited");
        break;
      case EventKind::Connect:
        if (s.opts.service_filter[0] && !begins_with(line.text + kServiceColumn, s.opts.service_filter))
          break;  // another service: not even its month counts
        d.exit_requested = month_rollover(t, line);
        if (d.exit_requested == MenuResult::Continue) on_connect(s, line);
        break;
      case EventKind::Disconnect:
      case EventKind::CarrierDropped:
        if (s.store.conn.connected) on_disconnect(s, line, kind);
        s.store.conn.rate_counted = 0;
        break;
      case EventKind::Upload:
      case EventKind::Download:
        on_transfer_line(t, kind, line);
        break;
      case EventKind::Accessory:
        if (s.store.conn.connected && on_accessory(s, line) == Recorded::ListFull)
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
