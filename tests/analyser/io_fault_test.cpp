// A Ctrl-C that comes while an error message waits for its key: the program
// still ends with the status of the error, not that of a plain interrupt.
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

}  // namespace
