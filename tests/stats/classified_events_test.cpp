// The handlers tell a listener what they classified, names as text, also
// when the month's list is full and the store takes nothing more.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "stats/stats.h"
#include "support/stats_rig.h"

namespace {

using test_support::log_line;
using Rig = test_support::StatsRig;

// Turns each notification into one line of text, in order of arrival, so that a whole connection
// can be compared as a single list. A missing, extra or misplaced event then fails the test as
// surely as a wrong value does.
struct Recorder : ClassifiedEvents {
  std::vector<std::string> seen;
  static std::string when(const EventStamp& s) { return std::string(s.date) + " " + s.time; }
  void connected(const ConnectEvent& e) override {
    // The names are put between brackets so that blanks left over from the log's fixed columns
    // would be visible in the comparison. They are copied into the text at once, so nothing of the
    // event is needed after the call.
    seen.push_back("connect " + when(e.when) + " [" + std::string(e.service) + "] [" + std::string(e.number) + "] " +
                   std::to_string(e.rate));
  }
  void rate_changed(std::int64_t rate) override { seen.push_back("rate " + std::to_string(rate)); }
  void disconnected(const DisconnectEvent& e) override {
    seen.push_back(std::string(e.carrier_lost ? "carrier " : "disconnect ") + when(e.when) + " " + std::to_string(e.seconds));
  }
  void transferred(const TransferEvent& e) override {
    seen.push_back(std::string(e.direction == Direction::Upload ? "upload " : "download ") + when(e.when) + " [" +
                   std::string(e.file) + "] [" + std::string(e.protocol) + "] " + std::to_string(e.bytes) + " " +
                   std::to_string(e.seconds) + " " + std::to_string(e.cps) + " " + std::to_string(e.rate));
  }
  void aborted(const AbortEvent& e) override {
    seen.push_back("abort " + when(e.when) + " [" + std::string(e.file) + "] [" + std::string(e.protocol) + "] " +
                   std::to_string(e.reason) + " kind " + std::to_string(e.reason_kind));
  }
  void accessory_run(const AccessoryEvent& e) override {
    seen.push_back("accessory " + when(e.when) + " [" + std::string(e.name) + "] [" + std::string(e.file) + "]");
  }
};

// Each pair is a column and the text placed there. The handlers read by column, so moving a field
// here changes what they find. The transfer line gives 24000 bytes in 1 minute 40, which is 100
// seconds and therefore 240 characters a second in the expected text.
const LogLine kConnect = log_line({{0, "03/15/91 14:05:00CONNECT: "}, {26, "BOARD"}, {48, "  2400"}, {56, "COM1 555-1212"}});
const LogLine kDownload =
    log_line({{0, "03/15/91 14:05:59Dnl "}, {21, "FILE.ZIP"}, {34, "24000"}, {42, "(00:01:40)"}, {62, "ZMODEM"}});
const LogLine kAbort = log_line({{0, "03/15/91 14:07:00Upl BIG.ZIP"}, {34, "DOS error"}, {47, "5"}, {62, "ZMODEM"}});
const LogLine kAccessory = log_line({{0, "03/15/91 14:08:00ACCESSORY"}, {28, "Editor"}, {53, "NOTES.TXT"}});
// 55 minutes, told to the listener as 3300 seconds.
const LogLine kCarrier = log_line({{0, "03/15/91 15:00:00CARRIER dropped  "}, {34, "(00:55:00)"}});

// One connection: a connect, a faster modem result, a transfer, an abort, an accessory run, a carrier loss.
void one_connection(Stats& s) {
  on_connect(s, kConnect);
  // This has to come between the connect and the transfer: the connect line says 2400, and the
  // 9600 in the expected transfer shows that the later result has replaced it.
  on_connect_result(s, 6);  // 9600
  on_transfer(s, kDownload, 11, Direction::Download);
  on_abort(s, kAbort, false, true, Direction::Upload, 11);
  on_accessory(s, kAccessory);
  on_disconnect(s, kCarrier, EventKind::CarrierDropped);
}

TEST(ClassifiedEvents, EveryEventIsToldWithItsNamesEvenWhenTheListsAreFull) {
  const std::vector<std::string> expected = {
      "connect 03/15/91 14:05 [BOARD] [555-1212] 2400",
      "rate 9600",
      "download 03/15/91 14:05 [FILE.ZIP] [ZMODEM] 24000 100 240 9600",
      "abort 03/15/91 14:07 [BIG.ZIP] [ZMODEM] 5 kind 1",
      "accessory 03/15/91 14:08 [Editor] [NOTES.TXT]",
      "carrier 03/15/91 15:00 3300",
  };
  // Both passes use the same expected list, because what the listener hears must not depend on
  // whether the store has room.
  for (const bool full : {false, true}) {
    Rig r;
    Recorder recorder;
    r.s.events = &recorder;
    MonthTotals& totals = r.s.store.totals;
    if (full) {
      // The connection was counted before the lists filled; the store now takes nothing more.
      on_connect(r.s, kConnect);
      // The preparing connect was heard as well. Its entry is dropped so that the list holds just
      // what one_connection causes.
      recorder.seen.clear();
      // Raising the counts to their limits is enough to make the lists count as full; the records
      // themselves stay unfilled.
      totals.service_count = kMaxServices;
      totals.transfer_count = kMaxTransfers;
      totals.abort_count = kMaxAborts;
      totals.accessory_count = kMaxAccessories;
    }
    // A copy, since totals refers to the live store. It is taken after the limits are set, so the
    // later check of call_count measures one_connection alone.
    const MonthTotals before = totals;
    one_connection(r.s);
    EXPECT_EQ(recorder.seen, expected) << (full ? "full lists" : "room in every list");
    if (full) {
      EXPECT_EQ(totals.call_count, before.call_count);
      EXPECT_EQ(totals.transfer_count, kMaxTransfers);
      EXPECT_EQ(totals.abort_count, kMaxAborts);
      EXPECT_EQ(totals.accessory_count, kMaxAccessories);
    }
  }
}

TEST(ClassifiedEvents, AListenerChangesNothingThatTheStoreRecords) {
  Rig heard;
  Rig alone;
  Recorder recorder;
  heard.s.events = &recorder;
  one_connection(heard.s);
  one_connection(alone.s);
  // Makes sure that something was recorded at all; two empty stores would pass the comparisons
  // below as well.
  EXPECT_EQ(heard.s.store.totals.transfer_count, 1);
  EXPECT_EQ(std::memcmp(&heard.s.store.totals, &alone.s.store.totals, sizeof(MonthTotals)), 0);
  // Field by field: the struct has padding, whose bytes no run sets.
  const ConnectionState& h = heard.s.store.conn;
  const ConnectionState& a = alone.s.store.conn;
  // std::tie builds tuples of references, so the fields are compared by value and the padding
  // between them plays no part.
  EXPECT_EQ(std::tie(h.connected, h.current_service, h.current_number, h.current_rate, h.current_rate_index,
                     h.rate_counted),
            std::tie(a.connected, a.current_service, a.current_number, a.current_rate, a.current_rate_index,
                     a.rate_counted));
  // The arrays are compared over their full size, so bytes left behind a closing NUL must agree
  // too.
  EXPECT_EQ(std::memcmp(h.service_name, a.service_name, sizeof h.service_name), 0);
  EXPECT_EQ(std::memcmp(h.dial_number, a.dial_number, sizeof h.dial_number), 0);
  EXPECT_EQ(std::memcmp(&heard.s.store.rates, &alone.s.store.rates, sizeof(RateCounters)), 0);
  EXPECT_EQ(heard.s.store.transfers[0].bytes, alone.s.store.transfers[0].bytes);
  EXPECT_EQ(heard.s.store.services[0].connect_seconds, alone.s.store.services[0].connect_seconds);
}

TEST(ClassifiedEvents, AStampHoldsTheDateAndTimeUpToTheLinesEnd) {
  using namespace std::string_literals;
  struct Case {
    // The lines may hold NULs of their own, which is why some cases use the s suffix: it keeps the
    // literal's full length where a plain C string would end at the first NUL.
    std::string line;        // the buffer's bytes (after them, zeros)
    std::string date, time;  // every byte, the separators put back
  };
  // The date takes columns 0 to 7 and the time columns 9 to 13, each cut at a NUL of its own. In
  // the fourth case the NUL sits where the colon belongs, so the hour stays, the colon is put back
  // and the XX after it becomes zeros. In the fifth the date is cut after "03/1" while the time is
  // still read.
  for (const Case& c : {Case{"03/15/91 14:05:00CONNECT", "03/15/91", "14:05"},
                        Case{"03-15-91 14.05.00", "03/15/91", "14:05"},
                        Case{"03/15/91 14:05:", "03/15/91", "14:05"},
                        // What a longer line left behind a line's end does not count.
                        Case{"03/15/91 14\0XX"s, "03/15/91", "14:\0\0"s},
                        Case{"03/1\0XXX 14:05"s, "03/1\0/\0\0"s, "14:05"},
                        Case{"03/15/91", "03/15/91", "\0\0:\0\0"s}}) {
    SCOPED_TRACE(c.line);
    LogLine line;
    std::memcpy(line.text, c.line.data(), c.line.size());
    const EventStamp stamp = stamp_of(line);
    // The explicit length brings the zero bytes into the comparison; read as a C string, the stamp
    // would end at the first of them and hide what follows.
    EXPECT_EQ(std::string(stamp.date, sizeof stamp.date - 1), c.date);
    EXPECT_EQ(std::string(stamp.time, sizeof stamp.time - 1), c.time);
  }
}

}  // namespace
