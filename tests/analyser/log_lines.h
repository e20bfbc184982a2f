// Log lines for tests, with every field at its column.
#pragma once

#include <string>

namespace tallex_test {

inline std::string pad(std::string s, std::size_t width) {
  s.resize(width < s.size() ? s.size() : width, ' ');
  return s;
}
inline std::string right(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Date (columns 0-7), a blank, the time as "HH:MM:" and two blanks (9-16),
// then the message from column 17.
inline std::string event(const std::string& date, const std::string& message) {
  return date + " 10:00:  " + message + "\r\n";
}
inline std::string loaded(const std::string& date) { return event(date, "COM-AND loaded"); }
// Service at 26-45, rate right-aligned in 48-53, "COM1" at 55, number from 60.
inline std::string connect(const std::string& date, const std::string& service, const std::string& rate = "2400",
                           const std::string& number = "555-1234") {
  return event(date, "CONNECT: " + pad(service, 20) + "  " + right(rate, 6) + " COM1 " + number);
}
// Duration "hh:mm:ss" in parentheses from column 28.
inline std::string disconnect(const std::string& date, const std::string& duration = "00:10:00") {
  return event(date, "DISCONNECT (" + duration + ")");
}
inline std::string carrier_dropped(const std::string& date, const std::string& duration = "00:10:00") {
  return event(date, "CARRIER dropped  (" + duration + ")");
}
// "Upl " or "Dnl " at 17, file 21-33, bytes right-aligned in 34-41,
// "(hh:mm:ss)" at 42-51, protocol from 62.
inline std::string transfer(const std::string& date, const std::string& dir, const std::string& file = "FILE.ZIP",
                            long bytes = 12000, const std::string& duration = "00:00:50",
                            const std::string& protocol = "ZMODEM") {
  return event(date, dir + " " + pad(file, 13) + right(std::to_string(bytes), 8) + "(" + duration + ")" +
                         std::string(10, ' ') + pad(protocol, 13));
}
// A transfer line with an abort tag at column 34 and the reason after it.
inline std::string aborted(const std::string& date, const std::string& dir, const std::string& tag = "COM-AND error",
                           const std::string& protocol = "ZMODEM") {
  const std::string payload = pad(tag + "    1", 28);  // columns 34-61
  return event(date, dir + " " + pad("FAILED.ZIP", 13) + payload + pad(protocol, 13));
}
// Name at 28-51, file at 53-65.
inline std::string accessory(const std::string& date, const std::string& name = "EDITOR",
                             const std::string& file = "NOTES.TXT") {
  return event(date, "ACCESSORY  " + pad(name, 24) + " " + file);
}
// One call of a day to `service`, with a download.
inline std::string download_call(const std::string& date, const std::string& service) {
  return loaded(date) + connect(date, service) + transfer(date, "Dnl") + disconnect(date);
}

}  // namespace tallex_test
