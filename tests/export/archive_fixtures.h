// Small logs' months for the archive tests, and the archive read back whole.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/archive_reader.h"
#include "export/archive_writer.h"

namespace archive_fixtures {

namespace fs = std::filesystem;

// Named from the process id and the running test's name, so it can only be built while a test
// runs: outside one there is no test info. Two alive in one test would share the path, and the
// first to go would remove it from under the other.
struct ScratchDir {
  fs::path path = fs::temp_directory_path() / ("tallex-archive-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  ScratchDir() { fs::create_directories(path); }
  ~ScratchDir() { fs::remove_all(path); }
  std::string file(const char* name) const { return (path / name).string(); }
};

// Binary mode keeps the bytes as they lie on disk, for before-and-after comparisons. A file that
// cannot be opened gives an empty string, as an empty one does.
inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A month whose every figure is set and differs from its neighbours, with
// `transfers` transfer rows and a row of every other kind.
inline ArchivedMonth sample_month(int year, int month, int transfers = 2) {
  ArchivedMonth m;
  ArchiveMonth& a = m.month;
  a.year = year;
  a.month = month;
  a.complete = true;
  // Year and month make the figures differ from month to month: 1998 and 7 give 199807, so 199808
  // calls, 199809 connections and 11988420 connect seconds.
  const std::int64_t k = year * 100 + month;
  a.calls = k + 1;
  a.connections = k + 2;
  a.connect_seconds = k * 60;
  a.transfers = transfers;
  a.uploads = transfers / 2;
  a.downloads = transfers - transfers / 2;
  a.aborts = 1;
  a.accessories = 1;
  for (int i = 0; i < transfers; ++i) {
    ArchiveTransfer t;
    // Minutes run from 10 to 59 and then start again, so they need no padding; rows 0 and 50 share
    // a time and differ by ordinal, 4 and 54.
    t.at = std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month) + "-04T14:" +
           std::to_string(10 + i % 50);
    t.ordinal = 4 + i;
    t.log_date = (month < 10 ? " " : "") + std::to_string(month) + "/04/" + std::to_string(year % 100);
    t.log_time = "14:" + std::to_string(10 + i % 50);
    t.upload = i % 2 == 0;
    t.file = "FILE" + std::to_string(i) + ".ZIP";
    t.bytes = 5000000000LL + i;  // past 32 bits
    t.seconds = 100 + i;
    t.cps = t.bytes / t.seconds;
    t.reff = 97.5;
    t.ceff = 88.25;
    t.errors = i % 3;
    t.service = i % 2 ? "The \"Best\" BBS" : "Caf\xc3\xa9 Net";
    t.number = "555-0" + std::to_string(i % 10);
    t.protocol = i % 2 ? "Zmodem" : "Xmodem-1K";
    t.rate = 14400;
    // The sums grow with the rows, so the protocol row further down, which takes them over whole,
    // must be built after this loop.
    a.bytes += t.bytes;
    a.seconds += t.seconds;
    (t.upload ? a.upload_bytes : a.download_bytes) += t.bytes;
    (t.upload ? a.upload_seconds : a.download_seconds) += t.seconds;
    m.transfers.push_back(t);
  }
  // The report's side stops at 700: with 701 transfers it says 700 and the month is capped, with
  // 700 it is not.
  a.report_transfers = std::min<std::int64_t>(transfers, 700);
  a.report_aborts = 1;
  a.report_accessories = 1;
  a.capped = transfers > 700;
  // Ordinals 2 and 3 come before the transfers' 4 and up, so no two rows of a month share one. The
  // date is in July 1998 whatever month was asked for.
  m.aborts.push_back({{2, " 7/04/98", "14:05"}, "1998-07-04T14:05", false, "BIG.ARC", "Caf\xc3\xa9 Net", "555-01", "Zmodem",
                      "Carrier Has Been Dropped", 27, "COM-AND"});
  m.accessories.push_back({{3, "07/04/98", "14:07"}, "1998-07-04T14:07", "", "Editor", "NOTES.TXT", "555-01"});
  m.sums.services.push_back({"Caf\xc3\xa9 Net", 3, 3600, 1, 5000000000LL, 1, 10, 1, 92.5, false});
  m.sums.services.push_back({"Time", 1, 60, 0, 0, 0, 0, 0, 0.0, true});
  m.sums.numbers.push_back({"555-01", "Caf\xc3\xa9 Net", 4, 1, 3600});
  m.sums.protocols.push_back({"Zmodem", transfers, 1, a.bytes, a.seconds, 91.0});
  m.sums.rates.push_back({14400, 5, 3});
  return m;
}

// A log as the archive knows it: `text` is its content.
inline ArchiveLog log_of(const std::string& name, const std::string& text) {
  ArchiveLog log;
  log.name = name;
  log.size = static_cast<std::int64_t>(text.size());
  log.first_line = text.substr(0, text.find('\n'));
  // Only line ends count: a last line without one is left out of the figure, though first_line
  // takes the whole text when there is no line end at all.
  log.lines_read = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n'));
  log.head = text.substr(0, archive_head_bytes);
  return log;
}

// Stages every row of `months` and ends each; the caller finishes.
inline void stage(ArchiveWriter& writer, const std::vector<ArchivedMonth>& months) {
  std::string error;
  for (const ArchivedMonth& m : months) {
    // Rows go in before their month's end_month, which closes the month over them. A failed ASSERT
    // leaves only this function; the caller goes on.
    for (const ArchiveTransfer& t : m.transfers) ASSERT_TRUE(writer.add_transfer(t, error)) << error;
    for (const ArchiveAbort& a : m.aborts) ASSERT_TRUE(writer.add_abort(a, error)) << error;
    for (const ArchiveAccessory& a : m.accessories) ASSERT_TRUE(writer.add_accessory(a, error)) << error;
    ASSERT_TRUE(writer.end_month(m.month, m.sums, error)) << error;
  }
}

// The ways a writer lands its rows: either landing, the rows inserted by
// a writer thread or inline.
struct WriterMode {
  ArchiveLanding landing;
  bool threaded;
  const char* name;
};
// Tests pick modes by index (0 and 2 are the threaded ones, 3 is direct and inline), so the order
// must stay.
inline constexpr WriterMode writer_modes[] = {{ArchiveLanding::staged, true, "staged, threaded"},
                                              {ArchiveLanding::staged, false, "staged, inline"},
                                              {ArchiveLanding::direct, true, "direct, threaded"},
                                              {ArchiveLanding::direct, false, "direct, inline"}};

// EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value; after a
// failed open the later calls still run.
inline ArchiveImport import(const std::string& path, const ArchiveLog& log, const std::vector<ArchivedMonth>& months,
                            WriterMode mode = writer_modes[0]) {
  ArchiveWriter writer(mode.landing, mode.threaded);
  std::string error;
  ArchiveImport result;
  EXPECT_TRUE(writer.open(path, error)) << error;
  stage(writer, months);
  EXPECT_TRUE(writer.finish(log, result, error)) << error;
  return result;
}

// The archive's logs and months (by year, month, log) as read back.
struct ArchiveContent {
  std::vector<ArchiveLog> logs;
  std::vector<ArchivedMonth> months;
  bool operator==(const ArchiveContent&) const = default;
};

inline ArchiveContent read_back(const std::string& path, ArchiveMonthRange range = {}) {
  ArchiveContent content;
  ArchiveReader reader;
  std::string error;
  EXPECT_TRUE(reader.open(path, error)) << error;
  EXPECT_TRUE(reader.read_logs(content.logs, error)) << error;
  EXPECT_TRUE(reader.read_months(range, [&](const ArchivedMonth& m) { content.months.push_back(m); }, error))
      << error;
  return content;
}

}  // namespace archive_fixtures
