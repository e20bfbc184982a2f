// Failures of the run's files as the user hears of them: on stderr in a batch
// run; in a message box in a terminal, and on stderr again once the terminal
// is given back. A Ctrl-C that comes while an error message waits for its
// key still leaves the status of the error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log_lines.h"
#include "support/tallex_run.h"

namespace {

namespace L = tallex_test;
using test_support::shows;
using test_support::TallexRun;

TEST(ErrorMessageInterrupted, KeepsTheErrorExitStatus) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool terminal;
    bool unwritable;    // a directory takes STATS.011's name at the first wait
    std::size_t at;     // the wait (from 0) that shows the message
    const char* message;
  } cases[] = {
      {"input missing", {"-I", "nothing.log"}, false, false, 0, " Cannot Access Input File [nothing.log] "},
      {"input a directory", {"-I", "logs"}, false, false, 0, " Cannot Open Input Path [logs] "},
      {"report directory missing", {"-O", "missing"}, false, false, 0, " Cannot Open Output Path [missing/STATS.011] "},
      // Ctrl-C in the last viewer; the report it writes cannot be written.
      {"report not written", {"-A"}, true, true, 1, " Cannot Write Report [STATS.011] "},
  };
  for (const auto& c : cases) {
    TallexRun run;
    std::filesystem::create_directory(run.dir / "logs");
    run.write("COM-AND.LOG", L::loaded("01/05/91") + L::connect("01/05/91", "JANSERV") +
                             L::disconnect("01/05/91") + L::loaded("02/03/91"));

    // No key ever arrives by itself. The first wait for one brings a Ctrl-C
    // instead; every later wait brings Esc.
    std::vector<console::VideoState> waits;
    run.backend.quiet = true;
    run.backend.on_wait = [&waits, &run, &c](console::Console& con) {
      waits.push_back(con.video);
      if (waits.size() == 1) {
        if (c.unwritable) std::filesystem::create_directory(run.dir / "STATS.011");
        console::request_interrupt();
      } else
        con.keyboard.push_back(27);
    };
    run.t->batch = !c.terminal;

    testing::internal::CaptureStderr();
    const int status = run.run(c.args);
    testing::internal::GetCapturedStderr();
    console::take_interrupt_request();  // none may be left for the next case

    EXPECT_EQ(status, 1) << c.name;
    ASSERT_GT(waits.size(), c.at) << c.name;
    EXPECT_TRUE(shows(waits[c.at], c.message)) << c.name << ": the message was not up at the Ctrl-C";
  }
}

TEST(ErrorPath, BatchWritesAtOnceTerminalRepeatsAfterTheRun) {
  const std::string log = L::loaded("01/05/91") + L::connect("01/05/91", "JANSERV") + L::disconnect("01/05/91");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string content;  // of COM-AND.LOG
    int status;
    const char* line;
    const char* box;  // nullptr: none
  } cases[] = {
      {"input missing", {"-I", "nothing.log"}, log, 1, "tallex: cannot access input file nothing.log: No such file or directory",
       " Cannot Access Input File [nothing.log] "},
      {"report directory missing", {"-O", "missing"}, log, 1,
       "tallex: cannot open report missing/STATS.011: No such file or directory",
       " Cannot Open Output Path [missing/STATS.011] "},
      {"no log lines", {}, "root:x:0:0:root:/root:/bin/sh\n\x1f\x8b\x08", 0,
       "tallex: no COM-AND log lines in COM-AND.LOG", nullptr},
  };
  for (const bool batch : {true, false}) {
    for (const auto& c : cases) {
      const std::string name = std::string(c.name) + (batch ? " (batch)" : " (terminal)");
      TallexRun run;
      run.t->batch = batch;
      run.write("COM-AND.LOG", c.content);
      testing::internal::CaptureStderr();
      EXPECT_EQ(run.run(c.args), c.status) << name;
      const std::string during = testing::internal::GetCapturedStderr();
      testing::internal::CaptureStderr();
      write_kept_lines(*run.t);
      const std::string after = testing::internal::GetCapturedStderr();
      // One line each, and only once.
      EXPECT_EQ(batch ? during : after, std::string(c.line) + "\n") << name;
      EXPECT_EQ(batch ? after : during, "") << name;
      if (c.box) {
        EXPECT_EQ(run.screens_showing(c.box), 1) << name;
      }
    }
  }
  {
    // Lines that --from passed over are named as such, not as lines TALLEX
    // does not know.
    TallexRun run;
    run.write("COM-AND.LOG", log);
    run.t->archive.range.first = 1992 * 12;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run({}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tallex: no COM-AND log lines in COM-AND.LOG from 1992-01\n");
  }
  {
    // A log with lines TALLEX knows says nothing of the kind.
    TallexRun run;
    run.write("COM-AND.LOG", log);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run({}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST(ErrorPath, APrinterFailureIsRepeatedOnStderrToo) {
  TallexRun run("F8");
  run.t->batch = false;
  run.write("COM-AND.LOG", L::loaded("01/05/91") + L::connect("01/05/91", "JANSERV") + L::disconnect("01/05/91"));
  std::filesystem::create_directory(run.dir / "printer.prn");
  testing::internal::CaptureStderr();
  EXPECT_EQ(run.run({}), 0);  // printing is no part of the run's output
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(run.screens_showing(" Cannot Open Printer ["), 1);
  EXPECT_EQ(run.t->kept_lines,
            std::vector<std::string>{"tallex: cannot open printer " + (run.dir / "printer.prn").string() + ": Is a directory"});
}

TEST(ErrorPath, WindowPoolFailureIsToldThroughTheRun) {
  TallexRun run;
  run.write("COM-AND.LOG", L::loaded("01/05/91"));
  run.t->win.fail_pool_from = 0;
  testing::internal::CaptureStderr();
  run.run({});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Could not malloc (2000) bytes for window: ", 0), 0u) << err;
}

// One month with a connection to JANSERV.
std::string january() { return L::loaded("01/05/91") + L::connect("01/05/91", "JANSERV") + L::disconnect("01/05/91"); }

TEST(ReportFiles, ALinkAtAReportNameIsReplacedNotFollowed) {
  for (const char* target : {"victim.txt", "/dev/full"}) {
    TallexRun run;
    run.write("COM-AND.LOG", january());
    run.write("victim.txt", "keep me\n");
    std::filesystem::create_symlink(target, run.dir / "STATS.011");
    EXPECT_EQ(run.run({}), 0) << target;
    EXPECT_FALSE(std::filesystem::is_symlink(run.dir / "STATS.011")) << target;
    EXPECT_NE(run.read("STATS.011").find("JANSERV"), std::string::npos) << target;
    EXPECT_EQ(run.read("victim.txt"), "keep me\n");
    EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG", "STATS.011", "victim.txt"})) << target;
  }
}

TEST(ReportFiles, OnlyAReportThisRunPutInPlaceIsAddedTo) {
  // January 1991's report cannot be put in place (a directory holds the
  // name meanwhile), so the old report is what the name has when January
  // 2001 comes: that one is replaced, not added to.
  TallexRun run;
  run.write("COM-AND.LOG", january() + L::loaded("02/05/91") + L::loaded("01/05/01") +
                               L::connect("01/05/01", "LATERJAN") + L::disconnect("01/05/01"));
  run.write("STATS.011", "OLD REPORT");
  // The name changes between key reads: January is put in place at its month change.
  run.t->reports_beside = false;
  const auto name = run.dir / "STATS.011", aside = run.dir / "aside";
  run.backend.on_key_read = [&](int n) {
    if (n == 1) {
      std::filesystem::rename(name, aside);
      std::filesystem::create_directory(name);
    } else if (n == 2) {
      std::filesystem::remove(name);
      std::filesystem::rename(aside, name);
    }
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(run.run({}), 1);
  testing::internal::GetCapturedStderr();
  const std::string report = run.read("STATS.011");
  EXPECT_EQ(report.find("OLD REPORT"), std::string::npos);
  EXPECT_EQ(report.find("JANSERV"), std::string::npos);
  EXPECT_NE(report.find("LATERJAN"), std::string::npos);
}

TEST(ReportFiles, AReportNameThatIsTheInputIsRefused) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* log;    // where the log is written
    const char* other;  // a second name for it (a hard link), or nullptr
    const char* box;
  } cases[] = {
      {"the log has a report's name", {"-I", "o/STATS.011", "-O", "o"}, "o/STATS.011", nullptr,
       " Output Path Is The Input File [o/STATS.011] "},
      {"the report name is a hard link to the log", {"-I", "COM-AND.LOG"}, "COM-AND.LOG", "STATS.011",
       " Output Path Is The Input File [STATS.011] "},
  };
  for (const auto& c : cases) {
    TallexRun run;
    run.write(c.log, january());
    if (c.other) std::filesystem::create_hard_link(run.dir / c.log, run.dir / c.other);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run(c.args), 1) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tallex: will not write report "), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(run.screens_showing(c.box), 1) << c.name;
    EXPECT_EQ(run.read(c.log), january()) << c.name;
  }
  {
    // A symbolic link to the log is only a name: it is replaced, the log stays.
    TallexRun run;
    run.write("COM-AND.LOG", january());
    std::filesystem::create_symlink("COM-AND.LOG", run.dir / "STATS.011");
    EXPECT_EQ(run.run({}), 0);
    EXPECT_EQ(run.read("COM-AND.LOG"), january());
    EXPECT_NE(run.read("STATS.011").find("JANSERV"), std::string::npos);
  }
}

TEST(ReportFiles, StaleTemporariesOfThisProgramAreRemoved) {
  TallexRun run;
  run.write("COM-AND.LOG", january());
  run.write("o/.tallex-STATS.011.Ab3xY9", "left by a killed run");
  run.write("o/.tallex-STATS.021.held00", "a running program's");
  run.write("o/.tallex-notes", "not of our naming");
  const int held = ::open((run.dir / "o/.tallex-STATS.021.held00").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(run.run({"-O", "o"}), 0);
  ::close(held);
  EXPECT_EQ(run.files("o"), (std::vector<std::string>{".tallex-STATS.021.held00", ".tallex-notes", "STATS.011"}));
}

// The text inside the box of a screen (rows 4 to 22 between the frame
// columns), its lines put together without blanks.
std::string box_text(const console::VideoState& screen) {
  std::string text;
  for (int row = 4; row <= 22; ++row)
    for (char c : TallexRun::text(screen, row, 11, 58))
      if (c != ' ') text.push_back(c);
  return text;
}

TEST(LongPaths, AMessageBoxHoldsTheWholeMessage) {
  // Whole up to what a box holds; longer ones show their start and end.
  for (const std::size_t length : {200u, 1000u, 4000u}) {
    const std::string path = std::string(length - 8, 'p') + "/end.log";
    TallexRun run;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run({"-I", path}), 1) << length;
    // A name of more than 255 characters cannot exist: the system says why.
    const char* why = length < 256 ? "No such file or directory" : "File name too long";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tallex: cannot access input file " + path + ": " + why + "\n");
    ASSERT_EQ(run.screens.size(), 1u) << length;
    const std::string shown = length <= 900 ? path : path.substr(0, 440) + "..." + path.substr(length - 457);
    EXPECT_NE(box_text(run.screens[0]).find("CannotAccessInputFile[" + shown + "]"), std::string::npos) << length;
  }
}

}  // namespace
