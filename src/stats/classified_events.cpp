#include "stats/classified_events.h"

#include "stats/log_columns.h"
#include "stats/stats.h"

EventStamp stamp_of(const LogLine& line) {
  EventStamp stamp;
  copy_date(line, stamp.date);
  copy_time(line, stamp.time);
  return stamp;
}

void describe_file_event(FileEvent& e, const Stats& s, const LogLine& line, int slot, Direction dir,
                         char (&file)[kFileEventChars + 1]) {
  constexpr int kFileCol = log_columns::kFile;
  static_assert(kFileEventChars == log_columns::kFileChars);
  e.when = stamp_of(line);
  e.direction = dir;
  copy_field(line, kFileCol, kFileEventChars, file);
  e.file = field_text(file);
  e.protocol = s.protocols.names[slot >= 0 && slot < kProtocolSlots ? slot : 0];
}

std::string_view field_text(const char* text) {
  std::string_view view(text);
  while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
  return view;
}
