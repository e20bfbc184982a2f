// A Ctrl-C that comes while an error message waits for its key: the program
// still ends with the status of the error, not that of a plain interrupt.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "log_lines.h"
#include "run_harness.h"

namespace {

namespace L = tallex_test;
using tallex_test::TallexRun;

// No key ever arrives by itself. The first wait for one brings a Ctrl-C
// instead; every later wait brings Esc. The screen of each wait is kept.
class CtrlCAtFirstWait final : public console::Backend {
 public:
  void pump(console::Console&) override {}
  void wait(console::Console& con) override {
    screens.push_back(con.video);
    if (screens.size() == 1)
      console::request_interrupt();
    else
      con.keyboard.push_back(27);
  }
  void present(const console::VideoState&, bool) override {}
  std::vector<console::VideoState> screens;
};

bool shows(const console::VideoState& v, const std::string& text) {
  for (int row = 0; row < console::kRows; ++row)
    if (TallexRun::text(v, row, 0, console::kCols).find(text) != std::string::npos) return true;
  return false;
}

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
    TallexRun scratch;  // its directory and files only
    std::filesystem::create_directory(scratch.dir / "logs");
    scratch.write("COM-AND.LOG", L::loaded("01/05/91") + L::connect("01/05/91", "JANSERV") +
                                     L::disconnect("01/05/91") + L::loaded("02/03/91"));
    if (c.full_report) std::filesystem::create_symlink("/dev/full", scratch.dir / "STATS.011");

    CtrlCAtFirstWait backend;
    console::FakeClock clock{1700000000};
    console::RecordingSpeaker speaker;
    console::FilePrinter printer{(scratch.dir / "printer.prn").string()};
    console::Console con(backend, clock, speaker, printer);
    auto t = std::make_unique<Tallex>(con);
    t->batch = !c.terminal;

    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.dir);
    testing::internal::CaptureStderr();
    const int status = tallex_run(*t, c.args);
    testing::internal::GetCapturedStderr();
    std::filesystem::current_path(previous);
    console::take_interrupt_request();  // none may be left for the next case

    EXPECT_EQ(status, 1) << c.name;
    ASSERT_GT(backend.screens.size(), c.at) << c.name;
    EXPECT_TRUE(shows(backend.screens[c.at], c.message)) << c.name << ": the message was not up at the Ctrl-C";
  }
}

}  // namespace
