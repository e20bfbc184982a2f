#include "analyser/classify.h"

#include <cstring>

#include "analyser/tallex.h"

const ConnectString kConnectStrings[14] = {
    {"UNKNOWN", 0},          {"CONNECT 300", 300},     {"CONNECT 1200", 1200},   {"CONNECT 2400", 2400},
    {"CONNECT 4800", 4800},  {"CONNECT 7200", 7200},   {"CONNECT 9600", 9600},   {"CONNECT 12000", 12000},
    {"CONNECT 14400", 14400}, {"CONNECT 19200", 19200}, {"CONNECT 38400", 38400}, {"CONNECT 57600", 57600},
    {"CONNECT 115200", 115200}, {"", 0},
};

namespace {

struct Keyword {
  const char* text;
  std::size_t length;
};

// In EventKind order.
constexpr Keyword kKeywords[] = {
    {"COM-AND loaded", 14}, {"COM-AND exited", 14}, {"CONNECT: ", 9}, {"DISCONNECT", 10},
    {"CARRIER dropped", 15}, {"Upl ", 4},          {"Dnl ", 4},      {"ACCESSORY", 9},
    {"* BBS script loaded", 19},
};

constexpr std::size_t kConnectLength = 8;  // "CONNECT "

// What sanitising makes of each byte.
struct SanitiseTable {
  char to[256];
  constexpr SanitiseTable() : to() {
    for (int i = 0; i < 256; ++i) to[i] = static_cast<char>(i);
    for (unsigned char c : {'%', '(', ')', ',', '/', ':', ';'}) to[c] = ' ';
    to[static_cast<unsigned char>('\n')] = '\0';
    to[static_cast<unsigned char>('\r')] = '\0';
  }
};
constexpr SanitiseTable kSanitise;

// Tab stops by column / 8 + 1; a tab from column 128 on reaches no stop.
constexpr int kTabStops[18] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128, 0};

constexpr int kStatusRow = 1;
constexpr int kStatusColumn = 20;
constexpr const char* kStatusClear = "                                            ";  // 44 blanks

bool begins(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

void set_rate_entry(std::int32_t (&counts)[kRateSlots], std::int32_t from, int to) {
  if (from >= 0 && from < kRateSlots) counts[from] -= 1;
  counts[to] += 1;
}

// A connect-result line moves the open connection's counts to the new rate.
void on_connect_result(Stats& s, int row) {
  ConnectionState& conn = s.store.conn;
  RateCounters& rates = s.store.rates;
  const std::int32_t rate = kConnectStrings[row].rate;
  if (conn.rate_counted && rate == conn.current_rate) return;
  if (!conn.connected) {
    conn.current_rate_index = row;
    return;
  }
  conn.current_rate = rate;
  set_rate_entry(rates.conns_by_rate, conn.current_rate_index, row);
  if (conn.rate_counted)
    set_rate_entry(rates.calls_by_rate, conn.current_rate_index, row);
  else
    conn.rate_counted = 1;
  conn.current_rate_index = row;
}

bool begins_with_filter(const char* text, const char* filter) {
  return std::strncmp(text, filter, std::strlen(filter)) == 0;
}

void on_transfer_line(Tallex& t, EventKind kind) {
  Stats& s = t.stats;
  ClassifierState& c = t.classifier;
  const RunOptions& opts = s.opts;
  const LogLine& line = c.line;
  if (!s.store.conn.connected) return;
  if (opts.service_filter[0] && !begins_with_filter(s.store.conn.service_name, opts.service_filter)) return;
  Direction dir = kind == EventKind::Upload ? Direction::Upload : Direction::Download;
  if (c.script_swap) dir = dir == Direction::Upload ? Direction::Download : Direction::Upload;
  if (dir == Direction::Upload && opts.downloads_only) return;
  if (dir == Direction::Download && opts.uploads_only) return;
  const int slot = identify_protocol(s, line);
  if (opts.protocol_filter_set && (slot < 0 || slot >= kProtocolSlots ||
                                   !begins_with_filter(s.protocols.names[slot], opts.protocol_filter)))
    return;
  const char* tag = line.text + kAbortTagColumn;
  if (begins(tag, "COM-AND error"))
    c.abort_tag_comand = true;
  else if (begins(tag, "DOS error"))
    c.abort_tag_dos = true;
  if (c.abort_tag_comand || c.abort_tag_dos) {
    if (s.store.totals.abort_count < kMaxAborts)
      on_abort(s, line, c.abort_tag_comand, c.abort_tag_dos, dir, slot);
    else
      msg_box(t.win, " Too Many Aborts ");
    c.abort_tag_comand = c.abort_tag_dos = false;
    return;
  }
  if (s.store.totals.transfer_count >= kMaxTransfers) {
    // The month's list is full: this transfer is not recorded, reading goes on.
    if (!s.store.transfers_full_reported) {
      s.store.transfers_full_reported = true;
      msg_box(t.win, " Too Many Transfers ");
    }
    return;
  }
  on_transfer(s, line, slot, dir);
}

void show_status(Tallex& t, const char* text) {
  t.stats.show(text, t.stats.colours.processing, kStatusRow, kStatusColumn);
}

}  // namespace

int connect_result_row(const LogLine& line) {
  // The message has 115 columns after it, more than any text here.
  const char* message = line.text + kMessageColumn;
  if (message[0] == 'U') return std::memcmp(message, "UNKNOWN", 7) == 0 ? 0 : -1;
  if (message[0] != 'C' || std::memcmp(message, "CONNECT ", kConnectLength) != 0) return -1;
  int best = -1;
  std::size_t best_length = 0;
  for (int i = 1; i < 13; ++i) {
    // One walk along the rate digits: the text matches when its end is reached.
    const char* text = kConnectStrings[i].text + kConnectLength;
    const char* at = message + kConnectLength;
    while (*text != '\0' && *text == *at) ++text, ++at;
    const auto n = static_cast<std::size_t>(at - message);
    if (*text == '\0' && n > best_length) {
      best = i;
      best_length = n;
    }
  }
  return best;
}

EventKind event_kind_of(const LogLine& line) {
  const char* message = line.text + kMessageColumn;
  for (int i = 0; i < 9; ++i) {
    const Keyword& k = kKeywords[i];
    if (message[0] == k.text[0] && std::memcmp(message, k.text, k.length) == 0) return static_cast<EventKind>(i);
  }
  return EventKind::Other;
}

namespace {

// The text length of a raw line (at most 132 characters are taken).
std::size_t raw_text_length(const char* raw) {
  const auto* end = static_cast<const char*>(std::memchr(raw, '\0', kLineColumns));
  return end ? static_cast<std::size_t>(end - raw) : kLineColumns;
}

int expand_known_length(const char* raw, std::size_t length, LogLine& line) {
  // Most lines have no tab: copy them whole.
  if (!std::memchr(raw, '\t', length)) {
    std::memcpy(line.text, raw, length);
    line.text[length] = '\0';  // already zero in the driver's buffer; safe for any other
    line.text[kLineColumns] = '\0';
    return static_cast<int>(length);
  }
  int col = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (raw[i] == '\t') {
      if (col < 128) {
        const int stop = kTabStops[col / 8 + 1];
        while (col < stop) line.text[col++] = ' ';
      }
    } else if (col < kLineColumns) {
      line.text[col++] = raw[i];
    }
  }
  line.text[col] = '\0';
  line.text[kLineColumns] = '\0';
  return col;
}

}  // namespace

int expand_tabs_count(const char* raw, LogLine& line) { return expand_known_length(raw, raw_text_length(raw), line); }

void expand_tabs(const char* raw, LogLine& line) { expand_tabs_count(raw, line); }

void sanitise_line(LogLine& line, int columns) {
  for (int i = 0; i < columns; ++i) line.text[i] = kSanitise.to[static_cast<unsigned char>(line.text[i])];
}

void classify_line(Tallex& t) {
  DriverState& d = t.driver;
  ClassifierState& c = t.classifier;
  Stats& s = t.stats;
  const std::size_t raw_length = raw_text_length(d.raw);
  const int columns = expand_known_length(d.raw, raw_length, c.line);

  if (!kbd_key_waiting(t.win)) clock_tick(t.win);
  show_status(t, kStatusClear);

  const int row = connect_result_row(c.line);
  if (row >= 0) {
    on_connect_result(s, row);
  } else {
    const EventKind kind = event_kind_of(c.line);  // on the text before sanitising
    sanitise_line(c.line, columns);
    switch (kind) {
      case EventKind::Loaded:
        d.exit_requested = month_rollover(t);
        if (d.exit_requested == MenuResult::Continue) show_status(t, "COM-AND loaded");
        break;
      case EventKind::Exited:
        show_status(t, "COM-AND exited");
        break;
      case EventKind::Connect:
        if (s.opts.service_filter[0] &&
            !begins_with_filter(c.line.text + kServiceColumn, s.opts.service_filter))
          break;  // another service: not even its month counts
        d.exit_requested = month_rollover(t);
        if (d.exit_requested == MenuResult::Continue && s.store.totals.service_count < kMaxServices)
          on_connect(s, c.line);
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
        if (s.store.conn.connected) {
          if (s.store.totals.accessory_count < kMaxAccessories)
            on_accessory(s, c.line);
          else
            msg_box(t.win, " Too Many Accessories ");
        }
        break;
      case EventKind::ScriptLoaded:
        c.script_swap = 1;
        break;
      case EventKind::Other:
        break;
    }
  }

  // Only the part this line used holds anything; the rest is still zero.
  std::memset(d.raw, 0, raw_length);
  std::memset(c.line.text, 0, static_cast<std::size_t>(columns));
}
