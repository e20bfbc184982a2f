/*
 * Runs the log analyser over small logs in the run's own directory and checks what a change of
 * month, a sink, an error or an interrupt leaves behind: exit status, report files, screens and
 * key reads. Logs are joined from helper lines, TallexRun::run takes the arguments, and the
 * recorded screens and files are examined afterwards. Two places skip run and work on the driver
 * after prepare: one feeds lines to a sink, the other calls month_rollover itself. Interrupts are
 * requested through free functions and not through a run, so the tests that raise one also check
 * that none stays pending.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analyser/tallex.h"
#include "log_lines.h"
#include "support/tallex_run.h"

namespace {

using test_support::TallexRun;
namespace L = tallex_test;

// One connection of a month, to a service named after the month.
std::string month_of_calls(const std::string& mm, const std::string& service) {
  // Day and year are fixed, so only the month tells two of these calls apart: "01" gives 01/15/91.
  const std::string date = mm + "/15/91";
  return L::loaded(date) + L::connect(date, service) + L::transfer(date, "Dnl") + L::disconnect(date);
}

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(MonthRollover, EachMonthGetsItsOwnReport) {
  TallexRun run;
  run.write("COM-AND.LOG", month_of_calls("01", "JANSERV") + month_of_calls("02", "FEBSERV") +
                               month_of_calls("03", "MARSERV"));
  // The report directory has to exist beforehand; a missing one ends the run with status 1, as
  // TitleNamesTheMonth shows.
  std::filesystem::create_directory(run.dir / "out");
  EXPECT_EQ(run.run({"-o", "out"}), 0);
  // The extension is the two-digit month followed by the last digit of the year: 01/15/91 gives
  // 011.
  EXPECT_EQ(run.files("out"), (std::vector<std::string>{"STATS.011", "STATS.021", "STATS.031"}));
  const std::string jan = run.read("out/STATS.011"), feb = run.read("out/STATS.021"),
                    mar = run.read("out/STATS.031");
  EXPECT_NE(jan.find("JANSERV"), std::string::npos);
  EXPECT_EQ(jan.find("FEBSERV"), std::string::npos);
  EXPECT_NE(feb.find("FEBSERV"), std::string::npos);
  EXPECT_EQ(feb.find("JANSERV"), std::string::npos);
  EXPECT_NE(mar.find("MARSERV"), std::string::npos);
  // The viewer after January, after February and at the end.
  EXPECT_EQ(run.key_reads(), 3);
  // Only the two viewers with more log after them offer to continue. The one at the end does not,
  // so three key reads go with two such screens.
  EXPECT_EQ(run.screens_showing(" ESC to Continue "), 2);
  EXPECT_EQ(run.screens_showing("Jan Completed"), 1);
  EXPECT_EQ(run.screens_showing("Mar Completed"), 1);
}

TEST(MonthRollover, AccumulateWritesOneReportAtTheEnd) {
  TallexRun run;
  run.write("COM-AND.LOG", month_of_calls("01", "JANSERV") + month_of_calls("02", "FEBSERV") +
                               month_of_calls("03", "MARSERV"));
  EXPECT_EQ(run.run({"-A"}), 0);
  EXPECT_FALSE(run.exists("STATS.021"));
  EXPECT_FALSE(run.exists("STATS.031"));
  // The single report is named after the first month, though it holds the calls of all three.
  const std::string all = run.read("STATS.011");
  for (const char* service : {"JANSERV", "FEBSERV", "MARSERV"}) EXPECT_NE(all.find(service), std::string::npos);
  EXPECT_EQ(run.key_reads(), 1);
  EXPECT_EQ(run.screens_showing(" ESC to Continue "), 0);
}

TEST(MonthRollover, TerminateAtTheFirstChangeEndsTheRun) {
  TallexRun run("F10");
  run.write("COM-AND.LOG", month_of_calls("01", "JANSERV") + month_of_calls("02", "FEBSERV") +
                               month_of_calls("03", "MARSERV"));
  EXPECT_EQ(run.run({}), 0);
  // F10 at January's viewer stops the run before February's report exists, so STATS.021 is absent.
  // The status is still 0, since ending early by choice is no failure.
  EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG", "STATS.011"}));
  const std::string jan = run.read("STATS.011");
  EXPECT_NE(jan.find("JANSERV"), std::string::npos);
  EXPECT_EQ(jan.find("FEBSERV"), std::string::npos);
  EXPECT_EQ(run.key_reads(), 1);  // no viewer again
  EXPECT_EQ(run.t->driver.exit_requested, MenuResult::Terminate);
}

TEST(MonthRollover, MalformedMonthStaysInTheMonthInHand) {
  TallexRun run;
  // Before any valid date: recorded, but no report is opened for it. An
  // empty date never takes its month from the time that follows it.
  run.write("COM-AND.LOG", L::connect("xx/15/91", "EARLYSERV") + L::disconnect("xx/15/91") +
                               L::connect("        ", "BLANKSERV") + L::disconnect("        ") +
                               month_of_calls("02", "FEBSERV") + L::connect("13/15/91", "BADSERV") +
                               L::disconnect("13/15/91") + L::connect("00/15/91", "ZEROSERV"));
  EXPECT_EQ(run.run({}), 0);
  // The months xx, blank, 13 and 00 open no report. Calls before the first valid date are counted
  // in February's, and the badly dated ones after it stay there too.
  EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG", "STATS.021"}));
  const std::string feb = run.read("STATS.021");
  for (const char* service : {"EARLYSERV", "BLANKSERV", "FEBSERV", "BADSERV", "ZEROSERV"})
    EXPECT_NE(feb.find(service), std::string::npos) << service;
  EXPECT_EQ(run.key_reads(), 1);
}

TEST(MonthRollover, SameNameInOneRunAppendsButAnOldFileIsReplaced) {
  TallexRun run;
  run.write("STATS.011", "LEFT BY AN EARLIER RUN\r\n");
  // Dates going back, and the same month ten years on.
  run.write("COM-AND.LOG", month_of_calls("01", "FIRSTJAN") + month_of_calls("02", "FEBSERV") +
                               month_of_calls("01", "SECONDJAN") +
                               L::loaded("01/15/01") + L::connect("03/15/01", "MARSERV"));
  EXPECT_EQ(run.run({}), 0);
  const std::string jan = run.read("STATS.011");
  EXPECT_EQ(jan.find("LEFT BY AN EARLIER RUN"), std::string::npos);
  EXPECT_NE(jan.find("FIRSTJAN"), std::string::npos);
  EXPECT_NE(jan.find("SECONDJAN"), std::string::npos);
  // The log comes to January a second time by going back from February. The line of 01/15/01 then
  // has the same month and the same file name, yet adds no third stamp: a change of year alone
  // starts no new report here.
  EXPECT_EQ(count(jan, "\nTALLEX 2.6 "), 2);  // two stamp lines: two reports, one after the other
  EXPECT_LT(jan.find("FIRSTJAN"), jan.find("SECONDJAN"));
  EXPECT_EQ(run.read("STATS.021").find("SECONDJAN"), std::string::npos);
}

TEST(MonthRollover, TitleNamesTheMonth) {
  for (const std::uint8_t mode : {std::uint8_t{3}, std::uint8_t{7}}) {
    // Mode 3 is a colour text screen and mode 7 the monochrome one, so the title's attribute is
    // expected to differ between them.
    TallexRun run("", mode);
    run.write("COM-AND.LOG", L::loaded("03/15/91") + L::loaded("03/16/92"));
    // The message box of a missing report directory shows the title as it stands.
    EXPECT_EQ(run.run({"-O", "missing"}), 1);
    ASSERT_EQ(run.screens.size(), 1u);
    const auto& screen = run.screens[0];
    EXPECT_EQ(TallexRun::text(screen, 1, 21, 24), "Processing Input For Mar");
    EXPECT_EQ(TallexRun::attr(screen, 1, 21), mode == 7 ? 0x87 : 0x8E);
    EXPECT_NE(TallexRun::text(screen, 4, 0, 80).find(" Cannot Open Output Path [missing/STATS.031] "),
              std::string::npos);
    EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG"}));
    // Ending at the box must also let go of the log, so the driver has no input set any more.
    EXPECT_EQ(run.t->driver.input, nullptr);
  }
}

// A sink of the list: what it is told, in order.
struct SeenSink : MonthSink {
  explicit SeenSink(std::vector<std::string>& l) : log(l) {}
  // Entries go straight into the caller's vector, which must still exist whenever one of the
  // callbacks runs.
  std::vector<std::string>& log;
  static std::string label(const LogMonth& m) { return std::to_string(m.year) + "-" + std::to_string(m.month); }
  // Makes December 1991 and December 1992 two months, where the report alone would run them
  // together.
  bool keeps_years_apart() const override { return true; }
  bool takes_events() const override { return true; }
  bool begin_month(const MonthStart& m, SinkError&) override {
    // Keeps only the file name, "STATS.121" of a longer path. With no slash, rfind gives npos, and
    // npos + 1 wraps to 0, so the whole text is kept.
    log.push_back("begin " + label(m.month) + " " + m.report_path.substr(m.report_path.rfind('/') + 1));
    return true;
  }
  bool write_month(const FinishedMonth& m, SinkError&) override {
    log.push_back("month " + label(m.first) + " to " + label(m.last));
    return true;
  }
  void transferred(const TransferEvent& e) override { log.push_back("transfer " + std::string(e.file)); }
};

TEST(MonthSinks, ASinkIsToldEachMonthLabelledByTheMonthItsFiguresBeganInAndEachEvent) {
  const struct {
    bool accumulate;
    std::vector<std::string> told;
  } cases[] = {
      {false,
       {"begin 1991-12 STATS.121", "transfer A.ZIP", "month 1991-12 to 1991-12", "begin 1992-12 STATS.122",
        "transfer B.ZIP", "month 1992-12 to 1992-12"}},
      {true, {"begin 1991-12 STATS.121", "transfer A.ZIP", "transfer B.ZIP", "month 1991-12 to 1992-12"}},
  };
  for (const auto& c : cases) {
    TallexRun run;
    run.t->stats.opts.accumulate = c.accumulate ? 1 : 0;
    run.prepare();
    EXPECT_EQ(run.t->stats.events, nullptr) << "the report takes no events";
    std::vector<std::string> told;
    // Added before the first line is fed, or the sink would miss the begin of December 1991. The
    // run takes the sink over, while told stays here for the comparison.
    add_sink(*run.t, std::make_unique<SeenSink>(told));
    // The same month of another year is another month: the sink labels its rows by year.
    run.feed(L::connect("12/15/91", "BOARD"));
    run.feed(L::transfer("12/15/91", "Dnl", "A.ZIP"));
    run.feed(L::connect("12/15/92", "BOARD"));
    run.feed(L::transfer("12/15/92", "Dnl", "B.ZIP"));
    // Feeding lines never reaches an end of the log, so the open month is closed by hand. The
    // second call must add no entry, or told would hold one month line too many.
    finish_month(*run.t);
    finish_month(*run.t);  // nothing open any more
    EXPECT_EQ(told, c.told) << (c.accumulate ? "-a" : "month by month");
  }
}

TEST(Driver, InputProblemsEndWithStatusOne) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"missing", {"-i", "nothing.log"}, " Cannot Access Input File [nothing.log] "},
      {"default missing", {}, " Cannot Access Input File [COM-AND.LOG] "},
      {"a directory", {"-I", "logs"}, " Cannot Open Input Path [logs] "},
  };
  for (const auto& c : cases) {
    TallexRun run;
    // Made in every case: the last one gives it as its input, and finding it alone afterwards
    // shows that no report was created.
    std::filesystem::create_directory(run.dir / "logs");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run(c.args), 1) << c.name;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tallex: "), std::string::npos) << c.name;
    ASSERT_EQ(run.screens.size(), 1u) << c.name;
    // A path that does not exist and a path that is a directory get different messages, "Cannot
    // Access" against "Cannot Open".
    EXPECT_NE(TallexRun::text(run.screens[0], 4, 0, 80).find(c.message), std::string::npos) << c.name;
    EXPECT_EQ(run.files(), (std::vector<std::string>{"logs"})) << c.name;
  }
}

TEST(Driver, CtrlCOnAnErrorBoxStillEndsWithStatusOne) {
  {
    // The request is first seen while the box about the missing log waits.
    TallexRun run;
    console::request_interrupt();
    testing::internal::CaptureStderr();
    // The error's status 1 must win over the 130 that the interrupt alone would give.
    EXPECT_EQ(run.run({"-i", "nothing.log"}), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(console::interrupt_pending());
  }
  {
    TallexRun run;
    run.prepare();
    // Since run is not called here, the handler is set by hand. It leads the interrupt into
    // driver_exit while the error is already ending the program.
    run.t->con.set_interrupt_handler([&run] { driver_exit(*run.t); });
    std::snprintf(run.t->stats.opts.output_dir, sizeof run.t->stats.opts.output_dir, "%s/missing", run.dir.c_str());
    // month_rollover works from the line in hand, so one dated March 1991 is put there directly.
    std::snprintf(run.t->classifier.line.text, sizeof run.t->classifier.line.text, "03 15 91 10 00   CONNECT BOARD");
    console::request_interrupt();
    testing::internal::CaptureStderr();
    // Stays -1 if month_rollover returns without throwing, and the check for 1 then fails.
    int status = -1;
    try {
      month_rollover(*run.t);  // the first month's report cannot open
    } catch (const console::ProgramExit& e) {
      status = e.status;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(console::interrupt_pending());
  }
}

TEST(Driver, HelpSwitchEndsWithoutOpeningAnything) {
  // Switches act in the order given. In the first row -S mono precedes -H, so the help is drawn in
  // attribute 7. In the second -h comes first, so the help still has attribute 3 and the idle
  // display adds a key read.
  const struct {
    std::vector<std::string> args;
    int key_reads;  // the help screen, then the idle display on colour
    int help_attr;
  } cases[] = {
      {{"-S", "mono", "-H", "-I", "nothing.log"}, 1, 7},
      {{"-h", "-S", "mono"}, 2, 3},
  };
  for (const auto& c : cases) {
    TallexRun run;
    // Neither nothing.log nor the default log exists in this directory, so status 0 shows that
    // help ends the run before any input is looked for.
    EXPECT_EQ(run.run(c.args), 0);
    EXPECT_EQ(run.key_reads(), c.key_reads);
    ASSERT_FALSE(run.screens.empty());
    EXPECT_EQ(TallexRun::attr(run.screens[0], 5, 75), c.help_attr);  // inside the help window
    EXPECT_EQ(run.screens_showing("Processing Input"), 0);
    EXPECT_TRUE(run.files().empty());
  }
}

TEST(Driver, ReportWriteFailureIsToldAndTheRunGoesOn) {
  // A directory takes the name of a report while its month's viewer waits,
  // so that report cannot be put in place; the other month's is written.
  const std::string log = month_of_calls("01", "JANSERV") + month_of_calls("02", "FEBSERV");
  {
    TallexRun run;
    run.write("COM-AND.LOG", log);
    run.backend.on_key_read = [&run](int n) {
      if (n == 1) std::filesystem::create_directory(run.dir / "STATS.011");
    };
    testing::internal::CaptureStderr();
    // The failure is remembered to the end: the run goes on to February and still returns 1.
    EXPECT_EQ(run.run({}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "tallex: cannot write report STATS.011: Is a directory\n");
    EXPECT_NE(run.read("STATS.021").find("FEBSERV"), std::string::npos);
    // A batch run reports the failure on stderr only; the second half switches batch off to get
    // the box.
    EXPECT_EQ(run.screens_showing("Cannot Write Report"), 0);
    EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG", "STATS.011", "STATS.021"}));  // no temporary left
  }
  {
    // In a terminal a message box says it; at the exit it stands over "Exiting".
    TallexRun run;
    run.t->batch = false;
    run.write("COM-AND.LOG", log);
    run.backend.on_key_read = [&run](int n) {
      // Key read 2 is February's viewer, the last of this log, so the failure falls into the exit
      // and not between two months.
      if (n == 2) std::filesystem::create_directory(run.dir / "STATS.021");
    };
    EXPECT_EQ(run.run({}), 1);
    EXPECT_EQ(run.screens_showing(" Cannot Write Report [STATS.021] "), 1);
    const auto& last = run.screens.back();
    EXPECT_EQ(TallexRun::text(last, 24, 0, 7), "Exiting");
    EXPECT_EQ(TallexRun::attr(last, 24, 0), 7);
    // Columns 70 to 78 of the bottom row must be blank, so no earlier text may remain at the right
    // of "Exiting".
    EXPECT_EQ(TallexRun::text(last, 24, 70, 9), std::string(9, ' '));
    EXPECT_NE(run.read("STATS.011").find("JANSERV"), std::string::npos);
  }
}

TEST(Driver, InterruptWritesTheOpenMonthAndEndsWithItsSignal) {
  const struct {
    int signal_number;  // SIGINT is also what Ctrl-C and Ctrl-Break request
    // 128 plus the signal's number, as shells report it: SIGINT is 2 and gives 130, SIGTERM is 15
    // and gives 143, SIGHUP is 1 and gives 129.
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    TallexRun run;
    run.write("COM-AND.LOG", month_of_calls("01", "JANSERV") + month_of_calls("02", "FEBSERV") +
                                 month_of_calls("03", "MARSERV"));
    // The signal comes while the viewer of January waits for its key; a
    // second one before it is handled does not change the status.
    run.backend.on_key_read = [&c](int n) {
      // Later key reads must raise nothing, or a new request could follow the one already handled.
      if (n != 1) return;
      console::request_interrupt(c.signal_number);
      // The second signal differs from the first in each case, SIGHUP after SIGTERM and SIGTERM
      // after the others, so a status taken from the later one would show.
      console::request_interrupt(c.signal_number == SIGTERM ? SIGHUP : SIGTERM);
    };
    EXPECT_EQ(run.run({}), c.status) << c.signal_number;
    EXPECT_FALSE(console::interrupt_pending());
    // The interrupt is acted on once February's report is open, so that report is written with its
    // stamp, while March is never reached.
    EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG", "STATS.011", "STATS.021"}));
    EXPECT_NE(run.read("STATS.021").find("TALLEX 2.6"), std::string::npos);
    EXPECT_EQ(run.read("STATS.021").find("FEBSERV"), std::string::npos);  // its CONNECT came after
  }
}

}  // namespace
