// loggen: writes a seeded, deterministic COM-AND.LOG to standard output.
//
//   loggen --seed N --lines N --start-year YYYY --years N --transfer-share F [--sample]
//          [--profile normal|heavy]
//
// The log runs in time order from January of the start year over the given
// years; every line ends in CR LF. The same arguments always give the same
// bytes: the generator has its own PRNG (splitmix64) and uses only integer
// and plain floating-point arithmetic, never library distributions.
//
// Every field stands at the column where TALLEX reads it. In the normal profile
// each month stays below the analyser's list limits (700 transfers, 500 aborts, accessories,
// services and numbers), so that a whole log is always read to its end.
// "--sample" makes the bundled demo log: four months across a year end with
// every kind of line at least once.
// "--profile heavy" is a busy file area's log instead: three months in four
// go past the abort and accessory lists (up to 900 aborts, 650 accessories),
// and every fifth month dials more numbers than the number list holds, so
// the analyser shows its "Too Many" boxes tens of thousands of times.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../src/stats/log_columns.h"

namespace {

// ---------------------------------------------------------------- random

struct Rng {
  std::uint64_t state;

  std::uint64_t next() {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n); n > 0.
  std::uint32_t below(std::uint32_t n) {
    return static_cast<std::uint32_t>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
  }
  // Uniform in [lo, hi].
  int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint32_t>(hi - lo + 1))); }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  bool chance(double p) { return unit() < p; }
};

// Index into `weights` chosen in proportion to the weights.
int pick_weighted(Rng& rng, const int* weights, int count) {
  int total = 0;
  for (int i = 0; i < count; ++i) total += weights[i];
  int r = static_cast<int>(rng.below(static_cast<std::uint32_t>(total)));
  for (int i = 0; i < count; ++i) {
    if (r < weights[i]) return i;
    r -= weights[i];
  }
  return count - 1;
}

// ---------------------------------------------------------------- tables

struct Service {
  const char* name;    // at most 20 characters
  const char* number;  // the dial number written after "COMn "
  int port;            // 1 or 2
  int weight;
  long max_rate;  // 0: no limit of its own
  bool takes_files;
};

// Fictional numbers; two names are special to TALLEX (report copies of
// carrier drops, no connect time).
constexpr Service kServices[] = {
    {"CompuServe", "9,1-800-555-0142", 1, 30, 0, true},
    {"GEnie", "1-800-555-0171", 1, 12, 9600, true},
    {"UNISON IBMSIG", "1-513-555-0147", 1, 10, 14400, true},
    {"EXEC-PC BBS", "1-414-555-0172", 2, 14, 0, true},
    {"Channel 1", "1-617-555-0118", 2, 10, 0, true},
    {"BIX", "1-617-555-0123", 1, 6, 2400, true},
    {"Software Creations", "1-508-555-0190", 2, 8, 0, true},
    {"Local Board", "555-0101", 1, 8, 0, true},
    {"USNAVAL OBSERVATORY", "1-202-555-0139", 1, 4, 2400, false},
};
constexpr int kServiceCount = static_cast<int>(sizeof kServices / sizeof kServices[0]);

// A second node for two of the services, so numbers outnumber services.
constexpr const char* kAlternateNumbers[kServiceCount] = {
    "9,1-800-555-0143", nullptr, nullptr, "1-414-555-0173", nullptr, nullptr, nullptr, nullptr, nullptr};

struct Protocol {
  const char* name;  // as COM-AND writes it, at most 13 characters
  int weight;
};

// The built-in names first, then names TALLEX learns from the log.
constexpr Protocol kProtocols[] = {
    {"ZMODEM", 30},      {"YMODEM  crc", 8}, {"XMODEM  crc", 10}, {"XMODEM  chk", 3},  {"WXMODEM", 3},
    {"CISB", 6},         {"QuickB", 4},      {"KERMIT", 3},       {"Super KERMIT", 2}, {"Batch YMODEM", 5},
    {"Batch YMO-G", 3},  {"JMODEM", 3},      {"HS/Link", 3},      {"BiModem", 2},      {"SEAlink", 1},
    {"Lynx", 1},
};
constexpr int kProtocolCount = static_cast<int>(sizeof kProtocols / sizeof kProtocols[0]);

// External protocols run through XFERCLOK (their lines name them in capitals).
constexpr const char* kExternalProtocols[] = {"JMODEM", "HSLINK", "PUMA", "BIMODEM"};
constexpr int kExternalCount = 4;

constexpr const char* kFileStems[] = {
    "PKZ110",   "QMODEM45", "TELIX318", "LIST77",  "ARCE41",  "4DOS40",  "DSZ0920", "TDRAW",   "SHEZ72",
    "NEWUSER",  "FILES",    "BULLETIN", "GAMES2",  "CHESS",   "EMPIRE",  "TETRIS",  "PCMAG91", "SCAN86",
    "VIRSCAN",  "DOOM1",    "WOLF3D",   "BASICLIB", "TURBOC",  "MSKERMIT", "FRACTINT", "POVRAY",  "NEWS",
    "MAIL",     "REPLY",    "QWKPKT",   "NODELIST", "CATALOG", "README",  "SETUP",   "FONTS",   "SOUNDS"};
constexpr int kFileStemCount = static_cast<int>(sizeof kFileStems / sizeof kFileStems[0]);
constexpr const char* kFileExts[] = {".ZIP", ".ARC", ".LZH", ".EXE", ".TXT", ".GIF", ".ZOO", ".QWK", ".REP", ".DOC"};
constexpr int kFileExtCount = static_cast<int>(sizeof kFileExts / sizeof kFileExts[0]);

constexpr const char* kAccessories[] = {"Editor", "DOS Shell", "File Viewer", "GIF Viewer", "Script Compiler",
                                        "ARC Extract", "Phone Directory", "Macro Editor"};
constexpr int kAccessoryCount = static_cast<int>(sizeof kAccessories / sizeof kAccessories[0]);

// Lines TALLEX reads as "Other": none begins with an event keyword or a
// connect-result text.
constexpr const char* kOtherLines[] = {
    "NO CARRIER",       "BUSY",           "RING",
    "Script LOGON.CMD started", "Script LOGON.CMD ended", "Capture file CAPTURE.TXT opened",
    "Capture file closed", "Redial attempt 2", "Host mode started",
    "Screen saved to SCREEN.SAV", "Chat mode", "Keyboard macro file MACROS.KEY loaded",
    "NO DIALTONE",      "Terminal emulation VT102", "Translate table loaded"};
constexpr int kOtherCount = static_cast<int>(sizeof kOtherLines / sizeof kOtherLines[0]);

// Reason codes as COM-AND and MS-DOS give them, with how often they happen.
constexpr int kComandReasons[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 16, 22, 23, 26, 27, 28, 30, 31, 0};
constexpr int kComandReasonWeights[] = {14, 6, 2, 3, 5, 2, 6, 3, 12, 10, 4, 1, 2, 1, 2, 8, 1, 2, 1, 1};
constexpr int kComandReasonCount = static_cast<int>(sizeof kComandReasons / sizeof kComandReasons[0]);
constexpr int kDosReasons[] = {2, 3, 4, 5, 8, 15, 18, 0};
constexpr int kDosReasonWeights[] = {6, 4, 2, 6, 2, 2, 1, 1};
constexpr int kDosReasonCount = static_cast<int>(sizeof kDosReasons / sizeof kDosReasons[0]);

// Monthly ceilings, below TALLEX's list limits.
constexpr int kMaxTransfersPerMonth = 690;
constexpr int kMaxAbortsPerMonth = 480;
constexpr int kMaxAccessoriesPerMonth = 480;
// What a heavy month may reach instead: well past the lists' 500 entries.
constexpr int kHeavyAbortsPerMonth = 900;
constexpr int kHeavyAccessoriesPerMonth = 650;
constexpr int kGeneratedNumbers = 5000;  // numbers a many-numbers month draws from

// ---------------------------------------------------------------- options

struct Options {
  std::uint64_t seed = 1;
  long lines = 10000;
  int start_year = 1990;
  int start_month = 1;
  int months = 12;
  double transfer_share = 0.2;
  bool sample = false;
  bool heavy = false;
};

// ---------------------------------------------------------------- calendar

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// ---------------------------------------------------------------- lines

// One planned log line: when it happens (seconds from its session's start)
// and how it is written.
enum class LineKind {
  Loaded,
  Exited,
  Other,
  Dialing,
  ConnectResult,
  Connect,
  Disconnect,
  CarrierDropped,
  Transfer,
  XferclokTransfer,
  Abort,
  Accessory,
  ScriptLoaded,
};

struct PlannedLine {
  LineKind kind;
  std::int64_t at;  // seconds from the session's start
  // Fields; which are used depends on the kind.
  int service = 0;
  bool alternate_number = false;
  bool no_number = false;
  int generated_number = -1;  // >= 0: a dial number of its own, not the service's
  long rate = 0;
  bool rate_as_text = false;
  int result_suffix = 0;  // 0 none, 1 "/ARQ", 2 "/REL"
  bool upload = false;
  int stem = 0, ext = 0;
  long bytes = 0;
  long seconds = 0;
  int protocol = 0;
  int errors = 0;
  bool dos_error = false;
  int reason = 0;
  int accessory = 0;
  int other = 0;
  std::int64_t duration = 0;  // of the connection, for the closing lines
};

struct Session {
  std::vector<PlannedLine> lines;
  std::int64_t length = 0;  // natural length in seconds
};

// A fixed-column line: fields are put at the columns TALLEX reads.
struct LineBuilder {
  char text[160];
  int length = 0;

  LineBuilder() { std::memset(text, ' ', sizeof text); }
  void put(int col, const char* s) {
    for (int i = 0; s[i] != '\0' && col + i < static_cast<int>(sizeof text); ++i) text[col + i] = s[i];
    int end = col + static_cast<int>(std::strlen(s));
    if (end > static_cast<int>(sizeof text)) end = static_cast<int>(sizeof text);
    if (end > length) length = end;
  }
  void putf(int col, const char* format, long value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    put(col, buf);
  }
};

// Replaces the blank runs that end a tab stop (in the message part) by tabs,
// as an editor would; tab expansion gives back exactly the same columns.
std::string with_tabs(const char* text, int length) {
  std::string out;
  int col = 0;
  for (int block = 0; block * 8 < length; ++block) {
    int start = block * 8;
    int end = start + 8;
    if (block < 2 || end > length) {  // never the envelope or a partial block
      out.append(text + col, static_cast<std::size_t>(length < end ? length - col : end - col));
      col = length < end ? length : end;
      continue;
    }
    int run = end;
    while (run > start && text[run - 1] == ' ') --run;
    if (end - run >= 2 && run >= 17) {
      out.append(text + col, static_cast<std::size_t>(run - col));
      out.push_back('\t');
    } else {
      out.append(text + col, static_cast<std::size_t>(end - col));
    }
    col = end;
  }
  return out;
}

struct Writer {
  std::FILE* out;
  long written = 0;
  long limit = 0;
  Rng* rng;
  double tab_share = 0.03;
  double blank_month_share = 0.02;

  void emit(const LineBuilder& b, bool allow_tabs) {
    if (written >= limit) return;
    if (allow_tabs && rng->chance(tab_share)) {
      std::string t = with_tabs(b.text, b.length);
      std::fwrite(t.data(), 1, t.size(), out);
    } else {
      std::fwrite(b.text, 1, static_cast<std::size_t>(b.length), out);
    }
    std::fwrite("\r\n", 1, 2, out);
    ++written;
  }
};

struct Stamp {
  int year, month, day, hour, minute, second;
};

Stamp stamp_at(int year, int month, std::int64_t offset_in_month) {
  Stamp s{};
  s.year = year;
  s.month = month;
  s.day = static_cast<int>(offset_in_month / 86400) + 1;
  int of_day = static_cast<int>(offset_in_month % 86400);
  s.hour = of_day / 3600;
  s.minute = of_day / 60 % 60;
  s.second = of_day % 60;
  return s;
}

void put_envelope(LineBuilder& b, const Stamp& s, bool blank_month) {
  char buf[32];
  std::snprintf(buf, sizeof buf, blank_month ? "%2d/%02d/%02d" : "%02d/%02d/%02d", s.month, s.day, s.year % 100);
  b.put(log_columns::kDate, buf);
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s.hour, s.minute, s.second);
  b.put(log_columns::kTime, buf);
}

std::string file_name(const PlannedLine& p) { return std::string(kFileStems[p.stem]) + kFileExts[p.ext]; }

void put_duration(LineBuilder& b, int col, std::int64_t seconds) {
  char buf[32];
  long h = static_cast<long>(seconds / 3600), m = static_cast<long>(seconds / 60 % 60), s = static_cast<long>(seconds % 60);
  std::snprintf(buf, sizeof buf, "(%02ld:%02ld:%02ld)", h, m, s);
  b.put(col, buf);
}

const char* rate_text(long rate) {
  switch (rate) {
    case 14400: return "14.4";
    case 19200: return "19.2";
    case 38400: return "38.4";
    case 57600: return "57.6";
    case 115200: return "115K";
    default: return nullptr;
  }
}

// The line as XFERCLOK appends it: its own envelope (month blank-padded,
// "HH:MM:" and two blanks) and its efficiency figure.
void write_xferclok(Writer& w, const PlannedLine& p, const Stamp& s) {
  std::string file = file_name(p);
  char field[16];
  std::snprintf(field, sizeof field, "%-12s", file.c_str());
  long rate = p.rate;
  long throughput = p.seconds > 0 ? p.bytes / p.seconds : 0;
  long per_second = rate / 10;
  float efficiency = per_second > 0 ? static_cast<float>(static_cast<double>(throughput) / per_second * 100.0) : 0.0f;
  char line[200];
  int n = std::snprintf(line, sizeof line, "%2d/%02d/%2d %02d:%02d:  %s %s %7ld (%2ld:%02ld:%02ld)   %5.1f%% %s  \r\n",
                        s.month, s.day, s.year % 100, s.hour, s.minute, p.upload ? "Upl" : "Dnl", field, p.bytes,
                        p.seconds / 3600, p.seconds / 60 % 60, p.seconds % 60, static_cast<double>(efficiency),
                        kExternalProtocols[p.protocol]);
  if (w.written >= w.limit || n <= 0) return;
  std::fwrite(line, 1, static_cast<std::size_t>(n), w.out);
  ++w.written;
}

void write_line(Writer& w, const PlannedLine& p, const Stamp& s) {
  if (p.kind == LineKind::XferclokTransfer) {
    write_xferclok(w, p, s);
    return;
  }
  LineBuilder b;
  put_envelope(b, s, w.rng->chance(w.blank_month_share));
  char buf[64];
  switch (p.kind) {
    case LineKind::Loaded: b.put(log_columns::kMessage, "COM-AND loaded"); break;
    case LineKind::Exited: b.put(log_columns::kMessage, "COM-AND exited"); break;
    case LineKind::ScriptLoaded: b.put(log_columns::kMessage, "* BBS script loaded"); break;
    case LineKind::Other: b.put(log_columns::kMessage, kOtherLines[p.other]); break;
    case LineKind::Dialing:
      std::snprintf(buf, sizeof buf, "Dialing %s", kServices[p.service].name);
      b.put(log_columns::kMessage, buf);
      break;
    case LineKind::ConnectResult:
      std::snprintf(buf, sizeof buf, "CONNECT %ld%s", p.rate, p.result_suffix == 1 ? "/ARQ" : p.result_suffix == 2 ? "/REL" : "");
      b.put(log_columns::kMessage, buf);
      break;
    case LineKind::Connect: {
      const Service& sv = kServices[p.service];
      b.put(log_columns::kMessage, "CONNECT: ");
      b.put(log_columns::kService, sv.name);
      const char* text = p.rate_as_text ? rate_text(p.rate) : nullptr;
      if (text != nullptr) {
        b.put(log_columns::kRateText, text);
      } else {
        b.putf(log_columns::kRateNumber, "%6ld", p.rate);
      }
      b.put(55, "baud");
      if (p.no_number) {
        b.put(60, "manual");
      } else {
        std::snprintf(buf, sizeof buf, "COM%d", sv.port);
        b.put(60, buf);
        if (p.generated_number >= 0) {
          std::snprintf(buf, sizeof buf, "1-800-555-%04d", p.generated_number);
          b.put(65, buf);
        } else {
          b.put(65, p.alternate_number && kAlternateNumbers[p.service] ? kAlternateNumbers[p.service] : sv.number);
        }
      }
      break;
    }
    case LineKind::Disconnect:
      b.put(log_columns::kMessage, "DISCONNECT");
      put_duration(b, log_columns::kDisconnectHours - 1, p.duration);
      break;
    case LineKind::CarrierDropped:
      b.put(log_columns::kMessage, "CARRIER dropped");
      put_duration(b, log_columns::kCarrierHours - 1, p.duration);
      break;
    case LineKind::Transfer: {
      b.put(log_columns::kMessage, p.upload ? "Upl" : "Dnl");
      b.put(log_columns::kFile, file_name(p).c_str());
      b.putf(log_columns::kBytes, "%7ld", p.bytes);
      put_duration(b, log_columns::kDurationParen, p.seconds);
      b.putf(52, "%5ld cps", p.bytes / (p.seconds > 0 ? p.seconds : 1));
      b.put(log_columns::kProtocol, kProtocols[p.protocol].name);
      b.putf(log_columns::kErrors, "%2ld", p.errors);
      break;
    }
    case LineKind::Abort:
      b.put(log_columns::kMessage, p.upload ? "Upl" : "Dnl");
      b.put(log_columns::kFile, file_name(p).c_str());
      if (p.dos_error) {
        b.put(log_columns::kAbortTag, "DOS error");
        b.putf(log_columns::kDosReason, "%2ld", p.reason);
      } else {
        b.put(log_columns::kAbortTag, "COM-AND error");
        b.putf(log_columns::kComandReason, "%2ld", p.reason);
      }
      b.put(log_columns::kProtocol, kProtocols[p.protocol].name);
      break;
    case LineKind::Accessory: {
      b.put(log_columns::kMessage, "ACCESSORY:");
      b.put(log_columns::kAccessoryName, kAccessories[p.accessory]);
      std::snprintf(buf, sizeof buf, "%s%s", kFileStems[p.stem], p.accessory == 3 ? ".GIF" : ".TXT");
      b.put(log_columns::kAccessoryFile, buf);
      break;
    }
    case LineKind::XferclokTransfer: break;
  }
  w.emit(b, true);
}

// ---------------------------------------------------------------- planning

long era_rate(Rng& rng, int year, bool sample) {
  static constexpr long kRates[] = {300, 1200, 2400, 4800, 7200, 9600, 12000, 14400, 19200, 38400, 57600, 115200};
  // Weights of each rate by era.
  static constexpr int kEarly[] = {10, 30, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  static constexpr int kMiddle[] = {0, 10, 50, 5, 5, 30, 0, 0, 0, 0, 0, 0};
  static constexpr int kLate[] = {0, 0, 10, 0, 0, 20, 10, 50, 10, 0, 0, 0};
  static constexpr int kModern[] = {0, 0, 0, 0, 0, 0, 0, 30, 20, 25, 20, 5};
  // The demo log shows every rate in a few months.
  static constexpr int kSample[] = {3, 15, 35, 3, 3, 20, 3, 10, 5, 2, 2, 1};
  const int* w = sample ? kSample : year <= 1990 ? kEarly : year <= 1992 ? kMiddle : year <= 1994 ? kLate : kModern;
  return kRates[pick_weighted(rng, w, 12)];
}

long file_size(Rng& rng, int year, bool upload) {
  // Small, medium and large files; large ones get commoner with the years.
  int late = year >= 1994 ? 2 : year >= 1992 ? 1 : 0;
  int weights[] = {upload ? 60 : 35, 45, 10 + 15 * late, late > 0 ? 2 : 0};
  switch (pick_weighted(rng, weights, 4)) {
    case 0: return rng.between(600, 30000);
    case 1: return rng.between(30000, 300000);
    case 2: return rng.between(300000, 1440000);
    default: return rng.between(1440000, 12500000);
  }
}

int pick_protocol(Rng& rng) {
  int w[kProtocolCount];
  for (int i = 0; i < kProtocolCount; ++i) w[i] = kProtocols[i].weight;
  return pick_weighted(rng, w, kProtocolCount);
}

int pick_service(Rng& rng) {
  int w[kServiceCount];
  for (int i = 0; i < kServiceCount; ++i) w[i] = kServices[i].weight;
  return pick_weighted(rng, w, kServiceCount);
}

// What one connection holds, before its lines are laid out.
struct ConnectionPlan {
  int service = 0;
  long rate = 2400;
  bool result_before = true;
  bool result_after = false;
  bool result_after_differs = false;
  bool dialing = false;
  bool carrier_dropped = false;
  bool alternate_number = false;
  bool no_number = false;
  int generated_number = -1;
  int transfers = 0;
  int aborts = 0;
  int accessories = 0;
  int others = 0;
  bool script_before = false;  // "* BBS script loaded" just after connecting
};

int structural_lines(const ConnectionPlan& c) {
  return 2 + (c.result_before ? 1 : 0) + (c.result_after ? 1 : 0) + (c.dialing ? 1 : 0) + (c.script_before ? 1 : 0);
}

ConnectionPlan plan_connection(Rng& rng, int year, bool sample) {
  ConnectionPlan c;
  c.service = pick_service(rng);
  const Service& sv = kServices[c.service];
  c.rate = era_rate(rng, year, sample);
  if (sv.max_rate > 0 && c.rate > sv.max_rate) c.rate = sv.max_rate;
  c.result_before = rng.chance(0.9);
  c.result_after = rng.chance(sample ? 0.08 : 0.04);
  c.result_after_differs = c.result_after && rng.chance(0.3);
  c.dialing = rng.chance(0.5);
  c.carrier_dropped = rng.chance(c.service == 2 ? 0.3 : 0.12);
  c.alternate_number = kAlternateNumbers[c.service] != nullptr && rng.chance(0.3);
  c.no_number = rng.chance(sample ? 0.01 : 0.002);
  return c;
}

struct MonthPlan {
  std::vector<ConnectionPlan> connections;
  std::vector<int> session_sizes;  // connections per session, in order
  int extra_session_lines = 0;     // lines beyond the connections (loaded, exited)
};

int total_lines(const MonthPlan& m) {
  int n = m.extra_session_lines;
  for (const ConnectionPlan& c : m.connections)
    n += structural_lines(c) + c.transfers + c.aborts + c.accessories + c.others;
  return n;
}

void group_sessions(Rng& rng, MonthPlan& m) {
  m.session_sizes.clear();
  int left = static_cast<int>(m.connections.size());
  while (left > 0) {
    int size = rng.between(1, 3);
    if (size > left) size = left;
    m.session_sizes.push_back(size);
    left -= size;
  }
  m.extra_session_lines = 2 * static_cast<int>(m.session_sizes.size());
}

// Spreads `count` items over the connections that accept them.
template <typename Accepts, typename Add>
void scatter(Rng& rng, MonthPlan& m, int count, Accepts accepts, Add add) {
  std::vector<int> eligible;
  for (int i = 0; i < static_cast<int>(m.connections.size()); ++i)
    if (accepts(m.connections[static_cast<std::size_t>(i)])) eligible.push_back(i);
  if (eligible.empty()) return;
  for (int k = 0; k < count; ++k) {
    int i = eligible[rng.below(static_cast<std::uint32_t>(eligible.size()))];
    add(m.connections[static_cast<std::size_t>(i)]);
  }
}

// What a heavy-profile month adds to the plan; all zero in the normal profile.
struct HeavyMonth {
  int aborts = 0;       // abort lines in place of the usual few
  int accessories = 0;  // accessory lines in place of the usual few
  bool many_numbers = false;
};

HeavyMonth plan_heavy(Rng& rng, int month_index) {
  HeavyMonth h;
  if (month_index % 4 != 3) {
    h.aborts = rng.between(kHeavyAbortsPerMonth - 200, kHeavyAbortsPerMonth);
    h.accessories = rng.between(kHeavyAccessoriesPerMonth - 100, kHeavyAccessoriesPerMonth);
  }
  h.many_numbers = month_index % 5 == 2;
  return h;
}

MonthPlan plan_month(Rng& rng, int year, long lines, double share, bool sample, bool last_month,
                     const HeavyMonth& heavy) {
  MonthPlan m;
  if (lines <= 0) return m;
  double jitter = 0.8 + 0.4 * rng.unit();
  int transfers = static_cast<int>(share * static_cast<double>(lines) * jitter + 0.5);
  int cap = kMaxTransfersPerMonth - rng.between(0, 40);
  if (transfers > cap) transfers = cap;
  int aborts = static_cast<int>(transfers * (0.02 + 0.04 * rng.unit()) + 0.5);
  if (sample && aborts < 3) aborts = 3;
  if (aborts > kMaxAbortsPerMonth) aborts = kMaxAbortsPerMonth;
  if (heavy.aborts > 0) aborts = heavy.aborts;
  // About five lines of connection and session overhead per connection, one more of other lines.
  double per_connection = 5.5;
  int connections = static_cast<int>((static_cast<double>(lines) - transfers - aborts) / per_connection);
  if (connections < 1) connections = 1;
  int accessories = connections / 20 + (sample ? 2 : 0);
  if (accessories > kMaxAccessoriesPerMonth) accessories = kMaxAccessoriesPerMonth;
  if (heavy.accessories > 0) accessories = heavy.accessories;

  for (;;) {
    m.connections.clear();
    for (int i = 0; i < connections; ++i) m.connections.push_back(plan_connection(rng, year, sample));
    if (sample && connections >= 4) {
      // The demo month shows both special services.
      m.connections[1].service = 2;
      m.connections[1].carrier_dropped = true;
      m.connections[2].service = kServiceCount - 1;
      m.connections[2].rate = 1200;
    }
    if (last_month && connections >= 3) {
      // A BBS script swaps the directions for the rest of the run: keep it near the end.
      m.connections[static_cast<std::size_t>(connections - 2)].script_before = true;
      m.connections[static_cast<std::size_t>(connections - 2)].service = 3;
    }
    if (heavy.many_numbers)
      for (ConnectionPlan& c : m.connections)
        if (!c.no_number) c.generated_number = static_cast<int>(rng.below(kGeneratedNumbers));
    group_sessions(rng, m);
    int used = total_lines(m) + transfers + aborts + accessories;
    if (used <= lines || connections == 1) break;
    int over = used - static_cast<int>(lines);
    connections -= over / 5 + 1;
    if (connections < 1) connections = 1;
  }
  auto takes_files = [](const ConnectionPlan& c) { return kServices[c.service].takes_files; };
  scatter(rng, m, transfers, takes_files, [](ConnectionPlan& c) { ++c.transfers; });
  scatter(rng, m, aborts, takes_files, [](ConnectionPlan& c) { ++c.aborts; });
  scatter(rng, m, accessories, [](const ConnectionPlan&) { return true; }, [](ConnectionPlan& c) { ++c.accessories; });
  int others = static_cast<int>(lines) - total_lines(m);
  if (others > 0) scatter(rng, m, others, [](const ConnectionPlan&) { return true; }, [](ConnectionPlan& c) { ++c.others; });
  return m;
}

// ---------------------------------------------------------------- layout

PlannedLine make_transfer(Rng& rng, const ConnectionPlan& c, int year, bool sample, std::int64_t at) {
  PlannedLine p{};
  p.upload = rng.chance(0.3);
  p.stem = static_cast<int>(rng.below(kFileStemCount));
  p.ext = static_cast<int>(rng.below(kFileExtCount));
  p.bytes = file_size(rng, year, p.upload);
  p.rate = c.rate;
  // Efficiency mostly between 55 % and 98 %; compressing modems go beyond 100 %.
  double efficiency = rng.chance(0.05) ? 1.0 + 0.8 * rng.unit() : 0.55 + 0.43 * rng.unit();
  long cps = static_cast<long>(static_cast<double>(c.rate / 10) * efficiency);
  if (cps < 1) cps = 1;
  p.seconds = p.bytes / cps + rng.between(2, 12);
  p.errors = rng.chance(0.85) ? 0 : rng.between(1, 9);
  if (rng.chance(sample ? 0.06 : 0.03)) {
    // XFERCLOK's columns hold for sizes of up to seven digits.
    if (p.bytes > 9999999) {
      p.bytes = 9999999 - rng.between(0, 999999);
      p.seconds = p.bytes / cps + rng.between(2, 12);
    }
    p.kind = LineKind::XferclokTransfer;
    p.protocol = static_cast<int>(rng.below(kExternalCount));
  } else {
    p.kind = LineKind::Transfer;
    p.protocol = pick_protocol(rng);
  }
  p.at = at + p.seconds;
  return p;
}

PlannedLine make_abort(Rng& rng, std::int64_t at) {
  PlannedLine p{};
  p.kind = LineKind::Abort;
  p.upload = rng.chance(0.3);
  p.stem = static_cast<int>(rng.below(kFileStemCount));
  p.ext = static_cast<int>(rng.below(kFileExtCount));
  p.protocol = pick_protocol(rng);
  p.dos_error = rng.chance(0.2);
  p.reason = p.dos_error ? kDosReasons[pick_weighted(rng, kDosReasonWeights, kDosReasonCount)]
                         : kComandReasons[pick_weighted(rng, kComandReasonWeights, kComandReasonCount)];
  p.at = at + rng.between(5, 400);
  return p;
}

long different_rate(long rate) {
  switch (rate) {
    case 2400: return 1200;
    case 9600: return 2400;
    case 14400: return 9600;
    default: return 2400;
  }
}

void lay_out_connection(Rng& rng, Session& s, const ConnectionPlan& c, int year, bool sample, std::int64_t& t) {
  PlannedLine base{};
  base.service = c.service;
  base.rate = c.rate;
  if (c.dialing) {
    PlannedLine p = base;
    p.kind = LineKind::Dialing;
    p.at = t;
    s.lines.push_back(p);
  }
  t += rng.between(15, 45);
  if (c.result_before) {
    PlannedLine p = base;
    p.kind = LineKind::ConnectResult;
    p.result_suffix = rng.chance(0.15) ? rng.between(1, 2) : 0;
    p.at = t;
    s.lines.push_back(p);
  }
  t += rng.between(1, 3);
  PlannedLine connect = base;
  connect.kind = LineKind::Connect;
  connect.alternate_number = c.alternate_number;
  connect.no_number = c.no_number;
  connect.generated_number = c.generated_number;
  connect.rate_as_text = rate_text(c.rate) != nullptr && rng.chance(0.5);
  connect.at = t;
  s.lines.push_back(connect);
  std::int64_t connected_at = t;
  if (c.result_after) {
    PlannedLine p = base;
    p.kind = LineKind::ConnectResult;
    if (c.result_after_differs) p.rate = different_rate(c.rate);
    t += 1;
    p.at = t;
    s.lines.push_back(p);
  }
  if (c.script_before) {
    PlannedLine p = base;
    p.kind = LineKind::ScriptLoaded;
    t += rng.between(2, 10);
    p.at = t;
    s.lines.push_back(p);
  }
  // The body: transfers, aborts, accessories and other lines, shuffled.
  std::vector<LineKind> body;
  body.insert(body.end(), static_cast<std::size_t>(c.transfers), LineKind::Transfer);
  body.insert(body.end(), static_cast<std::size_t>(c.aborts), LineKind::Abort);
  body.insert(body.end(), static_cast<std::size_t>(c.accessories), LineKind::Accessory);
  body.insert(body.end(), static_cast<std::size_t>(c.others), LineKind::Other);
  for (std::size_t i = body.size(); i > 1; --i) {
    std::size_t j = rng.below(static_cast<std::uint32_t>(i));
    std::swap(body[i - 1], body[j]);
  }
  for (LineKind kind : body) {
    t += rng.between(5, 90);
    PlannedLine p;
    switch (kind) {
      case LineKind::Transfer: p = make_transfer(rng, c, year, sample, t); break;
      case LineKind::Abort: p = make_abort(rng, t); break;
      case LineKind::Accessory:
        p = base;
        p.kind = LineKind::Accessory;
        p.accessory = static_cast<int>(rng.below(kAccessoryCount));
        p.stem = static_cast<int>(rng.below(kFileStemCount));
        p.at = t + rng.between(20, 600);
        break;
      default:
        p = base;
        p.kind = LineKind::Other;
        p.other = static_cast<int>(rng.below(kOtherCount));
        p.at = t;
        break;
    }
    t = p.at;
    s.lines.push_back(p);
  }
  t += c.service == kServiceCount - 1 ? rng.between(10, 40) : rng.between(30, 900);
  PlannedLine close = base;
  close.kind = c.carrier_dropped ? LineKind::CarrierDropped : LineKind::Disconnect;
  close.duration = t - connected_at;
  close.at = t;
  s.lines.push_back(close);
}

Session lay_out_session(Rng& rng, const MonthPlan& m, std::size_t first, int count, int year, bool sample) {
  Session s;
  std::int64_t t = 0;
  PlannedLine loaded{};
  loaded.kind = LineKind::Loaded;
  s.lines.push_back(loaded);
  t += rng.between(5, 60);
  for (int i = 0; i < count; ++i) {
    lay_out_connection(rng, s, m.connections[first + static_cast<std::size_t>(i)], year, sample, t);
    t += rng.between(20, 600);
  }
  PlannedLine exited{};
  exited.kind = LineKind::Exited;
  exited.at = t;
  s.lines.push_back(exited);
  s.length = t;
  return s;
}

void write_month(Writer& w, Rng& rng, int year, int month, const MonthPlan& m, bool sample) {
  std::int64_t month_length = static_cast<std::int64_t>(days_in_month(year, month)) * 86400;
  std::size_t sessions = m.session_sizes.size();
  if (sessions == 0) return;
  std::int64_t slot = month_length / static_cast<std::int64_t>(sessions);
  std::size_t first = 0;
  for (std::size_t k = 0; k < sessions; ++k) {
    Session s = lay_out_session(rng, m, first, m.session_sizes[k], year, sample);
    first += static_cast<std::size_t>(m.session_sizes[k]);
    // A session keeps its natural pace unless the month is too busy for it;
    // then its time stamps are squeezed into its slot (the durations it
    // writes stay as they were).
    std::int64_t room = slot * 9 / 10;
    std::int64_t start = static_cast<std::int64_t>(k) * slot;
    if (s.length < room) start += static_cast<std::int64_t>(rng.below(static_cast<std::uint32_t>(room - s.length + 1)));
    for (const PlannedLine& p : s.lines) {
      std::int64_t at = s.length > room && s.length > 0 ? p.at * room / s.length : p.at;
      write_line(w, p, stamp_at(year, month, start + at));
    }
  }
}

// ---------------------------------------------------------------- main

void usage(std::FILE* to) {
  std::fputs(
      "usage: loggen [--seed N] [--lines N] [--start-year YYYY] [--years N]\n"
      "              [--transfer-share F] [--sample] [--profile normal|heavy]\n"
      "Writes a generated COM-AND.LOG (CR LF line ends) to standard output.\n"
      "--sample makes the bundled demo log (four months, every kind of line).\n"
      "--profile heavy fills the abort and accessory lists in most months and\n"
      "the number list in some (a busy file area's log).\n",
      to);
}

bool parse_long(const char* s, long lo, long hi, long& out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (end == s || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parse_options(int argc, char** argv, Options& o) {
  long years = -1, lines = -1, start_year = -1, seed = -1;
  double share = -1.0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--sample") {
      o.sample = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      usage(stdout);
      std::exit(0);
    }
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--profile") {
      if (std::strcmp(v, "heavy") == 0)
        o.heavy = true;
      else if (std::strcmp(v, "normal") != 0)
        return false;
    } else if (a == "--seed") {
      if (!parse_long(v, 0, 0x7FFFFFFFFFFFFFFFL, seed)) return false;
    } else if (a == "--lines") {
      if (!parse_long(v, 0, 1000000000L, lines)) return false;
    } else if (a == "--start-year") {
      if (!parse_long(v, 1980, 2099, start_year)) return false;
    } else if (a == "--years") {
      if (!parse_long(v, 1, 100, years)) return false;
    } else if (a == "--transfer-share") {
      char* end = nullptr;
      share = std::strtod(v, &end);
      if (end == v || *end != '\0' || !(share >= 0.0 && share <= 1.0)) return false;
    } else {
      return false;
    }
  }
  if (o.sample) {
    // November 1990 to February 1991: a year end, two-digit and one-digit months.
    o.seed = 1991;
    o.lines = 1600;
    o.start_year = 1990;
    o.start_month = 11;
    o.months = 4;
  }
  if (seed >= 0) o.seed = static_cast<std::uint64_t>(seed);
  if (lines >= 0) o.lines = lines;
  if (start_year >= 0) o.start_year = static_cast<int>(start_year);
  if (years >= 0) o.months = static_cast<int>(years) * 12;
  if (share >= 0.0) o.transfer_share = share;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse_options(argc, argv, o)) {
    usage(stderr);
    return 2;
  }
  Rng rng{o.seed};
  Writer w{stdout, 0, o.lines, &rng, 0.03, 0.02};
  if (o.sample) {
    w.tab_share = 0.05;
    w.blank_month_share = 0.04;
  }
  int year = o.start_year, month = o.start_month;
  for (int k = 0; k < o.months; ++k) {
    long lines = o.lines / o.months + (k < o.lines % o.months ? 1 : 0);
    const HeavyMonth heavy = o.heavy ? plan_heavy(rng, k) : HeavyMonth{};
    MonthPlan m = plan_month(rng, year, lines, o.transfer_share, o.sample, k == o.months - 1, heavy);
    write_month(w, rng, year, month, m, o.sample);
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  std::fflush(stdout);
  return std::ferror(stdout) ? 1 : 0;
}
