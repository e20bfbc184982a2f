/*
 * Stores each accessory run found in the log in the month's list, with the service current at that
 * moment, and shows the new count. on_accessory tells the listener before it looks for room, so a
 * run is announced even when the list is full and ListFull is returned.
 */
#include "stats/cells.h"
#include "stats/log_columns.h"
#include "stats/stats.h"

namespace {

constexpr int kNameCol = log_columns::kAccessoryName;
constexpr int kNameChars = log_columns::kAccessoryNameChars;
constexpr int kFileCol = log_columns::kAccessoryFile;
constexpr int kFileChars = log_columns::kAccessoryFileChars;

void tell_accessory(Stats& s, const LogLine& line) {
  AccessoryEvent e;
  e.when = stamp_of(line);
  char name[kNameChars + 1] = {};
  char file[kFileChars + 1] = {};
  copy_field(line, kNameCol, kNameChars, name);
  copy_field(line, kFileCol, kFileChars, file);
  e.name = field_text(name);
  e.file = field_text(file);
  s.events->accessory_run(e);
}

}  // namespace

Recorded on_accessory(Stats& s, const LogLine& line) {
  StatisticsStore& st = s.store;
  MonthTotals& t = st.totals;
  if (s.events) [[unlikely]]
    tell_accessory(s, line);
  if (t.accessory_count >= kMaxAccessories) return Recorded::ListFull;

  AccessoryRecord& r = st.accessories[static_cast<std::size_t>(t.accessory_count)];
  copy_date(line, r.date);
  copy_time(line, r.time);
  // May be negative for a run outside any service; the report then prints blanks instead of a
  // number.
  r.service = st.conn.current_service;
  copy_field(line, kNameCol, kNameChars, r.name);
  copy_field(line, kFileCol, kFileChars, r.filename);

  ++t.accessory_count;
  show_count(s, t.accessory_count, kAttrAccessories, kAccessoriesCell);
  return Recorded::Yes;
}
