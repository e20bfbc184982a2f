// The built tallex program: its own options, exit statuses and batch choice.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "log_lines.h"
#include "support/tallex_run.h"

namespace {

namespace L = tallex_test;

// A status of -1 means there was no exit code, because the pipe could not be opened or the program
// did not exit normally. It matches none of the expected values.
struct Outcome {
  int status;
  std::string out;
};

// Runs the program in `dir` with stdin from /dev/null and stdout a pipe
// (so batch mode is chosen even without --batch); stderr joins stdout
// unless `stderr_to` sends it elsewhere.
Outcome run_program(const std::filesystem::path& dir, const std::string& args,
                    const std::string& stderr_to = "&1") {
  const std::string command =
      "cd '" + dir.string() + "' && exec '" TALLEX_BINARY_DIR "/tallex' " + args + " </dev/null 2>" + stderr_to;
  Outcome o{-1, {}};
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return o;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) o.out.append(buffer, n);
  const int raw = pclose(p);
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return o;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(TALLEX_BINARY_DIR "/tallex")) GTEST_SKIP() << "tallex is not built";
    const std::string date = "03/02/91";
    // The April line after the March session forces a month change, so a run that reads the whole
    // log leaves two reports, STATS.031 and STATS.041.
    scratch.write("COM-AND.LOG", L::loaded(date) + L::connect(date, "BOARD") + L::transfer(date, "Dnl") +
                                     L::disconnect(date) + L::loaded("04/01/91"));
  }
  test_support::TallexRun scratch;  // only for its directory
};

TEST_F(Program, OptionsAndExitStatuses) {
  const struct {
    const char* args;
    int status;
    const char* output;  // expected within the output
  } cases[] = {
      {"--version", 0, "TALLEX 2.6\n"},
      {"--help", 0, "-s mono "},
      {"--help -h", 0, "--trace-screens"},
      {"missing.log", 1, "cannot access input file missing.log"},  // the LOG argument is the log
      {"-- --batch", 1, "cannot access input file --batch"},       // after "--" only LOGs
      {"--keys 'F1 Bogus'", 2, "Bogus"},
      {"--batch --keys", 2, "--keys"},
      {"--batch -i missing.log", 1, "missing.log"},
      {"-O nowhere", 1, "nowhere/STATS.031"},
      // An output that cannot be opened is an output failure, not bad usage.
      {"--trace-screens nowhere/t.txt", 1, "tallex: cannot write the screen trace nowhere/t.txt: No such file"},
  };
  for (const auto& c : cases) {
    const Outcome o = run_program(scratch.dir, c.args);
    EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.out;
    EXPECT_NE(o.out.find(c.output), std::string::npos) << c.args << "\n" << o.out;
  }
  EXPECT_EQ(run_program(scratch.dir, "--version").out, "TALLEX 2.6\n");
  EXPECT_FALSE(scratch.exists("STATS.031"));
}

TEST_F(Program, UsageErrorsTellTheMessageAndWhereTheHelpIs) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--from 1995-13", "tallex: --from wants a month as YYYY-MM, not \"1995-13\""},
      {"--from=1995-13", "tallex: --from wants a month as YYYY-MM, not \"1995-13\""},
      {"--batch=yes", "tallex: --batch takes no value"},
      {"--csv", "tallex: --csv needs a value"},
      {"-i COM-AND.LOG other.log",
       "tallex: -I COM-AND.LOG and the LOG argument other.log both name the log: give one of them"},
  };
  for (const auto& c : cases) {
    const Outcome o = run_program(scratch.dir, c.args);
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_EQ(o.out, std::string(c.message) + "\nTry 'tallex --help'.\n") << c.args;
  }
  EXPECT_FALSE(scratch.exists("STATS.031"));
}

TEST_F(Program, HelpOnStandardOutput) {
  const Outcome help = run_program(scratch.dir, "--help", "/dev/null");
  ASSERT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: tallex ", 0), 0u) << help.out;
  // The switches, the options, the environment, the statuses, an example.
  for (const char* part : {"\n  -o DIR ", "\n  --from YYYY-MM ", "-- ends the options", "MONO", "NO_COLOR",
                           "ESCDELAY", "TALLEX_PRINTER ", "TALLEX_PRINTER_CHARSET", "TIMLOG", "Exit status:",
                           "\n  2 ", "Example:"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  // Without a terminal to show the help screen, -h prints the same text.
  const Outcome h = run_program(scratch.dir, "-S mono -h", "/dev/null");
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out, help.out);
  EXPECT_FALSE(scratch.exists("STATS.031"));
  // A screen trace shows the help screen: it is traced, and nothing is printed.
  const Outcome traced = run_program(scratch.dir, "--trace-screens help.txt -h", "/dev/null");
  EXPECT_EQ(traced.status, 0);
  EXPECT_EQ(traced.out, "");
  EXPECT_NE(scratch.read("help.txt").find("Any Key To Continue"), std::string::npos);
  EXPECT_FALSE(scratch.exists("STATS.031"));
}

TEST_F(Program, WithoutATerminalTheWholeLogIsRead) {
  const Outcome o = run_program(scratch.dir, "--keys 'F2 Esc' --trace-screens trace.txt -o .");
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(scratch.exists("STATS.031"));
  // The April report shows that reading went on past the month change.
  EXPECT_TRUE(scratch.exists("STATS.041"));
  const std::string trace = scratch.read("trace.txt");
  EXPECT_NE(trace.find("Mar Completed"), std::string::npos);
  EXPECT_NE(trace.find("\n----\n"), std::string::npos);
}

}  // namespace
