// Whole runs with the options for archives: year folders, a month range,
// the log from a pipe or gzip data, and the exports left at the end.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "analyser/tallex.h"
#include "gzip_data.h"
#include "log_lines.h"
#include "support/tallex_run.h"

namespace {

using test_support::TallexRun;
namespace L = tallex_test;
using tallex_test::gzip;

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Reports of a run with the stamp line's clock masked.
std::string report_text(const TallexRun& run, const std::string& name) {
  std::string text = run.read(name);
  const std::size_t at = text.find("\r\nTALLEX 2.6 ");
  if (at != std::string::npos) text.erase(at, text.find("\r\n", at + 2) - at);
  return text;
}

// November 1989, November 1999 (the same month ten years on: another month
// when years are kept apart), January 2000 and March 2000.
const std::string kDecadeLog = L::download_call("11/05/89", "OLDBBS") + L::download_call("11/06/89", "OLDBBS") +
                               L::download_call("11/05/99", "NEWBBS") + L::download_call("01/02/00", "Y2KBBS") +
                               L::download_call("03/04/00", "MARBBS");

TEST(YearFolders, TheSameMonthOfTwoDecadesGetsTwoReports) {
  TallexRun run;
  run.write("COM-AND.LOG", kDecadeLog);
  std::filesystem::create_directory(run.dir / "out");
  run.t->archive.by_year = true;
  ASSERT_EQ(run.run({"-o", "out"}), 0);
  EXPECT_EQ(run.files("out"), (std::vector<std::string>{"1989", "1999", "2000"}));
  EXPECT_EQ(run.files("out/2000"), (std::vector<std::string>{"STATS.010", "STATS.030"}));
  const std::string old = run.read("out/1989/STATS.119"), young = run.read("out/1999/STATS.119");
  EXPECT_EQ(count(old, "OLDBBS"), 2);  // the service row and its number's row
  EXPECT_EQ(count(old, "NEWBBS"), 0);
  EXPECT_EQ(count(young, "NEWBBS"), 2);
  EXPECT_EQ(count(young, "TALLEX 2.6"), 1);

  // Without the option both Novembers are one month, as ever.
  TallexRun flat;
  flat.write("COM-AND.LOG", kDecadeLog);
  ASSERT_EQ(flat.run({}), 0);
  const std::string both = flat.read("STATS.119");
  EXPECT_EQ(count(both, "TALLEX 2.6"), 1);
  EXPECT_NE(both.find("NEWBBS"), std::string::npos);
}

TEST(YearFolders, AccumulatedRunAndAMonthComingBack) {
  TallexRun accumulated;
  accumulated.write("COM-AND.LOG", kDecadeLog);
  accumulated.t->archive.by_year = true;
  ASSERT_EQ(accumulated.run({"-a"}), 0);
  EXPECT_EQ(accumulated.files(), (std::vector<std::string>{"1989", "COM-AND.LOG"}));
  EXPECT_EQ(accumulated.files("1989"), (std::vector<std::string>{"STATS.119"}));
  EXPECT_NE(accumulated.read("1989/STATS.119").find("MARBBS"), std::string::npos);

  // A log that goes back in time within a year adds to the report it wrote.
  TallexRun back;
  back.write("COM-AND.LOG", L::download_call("03/01/90", "FIRST") + L::download_call("04/01/90", "APRIL") + L::download_call("03/09/90", "AGAIN"));
  back.t->archive.by_year = true;
  ASSERT_EQ(back.run({}), 0);
  const std::string march = back.read("1990/STATS.030");
  EXPECT_EQ(count(march, "TALLEX 2.6"), 2);
  EXPECT_NE(march.find("AGAIN"), std::string::npos);
}

TEST(YearFolders, AMonthWithoutAReadableYearGoesIntoYearNought) {
  TallexRun run;
  run.write("COM-AND.LOG", L::download_call("11/05/8x", "NOYEAR") + L::download_call(" 1/05/ 9", "PADDED"));
  run.t->archive.by_year = true;
  run.t->archive.csv_dir = "csv";
  ASSERT_EQ(run.run({}), 0);
  EXPECT_TRUE(run.exists("0000/STATS.11x"));
  EXPECT_TRUE(run.exists("2009/STATS.019"));  // a blank-padded year is read
  const std::string months = run.read("csv/months.csv");
  EXPECT_NE(months.find("\n0,11,"), std::string::npos);
  EXPECT_NE(months.find("\n2009,1,"), std::string::npos);
}

TEST(YearFolders, AFolderThatCannotBeMadeIsAReportThatCannotBeOpened) {
  TallexRun run;
  run.write("COM-AND.LOG", kDecadeLog);
  run.write("1989", "a file where the folder would go");
  run.t->archive.by_year = true;
  EXPECT_EQ(run.run({}), 1);
  EXPECT_EQ(run.screens_showing(" Cannot Open Output Path [1989/STATS.119] "), 1);
}

int month_number(int year, int month) { return year * 12 + month - 1; }

// Months Dec 1989, Jan 1990, Feb 1990, May 1990, Jan 1991; each call's
// service is named after its month.
const std::string kRangeLog = L::download_call("12/10/89", "DEC89") + L::download_call("01/10/90", "JAN90") + L::download_call("02/10/90", "FEB90") +
                              L::download_call("05/10/90", "MAY90") + L::download_call("01/10/91", "JAN91");

TEST(MonthRange, OnlyTheMonthsInRangeAreReported) {
  const struct {
    int first, last;  // 0: open
    std::vector<std::string> reports;
  } cases[] = {
      {month_number(1990, 1), month_number(1990, 2), {"STATS.010", "STATS.020"}},               // inside a year
      {month_number(1989, 12), month_number(1990, 1), {"STATS.010", "STATS.129"}},              // across years
      {month_number(1990, 3), 0, {"STATS.011", "STATS.050"}},                                   // no end
      {0, month_number(1989, 12), {"STATS.129"}},                                               // no start
      {month_number(1990, 3), month_number(1990, 4), {}},                                       // nothing in it
  };
  for (const auto& c : cases) {
    TallexRun run;
    run.write("COM-AND.LOG", kRangeLog);
    std::filesystem::create_directory(run.dir / "out");
    if (c.first) run.t->archive.range.first = c.first;
    if (c.last) run.t->archive.range.last = c.last;
    ASSERT_EQ(run.run({"-o", "out"}), 0);
    EXPECT_EQ(run.files("out"), c.reports) << c.first << ".." << c.last;
  }
}

TEST(MonthRange, LinesOutsideCountNowhereButUndatedLinesStay) {
  TallexRun run;
  // A February call whose disconnect falls in March, outside the range; then
  // an undated call, which stays in the month in hand.
  run.write("COM-AND.LOG", L::loaded("02/27/90") + L::connect("02/27/90", "LATE") + L::disconnect("03/01/90") +
                               L::connect("03/02/90", "MARCH") + L::connect("xx/xx/xx", "UNDATED"));
  run.t->archive.range.last = month_number(1990, 2);
  ASSERT_EQ(run.run({}), 0);
  EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG", "STATS.020"}));
  const StatisticsStore& st = run.t->stats.store;
  EXPECT_EQ(st.totals.call_count, 2);
  EXPECT_EQ(st.services[0].connect_seconds, 0);  // the disconnect was passed over
  EXPECT_STREQ(st.services[1].name, "UNDATED             ");
  // The viewer stops once, at the end: March changed no month.
  EXPECT_EQ(run.key_reads(), 1);
}

TEST(LogInput, GzipLogsReadAsTheirText) {
  TallexRun plain, packed;
  plain.write("COM-AND.LOG", kRangeLog);
  packed.write("old.log.gz", gzip(kRangeLog));
  ASSERT_EQ(plain.run({}), 0);
  ASSERT_EQ(packed.run({"-i", "old.log.gz"}), 0);
  for (const char* name : {"STATS.129", "STATS.010", "STATS.020", "STATS.050", "STATS.011"})
    EXPECT_EQ(report_text(packed, name), report_text(plain, name)) << name;
}

TEST(LogInput, CorruptOrCutGzipIsAReadError) {
  const std::string packed = gzip(kRangeLog);
  std::string corrupt = packed;
  corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x55);
  for (const std::string& data : {packed.substr(0, packed.size() * 2 / 3), corrupt, packed.substr(0, 10)}) {
    TallexRun run;
    run.write("old.log.gz", data);
    EXPECT_EQ(run.run({"-i", "old.log.gz"}), 1);
    EXPECT_EQ(run.screens_showing(" Cannot Read Input File [old.log.gz] "), 1);
  }
  // What was read before the cut is reported.
  TallexRun cut;
  cut.write("old.log.gz", packed.substr(0, packed.size() * 2 / 3));
  EXPECT_EQ(cut.run({"-i", "old.log.gz"}), 1);
  EXPECT_TRUE(cut.exists("STATS.129"));
}

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void ignore_signal(int) {}

// Runs with "-I -" on a pipe that a thread fills with `data`. With
// `interrupted`, the thread stops halfway and cuts the waiting read short
// with signals (a terminal's SIGWINCH, say) before it writes the rest.
int run_on_pipe(TallexRun& run, const std::string& data, std::vector<std::string> args, bool interrupted = false) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  struct sigaction action {};
  action.sa_handler = ignore_signal;  // no SA_RESTART: a blocked read returns EINTR
  struct sigaction before {};
  ::sigaction(SIGUSR2, &action, &before);
  const pthread_t reader = ::pthread_self();
  std::thread writer([&data, fd = fds[1], interrupted, reader] {
    const std::size_t half = interrupted ? data.size() / 2 : data.size();
    write_all(fd, data.data(), half);
    for (int i = 0; interrupted && i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ::pthread_kill(reader, SIGUSR2);
    }
    write_all(fd, data.data() + half, data.size() - half);
    ::close(fd);
  });
  run.t->archive.log_fd = fds[0];
  args.insert(args.end(), {"-I", "-"});
  const int status = run.run(args);
  writer.join();
  ::close(fds[0]);
  ::sigaction(SIGUSR2, &before, nullptr);
  return status;
}

TEST(LogInput, StandardInputTakesPlainTextAndGzip) {
  // Big enough that the pipe is read in many pieces.
  std::string log;
  for (int day = 10; day < 28; ++day)
    for (int i = 0; i < 40; ++i) log += L::download_call("02/" + std::to_string(day) + "/90", "SERVICE" + std::to_string(i % 7));
  TallexRun file;
  file.write("COM-AND.LOG", log);
  ASSERT_EQ(file.run({}), 0);
  for (const std::string& data : {log, gzip(log)}) {
    for (const bool interrupted : {false, true}) {
      TallexRun piped;
      ASSERT_EQ(run_on_pipe(piped, data, {}, interrupted), 0) << interrupted;
      EXPECT_EQ(report_text(piped, "STATS.020"), report_text(file, "STATS.020")) << interrupted;
    }
  }
  TallexRun cut;
  const std::string packed = gzip(log);
  EXPECT_EQ(run_on_pipe(cut, packed.substr(0, packed.size() / 2), {}), 1);
  EXPECT_EQ(cut.screens_showing(" Cannot Read Input File [-] "), 1);
}

TEST(Exports, FilesTakeTheirNamesAtTheEnd) {
  TallexRun run("Esc");
  run.write("COM-AND.LOG", kRangeLog);
  run.t->archive.csv_dir = "csv";
  run.t->archive.json_path = "months.json";
  run.write("months.json", "an earlier run's file\n");
  std::vector<std::string> during;
  run.backend.on_key_read = [&](int n) {
    if (n == 2) during = run.files("csv");
  };
  ASSERT_EQ(run.run({}), 0);
  // At the second month change only temporaries were there, and the old file stayed.
  ASSERT_EQ(during.size(), 8u);
  for (const std::string& name : during) EXPECT_EQ(name.rfind(".tallex-", 0), 0u) << name;
  EXPECT_EQ(run.files("csv"), (std::vector<std::string>{"aborts.csv", "accessories.csv", "months.csv", "numbers.csv",
                                                        "protocols.csv", "rates.csv", "services.csv",
                                                        "transfers.csv"}));
  const std::string months = run.read("csv/months.csv");
  EXPECT_EQ(count(months, "\n"), 6);  // the header and five months
  EXPECT_EQ(months.find("1989,12,"), months.find('\n') + 1);
  EXPECT_NE(months.find("\n1991,1,"), std::string::npos);
  EXPECT_EQ(count(run.read("months.json"), "{\"record\":\"month\","), 5);
  EXPECT_NE(run.read("months.json").find("{\"record\":\"month\",\"year\":1989,\"month\":12,"), std::string::npos);
}

TEST(Exports, AnAccumulatedRunIsOneMonthLabelledWithTheFirst) {
  TallexRun run;
  run.write("COM-AND.LOG", kRangeLog);
  run.t->archive.csv_dir = "csv";
  ASSERT_EQ(run.run({"-a"}), 0);
  const std::string months = run.read("csv/months.csv");
  EXPECT_EQ(count(months, "\n"), 2);
  // The log ended in the month open: the one set of figures is not a whole month.
  EXPECT_EQ(months.substr(months.find('\n') + 1, 28), "1989,12,false,false,5,1,5,5,");
  EXPECT_EQ(count(run.read("csv/services.csv"), "\n1989,12,"), 5);
}

TEST(Exports, AnExportThatCannotBeOpenedEndsTheRun) {
  TallexRun run;
  run.write("COM-AND.LOG", kRangeLog);
  run.write("csv", "a file, not a folder");
  run.t->archive.csv_dir = "csv";
  EXPECT_EQ(run.run({}), 1);
  EXPECT_EQ(run.screens_showing(" Cannot Open Output Path [csv: Not a directory] "), 1);
  EXPECT_FALSE(run.exists("STATS.129"));
}

}  // namespace
