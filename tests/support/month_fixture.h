// Finished months filled in by hand, as the handlers would have left them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "stats/stats.h"

namespace test_support {

// N comes from the array itself, so the text is cut to N - 1 characters and always ends in a NUL.
// A plain char pointer does not compile here.
template <std::size_t N>
void set_text(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

// The record goes in at the old service_count, and that position is how numbers, transfers, aborts
// and accessory runs name their service, so the order of these calls matters. Fields not set here
// keep what the store held.
inline ServiceRecord& add_service(StatisticsStore& st, const char* name, std::int32_t connections,
                                  std::int64_t seconds) {
  ServiceRecord& r = st.services[static_cast<std::size_t>(st.totals.service_count++)];
  set_text(r.name, name);
  r.connections = connections;
  r.connect_seconds = seconds;
  return r;
}

// The service argument is a position in st.services. The seconds go into this record alone; the
// service's own connect_seconds is given separately to add_service.
inline NumberRecord& add_number(StatisticsStore& st, const char* number, std::int32_t service, std::int32_t dials,
                                std::int32_t drops, std::int64_t seconds) {
  NumberRecord& r = st.numbers[static_cast<std::size_t>(st.totals.number_count++)];
  set_text(r.number, number);
  r.first_service = service;
  r.dial_count = dials;
  r.carrier_drops = drops;
  r.connect_seconds = seconds;
  return r;
}

// Adds to the slot instead of setting it, and leaves totals.call_count alone, so callers set that
// total themselves.
inline void count_calls(StatisticsStore& st, int rate_index, std::int32_t calls, std::int32_t conns) {
  st.rates.calls_by_rate[rate_index] += calls;
  st.rates.conns_by_rate[rate_index] += conns;
}

// Two services (one of them the observatory's time service), two numbers,
// four calls of which three at 2400.
inline void fill_connections_only(StatisticsStore& st) {
  // Needs an empty store: only then do these two become services 0 and 1, the positions the
  // numbers below refer to.
  add_service(st, "CompuServe          ", 3, 3725);
  add_service(st, "USNAVAL OBSERVATORY ", 1, 0);
  add_number(st, "555-1212", 0, 3, 1, 3725);
  // These 125 seconds stand in the number record only. The service has 0, so the numbers add up to
  // 3850 seconds and the services to 3725.
  add_number(st, "1-202-653-0351", 1, 1, 0, 125);
  st.totals.call_count = 4;
  // Slot 3 is 2400. Over both slots the calls make 3 + 1 = 4, as in call_count, and the
  // connections match the services' 3 + 1.
  count_calls(st, 3, 3, 3);
  count_calls(st, 2, 1, 1);
}

// Returns the record so that a caller can set what is not passed in, such as errors, or override
// the derived cps. The service's own upload and download counters are not touched.
inline TransferRecord& add_transfer(StatisticsStore& st, const char* date, const char* time, const char* filename,
                                    std::int32_t direction, std::int64_t bytes, std::int64_t seconds,
                                    std::int32_t service, std::int32_t protocol, std::int64_t rate, float eff) {
  TransferRecord& t = st.transfers[static_cast<std::size_t>(st.totals.transfer_count++)];
  set_text(t.date, date);
  set_text(t.time, time);
  set_text(t.filename, filename);
  t.direction = direction;
  t.bytes = bytes;
  t.seconds = seconds;
  // Whole-number division, so the seconds must not be zero: 12345678 bytes in 3384 seconds give
  // 3648.
  t.cps = bytes / seconds;
  t.service = service;
  t.protocol = protocol;
  t.rate = rate;
  t.reff = eff;
  t.ceff = eff;
  return t;
}

// Adds the record only; the service's aborts counter is set by hand in the fixtures.
inline void add_abort(StatisticsStore& st, const char* date, const char* time, const char* filename,
                      std::int32_t direction, std::int32_t service, std::int32_t protocol, std::int32_t kind,
                      std::int32_t reason) {
  AbortRecord& a = st.aborts[static_cast<std::size_t>(st.totals.abort_count++)];
  set_text(a.date, date);
  set_text(a.time, time);
  set_text(a.filename, filename);
  a.direction = direction;
  a.service = service;
  a.protocol = protocol;
  a.reason_kind = kind;
  a.reason = reason;
}

// A service of -1 means the run belongs to no service.
inline void add_accessory(StatisticsStore& st, const char* date, const char* time, std::int32_t service,
                          const char* name, const char* filename) {
  AccessoryRecord& a = st.accessories[static_cast<std::size_t>(st.totals.accessory_count++)];
  set_text(a.date, date);
  set_text(a.time, time);
  a.service = service;
  set_text(a.name, name);
  set_text(a.filename, filename);
}

// Every section: a service without connections in the list, transfers that
// fill and widen their columns, aborts of both reason kinds, an accessory run
// outside any service.
inline void fill_full_month(Stats& s) {
  StatisticsStore& st = s.store;
  ServiceRecord& cis = add_service(st, "CompuServe          ", 3, 3725);
  cis.uploads = 1;
  cis.downloads = 1;
  // Direction 0 is a download and 1 an upload, so these byte counts equal BIGFILE.ZIP and
  // UPLOAD.ARC below.
  cis.upload_bytes = 1234567;
  cis.download_bytes = 12345678;
  cis.aborts = 1;
  cis.eff_sum = 185.0f;  // 90.0 and 95.0
  add_service(st, "USNAVAL OBSERVATORY ", 1, 0);
  add_service(st, "UNISON IBMSIG       ", 1, 0);  // its CARRIER dropped line adds the time
  add_service(st, "Listed, no CONNECT  ", 0, 0);
  // The service without connections holds position 3, which makes this one 4, the index used for
  // its number, transfers and aborts below.
  ServiceRecord& genie = add_service(st, "GEnie Information Se", 2, 36000);
  genie.downloads = 2;
  // FAST.GIF and README.TXT together: 4000000 + 1024.
  genie.download_bytes = 4001024;
  genie.aborts = 1;
  genie.eff_sum = 400.6f;  // 347.2 and 53.4

  add_number(st, "555-1212", 0, 3, 1, 3725);
  add_number(st, "1-202-653-0351", 1, 1, 0, 125);
  add_number(st, "555-0000", 2, 1, 0, 0);
  add_number(st, "1-800-638-8369", 4, 2, 0, 36000);

  add_transfer(st, "03/02/91", "10:15", "BIGFILE.ZIP  ", 0, 12345678, 3384, 0, 11, 38400, 95.0f);
  add_transfer(st, "03/02/91", "10:40", "UPLOAD.ARC   ", 1, 1234567, 5715, 0, 4, 2400, 90.0f);
  add_transfer(st, "03/05/91", "22:03", "FAST.GIF     ", 0, 4000000, 100, 4, 13, 115200, 347.2f);
  add_transfer(st, "03/05/91", "22:05", "README.TXT   ", 0, 1024, 2, 4, 13, 9600, 53.4f);
  // Slot 13 is the protocol of both GEnie transfers; no transfer here uses slot 15.
  set_text(s.protocols.names[13], "HS Link");  // names learned from the log
  set_text(s.protocols.names[15], "SEAlink");
  // Position 0 is BIGFILE.ZIP, provided the store was empty at the start.
  st.transfers[0].errors = 3;

  add_abort(st, "03/02/91", "10:55", "REJECT.TXT   ", 1, 0, 2, 1, 5);
  add_abort(st, "03/05/91", "22:10", "LOST.ZIP     ", 0, 4, 11, 0, 27);
  add_abort(st, "03/05/91", "22:11", "ODD.ZIP      ", 0, 4, 11, 0, 99);

  add_accessory(st, "03/02/91", "10:20", 0, "Directory of Files      ", "*.ZIP        ");
  add_accessory(st, "03/09/91", "08:00", -1, "Editor                  ", "NOTES.TXT    ");

  st.totals.call_count = 7;
  // The three slots add up to 4 + 2 + 1 = 7 calls, and to 3 + 3 + 1 = 7 connections, the sum over
  // the services.
  count_calls(st, 3, 4, 3);
  count_calls(st, 6, 2, 3);
  count_calls(st, 1, 1, 1);
}


// A small month for the views: one service of each kind, one transfer too
// wide for the Bytes column, aborts of both reason kinds, an accessory run
// outside any service.
inline void fill_month(Stats& s) {
  StatisticsStore& st = s.store;
  ServiceRecord& cis = add_service(st, "CompuServe          ", 3, 3725);
  cis.uploads = 1;
  cis.downloads = 2;
  // The service's totals are set on their own and are not sums of the transfers below, so change
  // each separately.
  cis.upload_bytes = 12345;
  cis.download_bytes = 1234567;
  cis.aborts = 1;
  cis.eff_sum = 270.0f;
  add_service(st, "USNAVAL OBSERVATORY ", 1, 125);  // its time is never shown

  add_number(st, "555-1212", 0, 4, 1, 3725);
  add_number(st, "555-0000", 1, 1, 0, 125);

  add_transfer(st, "03/15/91", "14:05", "TALLEX.ZIP", 0, 123456, 100, 0, 11, 0, 51.4f).errors = 2;
  TransferRecord& wide = add_transfer(st, "03/15/91", "14:05", "TALLEX.ZIP", 1, 12345678, 100, 0, 11, 0, 51.4f);
  // The helper has just stored 12345678 / 100 = 123456 here, while the first transfer got 123456 /
  // 100 = 1234.
  wide.cps = 1234;  // as the first one: only the bytes differ

  add_abort(st, "03/15/91", "14:10", "BIG.ARC", 1, 0, 2, 0, 6);
  add_abort(st, "03/15/91", "14:10", "BIG.ARC", 0, 0, 2, 1, 2);

  add_accessory(st, "03/15/91", "14:20", 0, "ARCHIVER", "UNZIP.EXE");
  add_accessory(st, "03/15/91", "14:20", -1, "ARCHIVER", "UNZIP.EXE");

  st.totals.call_count = 3;
  // Only the connections by rate grow here; the calls by rate gain 0.
  count_calls(st, 3, 0, 1);  // 2400
  count_calls(st, 6, 0, 2);  // 9600
}

// Accessory runs named ACC01, ACC02, .. for paging.
inline void fill_accessories(Stats& s, int count) {
  // Appends after runs already stored, and adds nothing for a count of 0. The runs differ only in
  // name.
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "ACC%02d", i + 1);
    add_accessory(s.store, "03/15/91", "14:20", 0, name, "F.EXE");
  }
}

}  // namespace test_support
