// A small finished month, filled in by hand, for the viewer tests.
#pragma once

#include <cstdio>

#include "viewer_rig.h"

namespace viewer_test {

// Only the fields named here are written, so anything else keeps what s already held. Each list is
// filled from index 0 and its total is set straight after, so a record added here needs its total
// raised as well.
inline void fill_month(Stats& s) {
  StatisticsStore& st = s.store;
  MonthTotals& t = st.totals;

  ServiceRecord& cis = st.services[0];
  // Both service names are padded with blanks to twenty characters.
  set_text(cis.name, "CompuServe          ");
  cis.connections = 3;
  cis.uploads = 1;
  cis.downloads = 2;
  cis.upload_bytes = 12345;
  cis.download_bytes = 1234567;
  cis.aborts = 1;
  cis.eff_sum = 270.0f;
  // 3725 seconds is 1:02:05, which gives hours, minutes and seconds different values.
  cis.connect_seconds = 3725;
  ServiceRecord& naval = st.services[1];
  set_text(naval.name, "USNAVAL OBSERVATORY ");
  naval.connections = 1;
  naval.connect_seconds = 125;  // never shown for this service
  t.service_count = 2;

  NumberRecord& n0 = st.numbers[0];
  n0.dial_count = 4;
  // An index into services; the connect time below repeats that service's 3725 seconds.
  n0.first_service = 0;
  n0.carrier_drops = 1;
  n0.connect_seconds = 3725;
  set_text(n0.number, "555-1212");
  NumberRecord& n1 = st.numbers[1];
  n1.dial_count = 1;
  n1.first_service = 1;
  n1.connect_seconds = 125;
  set_text(n1.number, "555-0000");
  t.number_count = 2;

  TransferRecord& x0 = st.transfers[0];
  set_text(x0.date, "03/15/91");
  set_text(x0.time, "14:05");
  set_text(x0.filename, "TALLEX.ZIP");
  x0.direction = 0;
  x0.bytes = 123456;
  x0.seconds = 100;
  // 123456 bytes in 100 seconds is 1234.56, held here as a whole number.
  x0.cps = 1234;
  x0.service = 0;
  x0.protocol = 11;
  x0.ceff = 51.4f;
  x0.errors = 2;
  TransferRecord& x1 = st.transfers[1];
  // The copy brings over date, time, file name, seconds and cps, so only the fields set below
  // differ.
  x1 = x0;
  x1.direction = 1;
  x1.bytes = 12345678;  // two characters wider than the Bytes column
  x1.errors = 0;
  t.transfer_count = 2;

  AbortRecord& a0 = st.aborts[0];
  set_text(a0.date, "03/15/91");
  set_text(a0.time, "14:10");
  set_text(a0.filename, "BIG.ARC");
  a0.direction = 1;
  a0.service = 0;
  a0.protocol = 2;
  a0.reason = 6;
  a0.reason_kind = 0;
  AbortRecord& a1 = st.aborts[1];
  a1 = a0;
  a1.direction = 0;
  a1.reason = 2;
  a1.reason_kind = 1;
  t.abort_count = 2;

  AccessoryRecord& c0 = st.accessories[0];
  set_text(c0.date, "03/15/91");
  set_text(c0.time, "14:20");
  c0.service = 0;
  set_text(c0.name, "ARCHIVER");
  set_text(c0.filename, "UNZIP.EXE");
  AccessoryRecord& c1 = st.accessories[1];
  c1 = c0;
  // Not a valid index into services, unlike the 0 copied from c0.
  c1.service = -1;
  t.accessory_count = 2;

  // Agrees with the rate counts below, 1 + 2.
  t.call_count = 3;
  st.rates.conns_by_rate[3] = 1;  // 2400
  st.rates.conns_by_rate[6] = 2;  // 9600
}

// Accessory runs named ACC01, ACC02, .. for paging.
inline void fill_accessories(Stats& s, int count) {
  // The caller keeps count within the accessories array, since nothing here checks it.
  for (int i = 0; i < count; ++i) {
    AccessoryRecord& r = s.store.accessories[static_cast<std::size_t>(i)];
    set_text(r.date, "03/15/91");
    set_text(r.time, "14:20");
    r.service = 0;
    std::snprintf(r.name, sizeof r.name, "ACC%02d", i + 1);
    set_text(r.filename, "F.EXE");
  }
  // Replaces the total instead of adding to it, so a count of 1 after fill_month leaves its second
  // record outside the total.
  s.store.totals.accessory_count = count;
}

}  // namespace viewer_test
