/*
 * Checks how a month's events become CSV tables and JSON records, from the ledger's counting down
 * to the quoting of one field. Events go into a MonthLedger between begin and finish; it hands
 * each row at once to the LedgerRows it was built with, here a collector or an export, and finish
 * returns the month's figures, which write_month passes on to the same export. An export must be
 * opened first, and its files take their final names only at its own finish, so several tests look
 * at the folder both before and after that call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "export/csv_export.h"
#include "export/exact_month.h"
#include "export/json_export.h"
#include "export/json_writer.h"
#include "support/stats_rig.h"

namespace {

namespace fs = std::filesystem;
using test_support::StatsRig;

// The path holds the process id and the test's name, so tests run side by side do not meet. It
// needs a running test to take the name from, and all that the test left in it goes with the
// object.
struct ScratchDir {
  fs::path path = fs::temp_directory_path() / ("tallex-export-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  ScratchDir() { fs::create_directories(path); }
  ~ScratchDir() { fs::remove_all(path); }
  // A missing file reads as an empty string, so a comparison with expected text fails instead of
  // the read.
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Copies the text unchecked, cut to the field's size and terminated, so a test can pass dates and
// times that cannot be read.
EventStamp stamp(const char* date, const char* time) {
  EventStamp s;
  std::snprintf(s.date, sizeof s.date, "%s", date);
  std::snprintf(s.time, sizeof s.time, "%s", time);
  return s;
}

// The date is fixed and need not lie in the month being counted. Only protocol, bytes and
// efficiency vary; cps follows from the 10 seconds, so 2000 bytes give 200.
TransferEvent transfer(const char* protocol, std::int64_t bytes, float efficiency) {
  TransferEvent e;
  e.when = stamp("07/04/98", "14:05");
  e.file = "FILE.ZIP";
  e.protocol = protocol;
  e.bytes = bytes;
  e.seconds = 10;
  e.cps = bytes / 10;
  e.rate = 2400;
  e.efficiency = efficiency;
  return e;
}

// Rows as the ledger hands them out, copied.
struct Collected : LedgerRows {
  // One list for the three kinds keeps the order they came in; the first letter tells them apart,
  // as in "T 1998-7 CompuServe/555-1212 ZMODEM".
  std::vector<std::string> lines;
  void transfer(const TransferRow& r) override {
    lines.push_back("T " + std::to_string(r.year) + "-" + std::to_string(r.month) + " " + std::string(r.service) +
                    "/" + std::string(r.number) + " " + std::string(r.protocol));
  }
  void abort(const AbortRow& r) override {
    lines.push_back("A " + std::string(r.service) + " " + r.reason_text);
  }
  void accessory(const AccessoryRow& r) override {
    lines.push_back("X " + std::string(r.service) + " " + std::string(r.name));
  }
};

struct LedgerRig : StatsRig {
  std::string report = "STATS.078";
  // Closing a month brings two sources together: what the ledger counted itself, and the rig's
  // store, whose totals stand for what the report held. A test sets those totals before it calls
  // this.
  MonthFigures finish(MonthLedger& ledger, int year, int month, bool complete) {
    const LogMonth m{year, month, '8'};
    return ledger.finish(FinishedMonth{s, m, m, report, complete});
  }
};

// The ledger must count all 800 transfers although the report's list ends at 700, and each row
// must carry the service that was connected when it came.
TEST(MonthLedger, CountsPastTheListsAndNamesTheOpenConnectionInEveryRow) {
  LedgerRig rig;
  Collected rows;
  MonthLedger ledger(&rows);
  // A row before the first dated line waits for the month it counts in.
  ledger.accessory_run(AccessoryEvent{stamp("07/01/98", "00:01"), "Editor", ""});
  // The accessory run above came before this call and is written only now that its month is known;
  // it is still the first row out.
  ledger.begin(LogMonth{1998, 7, '8'});
  ledger.connected(ConnectEvent{stamp("07/04/98", "14:00"), "CompuServe", "555-1212", 2400});
  for (int i = 0; i < 800; ++i) ledger.transferred(transfer("ZMODEM", 1000, 50.0f));
  // An abort with nothing filled in: it has no protocol name, which adds a second protocol row,
  // and its reason is the text for 0, 0.
  ledger.aborted(AbortEvent{});
  // The true marks a lost carrier, which the number's row counts below; the 3600 seconds become
  // the month's connect time.
  ledger.disconnected(DisconnectEvent{stamp("07/04/98", "15:00"), true, 3600});
  // Set by hand because the ledger does not fill the store. 800 counted against 700 held is what
  // makes the month capped.
  rig.s.store.totals.transfer_count = 700;  // what the report could hold
  const MonthFigures july = rig.finish(ledger, 1998, 7, true);
  EXPECT_EQ(july.transfers, 800);
  EXPECT_EQ(july.report_transfers, 700);
  EXPECT_TRUE(july.capped);
  EXPECT_TRUE(july.complete);
  EXPECT_EQ(july.bytes, 800000);
  EXPECT_EQ(july.connect_seconds, 3600);
  ASSERT_EQ(july.service_rows.size(), 1u);
  EXPECT_EQ(july.service_rows[0].transfers, 800);
  EXPECT_EQ(july.service_rows[0].aborts, 1);
  ASSERT_EQ(july.number_rows.size(), 1u);
  EXPECT_EQ(july.number_rows[0].carrier_drops, 1);
  EXPECT_EQ(july.number_rows[0].service, "CompuServe");
  ASSERT_EQ(july.protocol_rows.size(), 2u);  // ZMODEM, and the abort's unnamed one
  EXPECT_EQ(july.protocol_rows[0].transfers, 800);
  // Each transfer had 50.0, yet the figure is 50.5: it is not the plain mean.
  EXPECT_DOUBLE_EQ(july.protocol_rows[0].efficiency, 50.5);
  EXPECT_EQ(july.rate_rows[2].rate, 2400);
  EXPECT_EQ(july.rate_rows[2].calls, 1);
  // The rows went to the collector as they came, so the figures hold no copy of them.
  EXPECT_TRUE(july.transfer_rows.empty());
  // One accessory run, 800 transfers and one abort. The first has two blanks after its X because
  // no service was connected yet.
  ASSERT_EQ(rows.lines.size(), 802u);
  EXPECT_EQ(rows.lines[0], "X  Editor");
  EXPECT_EQ(rows.lines[1], "T 1998-7 CompuServe/555-1212 ZMODEM");
  EXPECT_EQ(rows.lines[801], "A CompuServe " + std::string(reason_text(0, 0)));

  // The connection outlives the month; the next month starts empty.
  rig.s.store.totals.transfer_count = 0;
  // The report's count goes back to 0 by hand, since the store is the rig's and not cleared by the
  // ledger's finish.
  ledger.begin(LogMonth{1998, 8, '8'});
  ledger.accessory_run(AccessoryEvent{stamp("08/01/98", "00:01"), "Editor", ""});
  const MonthFigures august = rig.finish(ledger, 1998, 8, false);
  EXPECT_EQ(august.transfers, 0);
  EXPECT_EQ(august.accessories, 1);
  EXPECT_FALSE(august.complete);
  // The service's name is kept past both the disconnect and the end of July, so an accessory run
  // in August still carries it.
  EXPECT_EQ(rows.lines.back(), "X CompuServe Editor");
}

// Two-digit years fall in two centuries: 98 is read as 1998 and 27 as 2027. A leading blank counts
// as a zero, so " 9:05" becomes 09:05.
TEST(MonthLedger, StampsInIso8601) {
  const struct {
    const char* date;
    const char* time;
    const char* iso;
  } cases[] = {
      {"07/04/98", "14:05", "1998-07-04T14:05"},
      {" 1/01/27", " 9:05", "2027-01-01T09:05"},  // XFERCLOK's blanks
      {"13/01/90", "00:00", ""},
      {"xx/01/90", "00:00", ""},
  };
  for (const auto& c : cases) {
    // Sixteen characters and the terminator.
    char iso[17];
    // A stamp that cannot be read returns false and leaves an empty string, so callers may use the
    // text either way.
    EXPECT_EQ(iso_stamp(stamp(c.date, c.time), iso), c.iso[0] != '\0') << c.date;
    EXPECT_STREQ(iso, c.iso) << c.date;
  }
}

// A comma, a quote or a line end calls for quotes, and a quote inside is doubled; blanks at the
// ends do not.
TEST(CsvExport, FieldsAreQuotedOnlyWhenTheyMustBe) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"}, {"", ""}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {" blank ", " blank "},
  };
  for (const auto& c : cases) EXPECT_EQ(csv_field(c.in), c.out) << c.in;
}

// text() and cp437_text() part ways on control bytes and on those past ASCII: a tab is \t in the
// first and a circle glyph in the second, and byte 0x82 stays as it is in the first and becomes an
// e with an acute accent in the second.
TEST(JsonWriter, EscapesWhatJsonMustAndKeepsTheRestByteForByte) {
  const std::string long_name(3000, 'x');  // past the buffer's first room
  const struct {
    std::string in;
    const char* utf8;   // text(): the bytes as they are but the escaped
    const char* cp437;  // cp437_text(): the glyphs in UTF-8
  } cases[] = {
      {"plain", "\"plain\"", "\"plain\""},
      {"", "\"\"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
      {"t\tn\nr\r", "\"t\\tn\\nr\\r\"", "\"t\xE2\x97\x8Bn\xE2\x97\x99r\xE2\x99\xAA\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\"", "\"\xE2\x98\xBA\xE2\x96\xBC\""},
      {"Caf\x82\x7f", "\"Caf\x82\x7f\"", "\"Caf\xC3\xA9\xE2\x8C\x82\""},
  };
  for (const auto& c : cases) {
    JsonWriter json;
    json.text(c.in);
    EXPECT_EQ(json.buffer(), c.utf8) << c.in;
    // Without this the second result would be appended to the first.
    json.clear();
    json.cp437_text(c.in);
    EXPECT_EQ(json.buffer(), c.cp437) << c.in;
  }
  JsonWriter json;
  // A key made ahead is escaped as a plain one would be, and both kinds can be mixed in one
  // object. The writer sets the commas itself.
  const JsonWriter::Key quoted("na\"me");
  json.begin_object();
  json.key(quoted);
  json.text(long_name);
  json.key("n");
  json.begin_array();
  json.integer(-5);
  json.null();
  json.end_array();
  json.end_object();
  EXPECT_EQ(json.buffer(), "{\"na\\\"me\":\"" + long_name + "\",\"n\":[-5,null]}");
}

// A month through the ledger into an export: a quoted name and one from code page 437.
template <typename Export>
void feed(Export& out, LedgerRig& rig, int months) {
  // The export is the ledger's row receiver, so transfers and accessory runs reach it during the
  // loop, and write_month adds only the month's figures after them.
  MonthLedger ledger(&out);
  std::string error;
  // The report held them all: the transfer, the accessory run, the call and its number.
  MonthTotals& held = rig.s.store.totals;
  // These match what one month below really counts, so the month is not capped; with a lower count
  // the report would seem to have lost rows.
  held.transfer_count = held.accessory_count = held.call_count = held.number_count = 1;
  rig.s.store.numbers[0].dial_count = 1;
  for (int m = 1; m <= months; ++m) {
    ledger.begin(LogMonth{1999, m, '9'});
    ledger.connected(ConnectEvent{stamp("11/02/99", "10:00"), "The \"Best\" BBS", "555-1212", -1});
    // Byte 0x82 is an accented e in code page 437 and has to come out as the UTF-8 bytes C3 A9.
    ledger.transferred(transfer("Caf\x82", 2000, 25.0f));
    ledger.accessory_run(AccessoryEvent{stamp("11/02/99", "10:05"), "Editor", "A,B.TXT"});
    // A failed ASSERT ends feed but not the test that called it.
    ASSERT_TRUE(out.write_month(rig.finish(ledger, 1999, m, true), error)) << error;
  }
}

TEST(CsvExport, RowsNameTheirServiceAndProtocolAndTheSetAppearsAtTheEnd) {
  ScratchDir dir;
  LedgerRig rig;
  CsvExport csv;
  std::string error;
  ASSERT_TRUE(csv.open((dir.path / "csv").string(), error)) << error;
  feed(csv, rig, 1);
  // Before finish the table must not be seen under its own name, so nobody reads half a set.
  EXPECT_FALSE(fs::exists(dir.path / "csv" / "transfers.csv"));
  ASSERT_TRUE(csv.finish(error)) << error;
  // Eight tables and nothing else: a temporary left behind would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "csv"), fs::directory_iterator{}), 8);
  EXPECT_EQ(dir.read("csv/transfers.csv"),
            "year,month,time,log_date,log_time,service,number,direction,protocol,file,bytes,seconds,cps,efficiency,"
            "errors,rate\n"
            "1999,1,1998-07-04T14:05,07/04/98,14:05,\"The \"\"Best\"\" BBS\",555-1212,download,Caf\xC3\xA9,FILE.ZIP,"
            "2000,10,200,25.0,0,2400\n");
  // The header is cut off at the first line end, so only the row is compared.
  EXPECT_EQ(dir.read("csv/accessories.csv").substr(dir.read("csv/accessories.csv").find('\n') + 1),
            "1999,1,1999-11-02T10:05,11/02/99,10:05,\"The \"\"Best\"\" BBS\",555-1212,Editor,\"A,B.TXT\"\n");
  EXPECT_NE(dir.read("csv/months.csv").find("\n1999,1,true,false,1,1,1,1,0,1,1,"), std::string::npos);
}

TEST(CsvExport, OneTableThatCannotTakeItsNameKeepsTheWholeOldSet) {
  ScratchDir dir;
  const fs::path csv_dir = dir.path / "csv";
  fs::create_directories(csv_dir);
  std::ofstream(csv_dir / "months.csv") << "old\n";
  LedgerRig rig;
  CsvExport csv;
  std::string error;
  ASSERT_TRUE(csv.open(csv_dir.string(), error)) << error;
  feed(csv, rig, 1);
  // Made after open and the rows, so the failure can only show in finish, when the tables take
  // their names.
  fs::create_directories(csv_dir / "rates.csv");  // a folder where a table goes, made meanwhile
  EXPECT_FALSE(csv.finish(error));
  EXPECT_NE(error.find("rates.csv"), std::string::npos) << error;
  // The set is replaced whole or not at all: one table that fails leaves the others' old contents
  // standing.
  EXPECT_EQ(dir.read("csv/months.csv"), "old\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(csv_dir), fs::directory_iterator{}), 2);  // no temporaries left
}

TEST(CsvExport, AFolderThatCannotBeMadeIsTold) {
  ScratchDir dir;
  // A plain file where a parent folder is needed, so the folder below it cannot be made.
  std::ofstream(dir.path / "file") << "x";
  CsvExport csv;
  std::string error;
  EXPECT_FALSE(csv.open((dir.path / "file" / "csv").string(), error));
  EXPECT_NE(error.find("file/csv"), std::string::npos) << error;
  EXPECT_FALSE(csv.is_open());
}

TEST(CsvExport, AFileWhereTheFolderGoesIsNoFolder) {
  ScratchDir dir;
  std::ofstream(dir.path / "file") << "x";
  CsvExport csv;
  std::string error;
  EXPECT_FALSE(csv.open((dir.path / "file").string(), error));
  EXPECT_NE(error.find("file: Not a directory"), std::string::npos) << error;
  // The refused open must not have emptied the file.
  EXPECT_EQ(dir.read("file"), "x");
}

// The stamp's three columns of rows whose days change, come back, and cannot be read.
TEST(CsvAndJsonExport, EachRowsStampIsItsOwn) {
  const struct {
    const char* date;
    const char* time;
    const char* csv;        // time,log_date,log_time
    const char* json_iso;   // the three values
    const char* json_date;
    const char* json_time;
  } cases[] = {
      {"07/04/98", "14:05", "1998-07-04T14:05,07/04/98,14:05", R"("1998-07-04T14:05")", R"("07/04/98")", R"("14:05")"},
      {"07/04/98", "23:59", "1998-07-04T23:59,07/04/98,23:59", R"("1998-07-04T23:59")", R"("07/04/98")", R"("23:59")"},
      {"07/04/98", "24:00", ",07/04/98,24:00", "null", R"("07/04/98")", R"("24:00")"},
      {"07/04/98", "1\",5", R"(,07/04/98,"1"",5")", "null", R"("07/04/98")", R"("1\",5")"},
      {"13/05/98", "10:00", ",13/05/98,10:00", "null", R"("13/05/98")", R"("10:00")"},
      // The separators are not read: only the digits make the date.
      {"07,05/98", "10:00", R"(1998-07-05T10:00,"07,05/98",10:00)", R"("1998-07-05T10:00")", R"("07,05/98")",
       R"("10:00")"},
      {" 7/05/98", " 9:00", "1998-07-05T09:00, 7/05/98, 9:00", R"("1998-07-05T09:00")", R"(" 7/05/98")",
       R"(" 9:00")"},
      {"07/04/98", "14:06", "1998-07-04T14:06,07/04/98,14:06", R"("1998-07-04T14:06")", R"("07/04/98")", R"("14:06")"},
      {"07/04", "", ",07/04,", "null", R"("07/04")", R"("")"},
  };
  ScratchDir dir;
  CsvExport csv;
  JsonExport json;
  std::string error;
  ASSERT_TRUE(csv.open((dir.path / "csv").string(), error)) << error;
  ASSERT_TRUE(json.open((dir.path / "rows.json").string(), error)) << error;
  // Both exports get the same rows in the same order. The days change and return, so a date kept
  // from an earlier row would show up in a later one.
  for (const auto& c : cases) {
    // Service, number and file stay unset: CSV leaves all three empty, while JSON writes null for
    // the first two and an empty string for the file.
    AccessoryRow row;
    row.year = 1998;
    row.month = 7;
    row.when = stamp(c.date, c.time);
    row.name = "Editor";
    csv.accessory(row);
    json.accessory(row);
  }
  ASSERT_TRUE(csv.finish(error)) << error;
  ASSERT_TRUE(json.finish(error)) << error;
  std::istringstream csv_lines(dir.read("csv/accessories.csv"));
  std::istringstream json_lines(dir.read("rows.json"));
  std::string line;
  std::getline(csv_lines, line);  // the header
  for (const auto& c : cases) {
    ASSERT_TRUE(std::getline(csv_lines, line));
    // A stamp that cannot be read leaves the time column empty but still gives the log's own date
    // and time as they were, as for 24:00.
    EXPECT_EQ(line, std::string("1998,7,") + c.csv + ",,,Editor,") << c.date << ' ' << c.time;
    ASSERT_TRUE(std::getline(json_lines, line));
    EXPECT_EQ(line, std::string(R"({"record":"accessory","year":1998,"month":7,"time":)") + c.json_iso +
                        R"(,"log_date":)" + c.json_date + R"(,"log_time":)" + c.json_time +
                        R"(,"service":null,"number":null,"accessory":"Editor","file":""})")
        << c.date << ' ' << c.time;
  }
}

TEST(JsonExport, RowsAsTheyComeThenTheMonth) {
  ScratchDir dir;
  const std::string path = (dir.path / "months.json").string();
  // An older export under the same name, which has to survive until finish.
  std::ofstream(path) << "old\n";
  LedgerRig rig;
  JsonExport json;
  std::string error;
  ASSERT_TRUE(json.open(path, error)) << error;
  feed(json, rig, 2);
  EXPECT_EQ(dir.read("months.json"), "old\n");  // replaced only when whole
  ASSERT_TRUE(json.finish(error)) << error;
  std::istringstream lines(dir.read("months.json"));
  std::vector<nlohmann::json> records;
  // Each line is a JSON document by itself. The parsed object sorts its keys, so their order is
  // checked on the raw text at the end.
  for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
  // Each of the two months gives a transfer, an accessory run and then its month record, which
  // puts the months at 2 and 5.
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0]["record"], "transfer");
  EXPECT_EQ(records[0]["service"], "The \"Best\" BBS");
  EXPECT_EQ(records[0]["protocol"], "Caf\xC3\xA9");
  EXPECT_EQ(records[0]["time"], "1998-07-04T14:05");
  EXPECT_DOUBLE_EQ(records[0]["efficiency"].get<double>(), 25.0);
  EXPECT_EQ(records[1]["record"], "accessory");
  EXPECT_EQ(records[2]["record"], "month");
  EXPECT_EQ(records[2]["month"], 1);
  EXPECT_EQ(records[2]["totals"]["transfers"], 1);
  EXPECT_EQ(records[2]["totals"]["complete"], true);
  EXPECT_EQ(records[2]["services"][0]["service"], "The \"Best\" BBS");
  EXPECT_TRUE(records[2]["services"][0]["connect_seconds"].is_number());
  // The list has its twelve entries even though the only call was made with a rate of -1.
  EXPECT_EQ(records[2]["rates"].size(), 12u);
  EXPECT_EQ(records[5]["month"], 2);
  // The keys keep the order of the CSV columns.
  EXPECT_EQ(dir.read("months.json").find("{\"record\":\"transfer\",\"year\":1999,\"month\":1,\"time\":"), 0u);
}

}  // namespace
