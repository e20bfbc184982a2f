// What the handlers classified, told line by line as it happens and before
// the store's capacities apply: a full list stops the store, not the events.
// Names are text (the store's slot numbers change from month to month). A
// connection's service and number come with its ConnectEvent; the later
// events of the connection do not repeat them.
#pragma once

#include <cstdint>
#include <string_view>

#include "stats/log_line.h"

// The line's date and time as the report lists them ("03/07/91", "14:05").
struct EventStamp {
  char date[9] = {};
  char time[6] = {};
  char unused = 0;  // two whole words: made, copied and returned as such
};

struct ConnectEvent {
  EventStamp when;
  std::string_view service;
  std::string_view number;  // "Bad Number" when the line names none
  std::int64_t rate = -1;   // -1 when the line names no rate
};

struct DisconnectEvent {
  EventStamp when;
  bool carrier_lost = false;
  std::int64_t seconds = 0;  // the connection's time as the line gives it
};

// What a transfer line and an abort line both name.
struct FileEvent {
  EventStamp when;
  Direction direction = Direction::Download;
  std::string_view file;
  std::string_view protocol;
};

struct TransferEvent : FileEvent {
  std::int64_t bytes = 0;
  std::int64_t seconds = 0;  // at least 1
  std::int64_t cps = 0;
  std::int64_t rate = 0;     // the connection's rate
  std::int32_t errors = 0;
  float efficiency = 0.0f;
};

struct AbortEvent : FileEvent {
  std::int32_t reason = 0;
  std::int32_t reason_kind = 0;  // 0 COM-AND reasons, 1 DOS errors (reason_text)
};

struct AccessoryEvent {
  EventStamp when;
  std::string_view name;
  std::string_view file;
};

// Told each classified event; every call does nothing unless overridden.
class ClassifiedEvents {
 public:
  virtual ~ClassifiedEvents() = default;
  virtual void connected(const ConnectEvent&) {}
  // A modem result moved the open connection to another rate.
  virtual void rate_changed(std::int64_t) {}
  virtual void disconnected(const DisconnectEvent&) {}
  virtual void transferred(const TransferEvent&) {}
  virtual void aborted(const AbortEvent&) {}
  virtual void accessory_run(const AccessoryEvent&) {}
};

// The stamp of a line (columns 0-7 and 9-13, punctuation put back).
EventStamp stamp_of(const LogLine& line);
// A column's text as an event names it: without the blanks that pad it.
std::string_view field_text(const char* text);
