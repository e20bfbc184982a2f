// Hand-made month figures for the page tests: small, and every figure
// chosen so that a wrong sum or a wrong key shows.
#pragma once

#include <string>

#include "export/month_figures.h"

namespace export_test {

inline ProtocolFigures protocol(int slot, const std::string& name, std::int32_t transfers, std::int64_t bytes,
                                std::int64_t seconds) {
  ProtocolFigures p;
  p.slot = slot;
  p.name = name;
  p.transfers = transfers;
  p.bytes = bytes;
  p.seconds = seconds;
  return p;
}

inline TransferFigures transfer(int protocol_slot, float efficiency, bool upload, std::int64_t bytes) {
  TransferFigures t;
  t.protocol = protocol_slot;
  t.reff = t.ceff = efficiency;
  t.upload = upload;
  t.bytes = bytes;
  return t;
}

inline ServiceFigures service(const std::string& name, std::int32_t connections, std::int64_t seconds,
                              std::int64_t bytes = 0) {
  ServiceFigures s;
  s.name = name;
  s.connections = connections;
  s.connect_seconds = seconds;
  s.download_bytes = bytes;
  return s;
}

// A month with its totals and the rate table; the lists are left to the test.
inline MonthFigures month(int year, int month, std::int32_t calls, std::int32_t connections) {
  MonthFigures f;
  f.year = year;
  f.month = month;
  f.calls = calls;
  f.connections = connections;
  static const std::int32_t rates[12] = {300, 1200, 2400, 4800, 7200, 9600, 12000, 14400, 19200, 38400, 57600, 115200};
  for (std::int32_t rate : rates) {
    RateFigures r;
    r.rate = rate;
    f.rate_rows.push_back(r);
  }
  return f;
}

}  // namespace export_test
