#include "analyser/classify.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analyser/tallex.h"

const ConnectString kConnectStrings[14] = {
    {"UNKNOWN", 0},          {"CONNECT 300", 300},     {"CONNECT 1200", 1200},   {"CONNECT 2400", 2400},
    {"CONNECT 4800", 4800},  {"CONNECT 7200", 7200},   {"CONNECT 9600", 9600},   {"CONNECT 12000", 12000},
    {"CONNECT 14400", 14400}, {"CONNECT 19200", 19200}, {"CONNECT 38400", 38400}, {"CONNECT 57600", 57600},
    {"CONNECT 115200", 115200}, {"", 0},
};

namespace {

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
constexpr std::string_view kStatusClear = "                                            ";  // 44 blanks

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

void show_status(Tallex& t, std::string_view text) {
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

namespace {

// Whether the keyword begins the message; the length is known here, so the
// comparison is a few loads rather than a library call.
template <std::size_t N>
bool starts_with(const char* message, const char (&keyword)[N]) {
  return std::memcmp(message, keyword, N - 1) == 0;
}

}  // namespace

EventKind event_kind_of(const LogLine& line) {
  // The message has 115 columns after it, more than any keyword. Keywords
  // with the same first letter are tried in EventKind order.
  const char* message = line.text + kMessageColumn;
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

namespace {

// The text length of a raw line (at most 132 characters are taken).
std::size_t raw_text_length(const char* raw) {
  const auto* end = static_cast<const char*>(std::memchr(raw, '\0', kLineColumns));
  return end ? static_cast<std::size_t>(end - raw) : kLineColumns;
}

// The columns of a line without tabs: copied whole.
int copy_plain(const char* raw, std::size_t length, LogLine& line) {
  std::memcpy(line.text, raw, length);
  line.text[length] = '\0';  // already zero in the driver's buffer; safe for any other
  line.text[kLineColumns] = '\0';
  return static_cast<int>(length);
}

int expand_with_tabs(const char* raw, std::size_t length, LogLine& line) {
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

int expand_known_length(const char* raw, std::size_t length, LogLine& line) {
  // Most lines have no tab.
  if (!std::memchr(raw, '\t', length)) return copy_plain(raw, length, line);
  return expand_with_tabs(raw, length, line);
}

}  // namespace

RawText scan_raw(const char (&raw)[kLineColumns + 1]) {
#if defined(__SSE2__)
  const __m128i nul = _mm_setzero_si128();
  const __m128i tab = _mm_set1_epi8('\t');
  unsigned tabs = 0;
  // Eight groups reach column 127; the four columns after them one by one.
  for (std::size_t i = 0; i + 16 <= 128; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i));
    const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul)));
    const auto here = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)));
    if (ends != 0) {
      const auto at = static_cast<unsigned>(__builtin_ctz(ends));
      return {i + at, (tabs | (here & ((1u << at) - 1))) != 0};
    }
    tabs |= here;
  }
  bool has_tab = tabs != 0;
  std::size_t length = 128;
  for (; length < kLineColumns && raw[length] != '\0'; ++length)
    if (raw[length] == '\t') has_tab = true;
  return {length, has_tab};
#else
  const std::size_t length = raw_text_length(raw);
  return {length, std::memchr(raw, '\t', length) != nullptr};
#endif
}

namespace {

}  // namespace

int expand_tabs_count(const char* raw, LogLine& line) { return expand_known_length(raw, raw_text_length(raw), line); }

void expand_tabs(const char* raw, LogLine& line) { expand_tabs_count(raw, line); }

namespace {

#if defined(__SSE2__)
// Sixteen columns at once: punctuation to blanks, line breaks to NUL.
struct Sanitiser {
  const __m128i percent = _mm_set1_epi8('%'), open = _mm_set1_epi8('('), close = _mm_set1_epi8(')');
  const __m128i comma = _mm_set1_epi8(','), slash = _mm_set1_epi8('/'), colon = _mm_set1_epi8(':');
  const __m128i semicolon = _mm_set1_epi8(';'), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  const __m128i blanks = _mm_set1_epi8(' ');

  void sixteen(char* text) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i blank =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, percent), _mm_cmpeq_epi8(v, open)),
                                  _mm_or_si128(_mm_cmpeq_epi8(v, close), _mm_cmpeq_epi8(v, comma))),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, slash), _mm_cmpeq_epi8(v, colon)),
                                  _mm_cmpeq_epi8(v, semicolon)));
    const __m128i gone = _mm_or_si128(blank, _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    const __m128i out = _mm_or_si128(_mm_andnot_si128(gone, v), _mm_and_si128(blank, blanks));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text), out);
  }
};
#endif

}  // namespace

void sanitise_line(LogLine& line, int columns) {
  columns = std::min(columns, static_cast<int>(sizeof line.text));
#if defined(__SSE2__)
  if (columns >= 16) {
    const Sanitiser sanitiser;
    const auto n = static_cast<std::size_t>(columns);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) sanitiser.sixteen(line.text + i);
    // Sanitising a column twice changes nothing, so the last group may
    // overlap the one before and still stop at the last column.
    if (i < n) sanitiser.sixteen(line.text + n - 16);
    return;
  }
#endif
  for (int i = 0; i < columns; ++i) line.text[i] = kSanitise.to[static_cast<unsigned char>(line.text[i])];
}

namespace {

// Kinds whose handlers read the line's text: the rest need no sanitising.
bool reads_text(EventKind kind) {
  return kind != EventKind::Other && kind != EventKind::Exited && kind != EventKind::ScriptLoaded;
}

}  // namespace

void classify_line(Tallex& t) {
  DriverState& d = t.driver;
  ClassifierState& c = t.classifier;
  Stats& s = t.stats;
  const RawText raw = scan_raw(d.raw);
  const std::size_t raw_length = raw.length;
  const int columns =
      raw.has_tab ? expand_with_tabs(d.raw, raw_length, c.line) : copy_plain(d.raw, raw_length, c.line);

  if (!kbd_key_waiting(t.win)) clock_tick(t.win);
  show_status(t, kStatusClear);

  const int row = connect_result_row(c.line);
  if (row >= 0) {
    on_connect_result(s, row);
  } else {
    const EventKind kind = event_kind_of(c.line);  // on the text before sanitising
    if (reads_text(kind)) sanitise_line(c.line, columns);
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
