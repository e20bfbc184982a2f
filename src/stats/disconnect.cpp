#include <cstring>
#include <string>

#include "stats/cells.h"
#include "stats/log_columns.h"
#include "stats/service_time.h"
#include "stats/stats.h"

namespace {

// Where the "hh:mm:ss" duration's hours stand.
constexpr int kDisconnectHoursCol = log_columns::kDisconnectHours;
constexpr int kCarrierHoursCol = log_columns::kCarrierHours;

bool name_begins(const ServiceRecord& service, const char* prefix) {
  return std::strncmp(service.name, prefix, std::strlen(prefix)) == 0;
}

// A carrier loss on the UNISON IBMSIG service is kept for the head of the
// month's report, with the punctuation of its date, time and duration put back.
void keep_for_report(Stats& s, const LogLine& line) {
  if (!s.report_open) return;
  LogLine copy = line;
  copy.text[kLineColumns] = '\0';
  // The date's slashes, the time's colons (its seconds too), "(hh:mm:ss)".
  using namespace log_columns;
  const struct {
    int col;
    char ch;
  } restored[] = {{kDate + 2, '/'},           {kDate + 5, '/'},           {kTime + 2, ':'},
                  {kTime + 5, ':'},           {kCarrierHoursCol + 2, ':'}, {kCarrierHoursCol + 5, ':'},
                  {kCarrierHoursCol - 1, '('}, {kCarrierHoursCol + 8, ')'}};
  for (const auto& r : restored) copy.text[r.col] = r.ch;
  std::string& head = s.store.report_head;
  head += copy.text;
  head += " UNISON IBMSIG\n";
}

}  // namespace

void on_disconnect(Stats& s, const LogLine& line, EventKind kind) {
  StatisticsStore& st = s.store;
  ConnectionState& c = st.conn;
  const bool carrier = kind == EventKind::CarrierDropped;
  ServiceRecord& service = st.services[static_cast<std::size_t>(c.current_service)];
  NumberRecord* number = c.current_number >= 0 ? &st.numbers[static_cast<std::size_t>(c.current_number)] : nullptr;

  if (carrier) {
    if (number) count_up(number->carrier_drops);
    if (name_begins(service, "UNISON IBMSIG")) keep_for_report(s, line);
  }

  const std::int64_t t = read_duration(line, carrier ? kCarrierHoursCol : kDisconnectHoursCol);
  if (!is_time_service(service.name)) service.connect_seconds = add_sat(service.connect_seconds, t);
  if (number) number->connect_seconds = add_sat(number->connect_seconds, t);

  if (s.events) [[unlikely]]
    s.events->disconnected(DisconnectEvent{stamp_of(line), carrier, t});
  c.connected = 0;
  show_status(s, "DISCONNECT    ");
}
