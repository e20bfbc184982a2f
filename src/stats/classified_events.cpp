#include "stats/classified_events.h"

EventStamp stamp_of(const LogLine& line) {
  EventStamp stamp;
  copy_date(line, stamp.date);
  copy_time(line, stamp.time);
  return stamp;
}
