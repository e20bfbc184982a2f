// The exports' own ledger of the log: it takes every classified event and
// keeps, per month, sums that no list capacity stops (the report's store
// stops at 700 transfers, 500 aborts, 500 accessories, 500 services and 500
// numbers; the ledger counts every line). Each transfer, abort and accessory
// run is handed to a row listener as it comes and is not kept: memory grows
// with the month's distinct names, never with its lines.
//
// A month is what lies between begin() and finish(): the same span as the
// store's figures (with -A the whole run), labelled by the month they began in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/month_figures.h"
#include "stats/classified_events.h"
#include "stats/log_month.h"
#include "stats/month_sink.h"
#include "stats/store.h"

// What a month's figures take from the finished month, copied, so that
// they can be made after the store has moved on.
struct MonthEnd {
  LogMonth first;                     // their label
  MonthTotals report;                 // what the report's store held
  std::int64_t numbered_calls = 0;    // numbered_calls of that store
  bool complete = false;
  static MonthEnd of(const FinishedMonth& m);
};

// What every row names besides its own fields: the month it is counted in
// (its label), when it happened, and the open connection's service and
// dial number (empty before the log's first connection). Names are as the
// log has them (code page 437, trailing blanks removed); the views live
// for the listener's call only.
struct RowContext {
  int year = 0;   // the label: four digits, 0 when the month's line held no year
  int month = 0;  // 1 to 12
  EventStamp when;
  std::string_view service;
  std::string_view number;
};

struct TransferRow : RowContext {
  bool upload = false;
  std::string_view file;
  std::string_view protocol;
  std::int64_t bytes = 0;
  std::int64_t seconds = 0;  // at least 1
  std::int64_t cps = 0;
  std::int64_t rate = 0;     // the connection's rate, bit/s
  std::int32_t errors = 0;
  float efficiency = 0.0f;   // percent, as the report's REFF
};

struct AbortRow : RowContext {
  bool upload = false;
  std::string_view file;
  std::string_view protocol;
  std::int32_t reason = 0;       // the code as the log has it
  std::int32_t reason_kind = 0;  // 0 COM-AND reasons, 1 DOS errors
  const char* reason_text = "";  // as the report words it
};

struct AccessoryRow : RowContext {
  std::string_view name;
  std::string_view file;
};

// A month's sums, whoever keeps them: the ledger as it reads the log, or the
// archive's months added up.
struct MonthSums {
  std::int64_t calls = 0, transfers = 0, uploads = 0, upload_bytes = 0, upload_seconds = 0, downloads = 0,
               download_bytes = 0, download_seconds = 0, aborts = 0, accessories = 0;
  float eff_sum = 0.0f;  // the transfers' efficiencies added in log order
  std::int64_t calls_by_rate[kRateSlots] = {};
  std::int64_t conns_by_rate[kRateSlots] = {};
};

// The month's figures that its sums decide, computed one way for the log and
// the archive: the totals from `calls` to `efficiency` and the rate table.
void put_month_sums(MonthFigures& out, const MonthSums& s);
// The figures a service's or a protocol's row derives from its counts
// (a service's transfers and efficiency; a protocol's cps and efficiency).
void finish_row(ServiceFigures& row, float eff_sum);
void finish_row(ProtocolFigures& row, float eff_sum);

// The rows of a service, a number and a protocol from sums of any kind that
// names its counts as the figures do; names are given in UTF-8.
template <typename Sums>
ServiceFigures service_figures(int number, std::string name, const Sums& s, float eff_sum, bool time_service) {
  ServiceFigures row;
  row.number = number;
  row.name = std::move(name);
  row.connections = s.connections;
  row.uploads = s.uploads;
  row.upload_bytes = s.upload_bytes;
  row.downloads = s.downloads;
  row.download_bytes = s.download_bytes;
  row.aborts = s.aborts;
  row.connect_seconds = s.connect_seconds;
  row.time_service = time_service;
  finish_row(row, eff_sum);
  return row;
}

template <typename Sums>
NumberFigures number_figures(int number, std::string service, std::string dial_number, const Sums& n) {
  NumberFigures row;
  row.number = number;
  row.service = std::move(service);
  row.dials = n.dials;
  row.carrier_drops = n.carrier_drops;
  row.connect_seconds = n.connect_seconds;
  row.dial_number = std::move(dial_number);
  return row;
}

template <typename Sums>
ProtocolFigures protocol_figures(int slot, std::string name, const Sums& p, float eff_sum) {
  ProtocolFigures row;
  row.slot = slot;
  row.name = std::move(name);
  row.transfers = p.transfers;
  row.aborts = p.aborts;
  row.bytes = p.bytes;
  row.seconds = p.seconds;
  finish_row(row, eff_sum);
  return row;
}

// Told each row as the ledger takes it; every call does nothing unless overridden.
class LedgerRows {
 public:
  virtual ~LedgerRows() = default;
  virtual void transfer(const TransferRow&) {}
  virtual void abort(const AbortRow&) {}
  virtual void accessory(const AccessoryRow&) {}
};

class MonthLedger : public ClassifiedEvents {
 public:
  // `rows` (may be null) is told every row; it must outlive the ledger.
  explicit MonthLedger(LedgerRows* rows = nullptr);
  ~MonthLedger() override;
  MonthLedger(const MonthLedger&) = delete;
  MonthLedger& operator=(const MonthLedger&) = delete;

  // A month's figures start (MonthSink::begin_month): `label` names its rows.
  void begin(const LogMonth& label);
  // The month's exact figures, with what the report could hold beside them
  // (`report_transfers` ... from the store of `m`), `capped` and `complete`;
  // the lists of transfers, aborts and accessories are empty (their rows
  // were told as they came). The ledger is then empty for the next month;
  // the open connection stays open.
  MonthFigures finish(const MonthEnd& m);
  MonthFigures finish(const FinishedMonth& m) { return finish(MonthEnd::of(m)); }

  void connected(const ConnectEvent& e) override;
  void rate_changed(std::int64_t rate) override;
  void disconnected(const DisconnectEvent& e) override;
  void transferred(const TransferEvent& e) override;
  void aborted(const AbortEvent& e) override;
  void accessory_run(const AccessoryEvent& e) override;

 private:
  struct ServiceSums {
    std::string name;
    std::int64_t connections = 0, uploads = 0, upload_bytes = 0, downloads = 0, download_bytes = 0, aborts = 0;
    std::int64_t connect_seconds = 0;
    float eff_sum = 0.0f;
    bool time_service = false;  // its connect time is not counted
  };
  struct NumberSums {
    std::string number;
    std::string service;  // of its first connection
    std::int64_t dials = 0, carrier_drops = 0, connect_seconds = 0;
  };
  struct ProtocolSums {
    std::string name;
    std::int64_t transfers = 0, aborts = 0, bytes = 0, seconds = 0;
    float eff_sum = 0.0f;
  };
  // Names in the order they first came this month, found by name through
  // a small open-addressing table of their places in `list`: a lookup
  // hashes the view once and compares the names it meets, making no string.
  template <typename Sums>
  struct Named {
    std::vector<Sums> list;
    std::vector<std::uint32_t> slots;  // a place in `list` plus one; 0 free
    std::size_t find_or_add(std::string_view name);
    // Empty for the next month; the room of the list and the table is kept.
    void clear();
  };
  // A row waiting for the first month to begin (lines before the log's
  // first dated line count in its first month).
  struct HeldRow;

  RowContext context(const EventStamp& when) const;
  ServiceSums* open_service();
  NumberSums* open_number();
  std::size_t protocol_index(std::string_view name);
  // Hands `row` on, or holds it until the first month begins.
  template <typename Row>
  void tell(const Row& row);

  LedgerRows* rows_;
  bool begun_ = false;
  LogMonth label_;
  MonthSums totals_;
  Named<ServiceSums> services_;
  Named<NumberSums> numbers_;
  Named<ProtocolSums> protocols_;
  std::vector<HeldRow> held_;
  // The open connection, which outlives the month. The names are kept
  // because the events after a ConnectEvent do not repeat them.
  std::string service_;
  std::string number_;
  bool connected_ = false;
  bool any_connection_ = false;  // a connection was opened in the log
  std::int64_t rate_ = 0;        // as the report's rate table counts: 0 again each month
  int rate_index_ = 0;
  bool rate_counted_ = false;
  std::size_t last_protocol_ = static_cast<std::size_t>(-1);  // the last name looked up
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t open_service_ = kNone;  // where the open connection's names stand this month
  std::size_t open_number_ = kNone;
};

// A stamp as ISO 8601 ("1998-07-04T14:05"), the year from its two digits
// (80-99 are 19xx); false (and `out` empty) when the date or time cannot be read.
bool iso_stamp(const EventStamp& when, char (&out)[17]);
// Its two halves, for writers that read a day's date once: "1998-07-04"
// from a stamp's date, "14:05" from its time (read for every row).
bool iso_date(const char* date, char (&out)[10]);
namespace stamp_text {
// Two digits at `text`, a blank first one reading as 0 (as "%2d" writes it).
inline bool two_digits(const char* text, int& out) {
  const char tens = text[0] == ' ' ? '0' : text[0];
  if (tens < '0' || tens > '9' || text[1] < '0' || text[1] > '9') return false;
  out = (tens - '0') * 10 + (text[1] - '0');
  return true;
}
}  // namespace stamp_text
inline bool iso_time(const char* time, char (&out)[5]) {
  int hour = 0, minute = 0;
  if (!stamp_text::two_digits(time, hour) || !stamp_text::two_digits(time + 3, minute) || hour > 23 || minute > 59)
    return false;
  out[0] = time[0] == ' ' ? '0' : time[0];
  out[1] = time[1];
  out[2] = ':';
  out[3] = time[3] == ' ' ? '0' : time[3];
  out[4] = time[4];
  return true;
}
