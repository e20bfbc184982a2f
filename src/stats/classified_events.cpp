#include "stats/classified_events.h"

EventStamp stamp_of(const LogLine& line) {
  EventStamp stamp;
  copy_date(line, stamp.date);
  copy_time(line, stamp.time);
  return stamp;
}

std::string_view field_text(const char* text) {
  std::string_view view(text);
  while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
  return view;
}
