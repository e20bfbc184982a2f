#include "stats/classified_events.h"

#include "stats/log_columns.h"
#include "stats/stats.h"

namespace {

// As copy_date and copy_time (the text up to the line's end, the separators
// put back), byte by byte: every event takes a stamp, and the fields are
// too short for memchr and memcpy to pay.
template <std::size_t N>
void copy_stamp_field(const char* from, char (&out)[N]) {
  std::size_t i = 0;
  for (; i + 1 < N && from[i] != '\0'; ++i) out[i] = from[i];
  for (; i < N; ++i) out[i] = '\0';
}

}  // namespace

EventStamp stamp_of(const LogLine& line) {
  static_assert(log_columns::kDateChars == 8 && log_columns::kTimeChars == 5);
  static_assert(log_columns::kTime + log_columns::kTimeChars <= kLineColumns);
  EventStamp stamp;
  copy_stamp_field(line.text + log_columns::kDate, stamp.date);
  copy_stamp_field(line.text + log_columns::kTime, stamp.time);
  stamp.date[2] = '/';
  stamp.date[5] = '/';
  stamp.time[2] = ':';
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
