// Failures of the run's files as the user hears of them: on stderr in a batch
// run; in a message box in a terminal, and on stderr again once the terminal
// is given back. A Ctrl-C that comes while an error message waits for its
// key still leaves the status of the error.
#include <gtest/gtest.h>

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
    bool full_report;   // STATS.011 leads to /dev/full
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
    if (c.full_report) std::filesystem::create_symlink("/dev/full", run.dir / "STATS.011");

    // No key ever arrives by itself. The first wait for one brings a Ctrl-C
    // instead; every later wait brings Esc.
    std::vector<console::VideoState> waits;
    run.backend.quiet = true;
    run.backend.on_wait = [&waits](console::Console& con) {
      waits.push_back(con.video);
      if (waits.size() == 1)
        console::request_interrupt();
      else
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
      {"input missing", {"-I", "nothing.log"}, log, 1, "tallex: cannot access input file nothing.log",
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
    // A log with lines TALLEX knows says nothing of the kind.
    TallexRun run;
    run.write("COM-AND.LOG", log);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run({}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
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

}  // namespace
