#include <string.h>  // memrchr

#include <cstring>
#include <optional>

#include "stats/cells.h"
#include "stats/log_columns.h"
#include "stats/name_index.h"
#include "stats/stats.h"

namespace {

constexpr int kServiceCol = log_columns::kService;
constexpr int kServiceChars = log_columns::kServiceChars;
constexpr int kNumberChars = 29;
constexpr int kRateTextCol = log_columns::kRateText;
constexpr int kRateNumberCol = log_columns::kRateNumber;

struct RateText {
  const char* text;
  std::int32_t rate;
};
constexpr RateText kRateTexts[] = {
    {"14.4", 14400}, {"19.2", 19200}, {"38.4", 38400}, {"57.6", 57600}, {"115K", 115200},
};

// Where the last "COM" of the `len` characters begins, searched from column
// 1 on; -1 for none. The number follows it at the line's end, so the search
// goes backwards, a C at a time.
int last_com(const char* text, int len) {
  auto room = static_cast<std::size_t>(len >= 4 ? len - 3 : 0);  // columns 1 .. len-3
  while (room > 0) {
    const auto* letter = static_cast<const char*>(memrchr(text + 1, 'C', room));
    if (letter == nullptr) return -1;
    if (letter[1] == 'O' && letter[2] == 'M') return static_cast<int>(letter - text);
    room = static_cast<std::size_t>(letter - (text + 1));
  }
  return -1;
}

// The dial number: the text five characters after the last "COM" of the
// line (column 0 is not searched), trailing blanks removed but never its
// first character; "Bad Number" when there is no "COM".
void take_dial_number(const LogLine& line, char (&out)[30]) {
  std::memset(out, 0, sizeof out);  // zeroed past the NUL, as the number index compares it
  const int len = line_length(line);
  const int found = last_com(line.text, len);
  if (found < 0) {
    std::strcpy(out, "Bad Number");
    return;
  }
  const int start = found + 5;
  if (start >= len) {
    out[0] = '\0';
    return;
  }
  // A number longer than the field keeps its first 29 characters; the cut
  // comes before the lookup, so such numbers meet under their first 29. It
  // also comes before the trailing blanks go, so no stored number ends in one.
  int end = len - start > kNumberChars ? start + kNumberChars : len;
  while (end > start + 1 && line.text[end - 1] == ' ') --end;
  const int n = end - start;
  std::memcpy(out, line.text + start, static_cast<std::size_t>(n));
  out[n] = '\0';
}

static_assert(NameIndex::kSlots > 2 * kMaxServices && NameIndex::kSlots > 2 * kMaxNumbers);

Recorded count_number(Stats& s) {
  StatisticsStore& st = s.store;
  MonthTotals& t = st.totals;
  ConnectionState& c = st.conn;
  if (t.number_count >= kMaxNumbers) {
    // While the list is full the connection has no number entry: its dial
    // count, first service, carrier drops and time are not recorded anywhere.
    c.current_number = -1;
    return Recorded::ListFull;
  }
  int index = find_name(st.number_index, c.dial_number, sizeof c.dial_number, t.number_count,
                        [&st](int i) { return st.numbers[static_cast<std::size_t>(i)].number; });
  if (index < 0) {
    index = t.number_count;
    static_assert(sizeof st.numbers[index].number == sizeof c.dial_number);
    std::memcpy(st.numbers[index].number, c.dial_number, sizeof c.dial_number);
    index_name(st.number_index, c.dial_number, sizeof c.dial_number, index);
    ++t.number_count;
  }
  c.current_number = index;
  count_up(st.numbers[index].dial_count);
  return Recorded::Yes;
}

void find_service(Stats& s, const LogLine& line) {
  StatisticsStore& st = s.store;
  MonthTotals& t = st.totals;
  ConnectionState& c = st.conn;
  static_assert(sizeof c.service_name == kServiceChars + 1);
  take_field<kServiceCol>(line, c.service_name);
  int index = find_name(st.service_index, c.service_name, kServiceChars, t.service_count,
                        [&st](int i) { return st.services[static_cast<std::size_t>(i)].name; });
  if (index < 0) {
    index = t.service_count;
    std::memcpy(st.services[index].name, c.service_name, sizeof c.service_name);
    index_name(st.service_index, c.service_name, kServiceChars, index);
    ++t.service_count;
    show_count(s, t.service_count, kAttrServices, kServicesCell);
  }
  c.current_service = index;
}

// The rate the line names (a text or a number), if it names one.
std::optional<std::int64_t> rate_of_line(const LogLine& line) {
  static_assert(kRateTextCol + 4 <= static_cast<int>(sizeof line.text));
  for (const RateText& r : kRateTexts) {
    // Most lines are told apart from a text by its first letter; every text
    // is four characters, all within the line's buffer.
    if (line.text[kRateTextCol] == r.text[0] && std::memcmp(line.text + kRateTextCol, r.text, 4) == 0) return r.rate;
  }
  std::int32_t rate = 0;
  if (parse_number(line, kRateNumberCol, rate)) return rate;
  return std::nullopt;
}

void take_rate(Stats& s, const std::optional<std::int64_t>& rate) {
  ConnectionState& c = s.store.conn;
  if (rate) c.current_rate = *rate;

  // Rate 0 is found at index 0; a rate outside the table is in neither histogram.
  for (int i = 0; i < kRateSlots; ++i) {
    if (connect_rates[i] == c.current_rate) {
      count_up(s.store.rates.calls_by_rate[i]);
      count_up(s.store.rates.conns_by_rate[i]);
      c.current_rate_index = i;
      c.rate_counted = 1;
      break;
    }
  }
}

void set_rate_entry(std::int32_t (&counts)[kRateSlots], std::int32_t from, int to) {
  if (from >= 0 && from < kRateSlots) counts[from] -= 1;
  counts[to] += 1;
}

void tell_connect(Stats& s, const LogLine& line, const std::optional<std::int64_t>& rate) {
  ConnectEvent e;
  e.when = stamp_of(line);
  char service[kServiceChars + 1] = {};
  char number[sizeof s.store.conn.dial_number];
  copy_field(line, kServiceCol, kServiceChars, service);
  take_dial_number(line, number);
  e.service = field_text(service);
  e.number = field_text(number);
  e.rate = rate.value_or(-1);
  s.events->connected(e);
}

}  // namespace

void on_connect(Stats& s, const LogLine& line) {
  StatisticsStore& st = s.store;
  // Read once for the event and the record.
  const std::optional<std::int64_t> rate = rate_of_line(line);
  if (s.events) [[unlikely]]
    tell_connect(s, line, rate);
  if (st.totals.service_count >= kMaxServices) return;
  ConnectionState& c = st.conn;
  c.connected = 1;
  show_status(s, "CONNECT:      ");
  count_up(st.totals.call_count);

  take_dial_number(line, c.dial_number);
  if (count_number(s) == Recorded::ListFull) show_list_full(s, FullList::Numbers);
  show_count(s, st.totals.number_count, kAttrNumbers, kNumbersCell);

  find_service(s, line);
  if (c.current_number >= 0) {
    NumberRecord& number = st.numbers[c.current_number];
    if (number.first_service == -1) number.first_service = c.current_service;
  }
  count_up(st.services[c.current_service].connections);

  take_rate(s, rate);
  show_count(s, st.totals.call_count, kAttrCalls, kCallsCell);
}

void on_connect_result(Stats& s, int rate_index) {
  ConnectionState& conn = s.store.conn;
  RateCounters& rates = s.store.rates;
  const std::int32_t rate = connect_rates[rate_index];
  if (conn.rate_counted && rate == conn.current_rate) return;
  if (!conn.connected) {
    conn.current_rate_index = rate_index;
    return;
  }
  conn.current_rate = rate;
  if (s.events) [[unlikely]]
    s.events->rate_changed(rate);
  set_rate_entry(rates.conns_by_rate, conn.current_rate_index, rate_index);
  if (conn.rate_counted)
    set_rate_entry(rates.calls_by_rate, conn.current_rate_index, rate_index);
  else
    conn.rate_counted = 1;
  conn.current_rate_index = rate_index;
}
