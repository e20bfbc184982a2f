/*
 * Turns a log line about an aborted transfer into an entry of the month's abort list. on_abort
 * first tells the listener, if one is set, then fills the next free record and raises the counts
 * of the month, the protocol slot and the current service. When the list is full the listener
 * still hears of the abort, but nothing is stored or counted.
 */
#include "stats/cells.h"
#include "stats/log_columns.h"
#include "stats/stats.h"

namespace {

constexpr int kFileCol = log_columns::kFile;
constexpr int kFileChars = log_columns::kFileChars;
constexpr int kComandReasonCol = log_columns::kComandReason;
constexpr int kDosReasonCol = log_columns::kDosReason;

void tell_abort(Stats& s, const LogLine& line, bool tag_comand, bool tag_dos, Direction dir, int slot) {
  AbortEvent e;
  char file[kFileEventChars + 1] = {};
  describe_file_event(e, s, line, slot, dir, file);
  // Must choose as on_abort does below: with both tags set, the COMAND reason wins.
  const bool dos = tag_dos && !tag_comand;
  e.reason = read_number(line, dos ? kDosReasonCol : kComandReasonCol);
  e.reason_kind = dos ? 1 : 0;
  s.events->aborted(e);
}

}  // namespace

Recorded on_abort(Stats& s, const LogLine& line, bool tag_comand, bool tag_dos, Direction dir, int slot) {
  StatisticsStore& st = s.store;
  MonthTotals& t = st.totals;
  if (s.events) [[unlikely]]
    tell_abort(s, line, tag_comand, tag_dos, dir, slot);
  if (t.abort_count >= kMaxAborts) return Recorded::ListFull;
  // A slot outside the table is counted under slot 0, which has no protocol row on the screen to
  // update; the listener was given the slot as it came.
  if (slot < 0 || slot >= kProtocolSlots) slot = 0;

  AbortRecord& r = st.aborts[static_cast<std::size_t>(t.abort_count)];
  copy_date(line, r.date);
  copy_time(line, r.time);
  copy_field(line, kFileCol, kFileChars, r.filename);
  r.service = st.conn.current_service;
  r.protocol = slot;
  if (tag_dos && !tag_comand) {
    r.reason = read_number(line, kDosReasonCol);
    r.reason_kind = 1;
  } else {
    r.reason = read_number(line, kComandReasonCol);
    r.reason_kind = 0;
  }
  r.direction = dir == Direction::Upload ? 1 : 0;
  ++t.abort_count;

  ProtocolRecord& proto = st.protocols[static_cast<std::size_t>(slot)];
  count_up(proto.aborts);
  show_count(s, t.abort_count, kAttrTotals, kTotalsRow, kAbortCol);
  if (slot > 0) show_count(s, proto.aborts, s.protocols.colours[slot], ProtocolRows[slot], kAbortCol);

  count_up(st.services[static_cast<std::size_t>(st.conn.current_service)].aborts);
  return Recorded::Yes;
}
