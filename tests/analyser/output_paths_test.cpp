// The run's outputs: refused before anything is written when two are one
// file, one is a log, or one stands where a report goes; their folders made;
// devices and FIFOs written in place.
#include "analyser/output_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analyser/tallex.h"
#include "log_lines.h"
#include "support/tallex_run.h"

namespace {

using test_support::TallexRun;
namespace L = tallex_test;
namespace fs = std::filesystem;

// November and December 1989: reports STATS.119 and STATS.129.
const std::string kLog = L::loaded("11/05/89") + L::connect("11/05/89", "BBS") + L::transfer("11/05/89", "Dnl") +
                         L::disconnect("11/05/89") + L::loaded("12/05/89") + L::connect("12/05/89", "BBS") +
                         L::disconnect("12/05/89");

// Every file under the scratch directory with its bytes.
std::vector<std::string> tree(const TallexRun& run) {
  // Entries of both kinds are listed: a file as name=bytes, any other entry by name alone, so a
  // folder that was made shows up in a comparison just as a changed byte does.
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(run.dir)) {
    // Names are taken relative to the scratch directory, so the list doesn't depend on where that
    // directory was made.
    const std::string name = fs::relative(e.path(), run.dir).string();
    // The file type is asked through links, so a symbolic link to a file is listed with its
    // target's bytes.
    out.push_back(e.is_regular_file() ? name + "=" + run.read(name) : name);
  }
  // Directory iteration has no fixed order; without the sort two equal trees could compare as
  // different.
  std::sort(out.begin(), out.end());
  return out;
}

// One case's output settings. Each member has a default, so a case names only those it sets, and
// an empty string stands for an output that is not asked for.
struct Outputs {
  std::string csv = {}, json = {}, html = {}, trace = {};
  bool by_year = false;
};

// Each case gets a fresh scratch directory with the same logs and links, so what one case writes
// can't reach the next. The outputs are set straight on the run's settings; only the log
// arguments, -I and -O go through the command line.
TEST(Outputs, ThoseThatCollideAreRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* what;
    Outputs outputs;
    std::vector<std::string> args;
    std::string expected;  // stderr; "" for a run that is not refused
  } cases[] = {
      {"an export named as a report", {.json = "out/STATS.019"}, {"-O", "out"},
       "tallex: will not write --json out/STATS.019 where a month's report goes (STATS.MMY in out)\n"},
      {"a report's name in a year folder", {.json = "out/1998/STATS.019", .by_year = true}, {"-O", "out"},
       "tallex: will not write --json out/1998/STATS.019 where a month's report goes (STATS.MMY in out/YYYY)\n"},
      {"the folder named another way", {.html = "./out/../out/STATS.129"}, {"-O", "out/"},
       "tallex: will not write --html ./out/../out/STATS.129 where a month's report goes (STATS.MMY in out/)\n"},
      {"the trace onto a report", {.trace = "STATS.119"}, {},
       "tallex: will not write --trace-screens STATS.119 where a month's report goes (STATS.MMY in .)\n"},
      {"two exports on one name", {.json = "x", .html = "x"}, {},
       "tallex: will not write --json x and --html x into one file\n"},
      {"a page over a CSV table", {.csv = "d", .html = "d/months.csv"}, {},
       "tallex: will not write --csv d/months.csv and --html d/months.csv into one file\n"},
      {"the trace through a link onto the printer file", {.trace = "printer.link"}, {},
       "tallex: will not write --trace-screens printer.link and the printer file printer.prn into one file\n"},
      {"two exports on standard output", {.json = "-", .html = "-"}, {},
       "tallex: will not write --json - and --html - into one file\n"},
      {"an export over a LOG argument", {.json = "b.log"}, {"a.log", "b.log"},
       "tallex: will not write --json b.log over the log b.log\n"},
      {"a CSV table over the log", {.csv = "."}, {"-I", "months.csv"},
       "tallex: will not write --csv ./months.csv over the log months.csv\n"},
      {"an export on a second name of the log", {.json = "hard.link"}, {"a.log"},
       "tallex: will not write --json hard.link over the log a.log\n"},
      {"a report's name without --by-year in a year folder", {.json = "out/1998/STATS.019"}, {"-O", "out"}, ""},
      {"a link to the log is replaced, not the log", {.json = "log.link"}, {"a.log"}, ""},
      {"writers share a character device", {.json = "/dev/null", .html = "/dev/null"}, {"a.log"}, ""},
  };
  for (const auto& c : cases) {
    TallexRun run;
    fs::create_directory(run.dir / "out");
    for (const char* log : {"COM-AND.LOG", "a.log", "b.log", "months.csv"}) run.write(log, kLog);
    // The old bytes matter: emptying or appending to the printer file would change the tree
    // compared below.
    run.write("printer.prn", "printed before");
    fs::create_symlink("printer.prn", run.dir / "printer.link");
    fs::create_symlink("a.log", run.dir / "log.link");
    // A hard link shares the log's inode but has a path of its own, so comparing names alone would
    // miss it. The symbolic link log.link is expected to pass instead, since replacing the link
    // leaves a.log as it was.
    fs::create_hard_link(run.dir / "a.log", run.dir / "hard.link");
    run.t->archive.csv_dir = c.outputs.csv;
    run.t->archive.json_path = c.outputs.json;
    run.t->archive.html_path = c.outputs.html;
    run.t->archive.by_year = c.outputs.by_year;
    run.t->trace_path = c.outputs.trace;
    // Taken after the last fixture is in place and before the run, so any difference afterwards is
    // the run's doing.
    const std::vector<std::string> before = tree(run);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = run.run(c.args);
    testing::internal::GetCapturedStdout();
    std::string stderr_text = testing::internal::GetCapturedStderr();
    // The rig's printer file is named from the root.
    const std::string root = run.dir.string() + "/";
    // Each pass searches from the start again and removes one occurrence, so the loop ends when
    // none is left. A path such as ROOT/printer.prn becomes printer.prn, as the table spells it.
    for (std::size_t at; (at = stderr_text.find(root)) != std::string::npos;) stderr_text.erase(at, root.size());
    if (c.expected.empty()) {
      EXPECT_EQ(status, 0) << c.what << ": " << stderr_text;
      // This would catch an export written through log.link into the log itself.
      EXPECT_EQ(run.read("a.log"), kLog) << c.what;
      continue;
    }
    EXPECT_EQ(status, 2) << c.what;
    // Bad usage, told as every usage error is: the message, then the pointer to --help.
    EXPECT_EQ(stderr_text, c.expected + "Try 'tallex --help'.\n") << c.what;
    EXPECT_EQ(tree(run), before) << c.what;  // nothing written, no folder made
    EXPECT_TRUE(run.screens.empty()) << c.what;
  }
}

// The name page.html doesn't look like a report, so the run starts and stops only at the report:
// status 1 and a message on the screen, not the usage error's 2.
TEST(Outputs, AReportOntoAnotherOutputStopsTheRun) {
  // Known only by its inode: the page is a second name of November's report.
  TallexRun run;
  run.write("COM-AND.LOG", kLog);
  run.write("out/STATS.119", "last year's report");
  // A hard link needs an existing target, so the old report has to be written first.
  fs::create_hard_link(run.dir / "out/STATS.119", run.dir / "page.html");
  run.t->archive.html_path = "page.html";
  EXPECT_EQ(run.run({"-O", "out"}), 1);
  EXPECT_EQ(run.screens_showing(" Output Path Is Another Output [out/STATS.119] "), 1);
  EXPECT_EQ(run.read("out/STATS.119"), "last year's report");
  // The log goes on into December, so a lone STATS.119 shows that the run stopped at November and
  // left no other file in the folder.
  EXPECT_EQ(run.files("out"), std::vector<std::string>{"STATS.119"});
}

TEST(Outputs, TheExportsFoldersAreMadeAndReportsFolderIsNot) {
  TallexRun run;
  run.write("COM-AND.LOG", kLog);
  // A known mask makes the folder permissions predictable: 0777 without the bits of 027 is 0750.
  const mode_t mask = ::umask(027);
  run.t->archive.csv_dir = "tables/1989/csv";
  run.t->archive.json_path = "json/months.json";
  run.t->archive.html_path = "web/site/index.html";
  // The status is kept and checked later, so that the process-wide mask is put back before any
  // check.
  const int made = run.run({});
  ::umask(mask);
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(run.exists("tables/1989/csv/months.csv"));
  EXPECT_TRUE(run.exists("json/months.json"));
  EXPECT_TRUE(run.exists("web/site/index.html"));
  // Masking with perms::all drops the set-group-ID bit, which a new folder may inherit from its
  // parent. The outermost folder is checked here and an innermost one below, as both are made by
  // the run.
  EXPECT_EQ(fs::status(run.dir / "tables").permissions() & fs::perms::all, fs::perms(0750));
  EXPECT_EQ(fs::status(run.dir / "web/site").permissions() & fs::perms::all, fs::perms(0750));

  TallexRun dos;  // -O keeps its rule: the folder must be there
  dos.write("COM-AND.LOG", kLog);
  dos.t->archive.json_path = "json/months.json";
  EXPECT_EQ(dos.run({"-O", "nowhere"}), 1);
  EXPECT_FALSE(dos.exists("nowhere"));
}

TEST(Outputs, ADeviceIsWrittenInPlaceAndItsFailureTold) {
  // /dev/full is the device itself afterwards: written into, never replaced.
  for (const auto& [device, status] : {std::pair{"/dev/null", 0}, std::pair{"/dev/full", 1}}) {
    TallexRun run;
    run.write("COM-AND.LOG", kLog);
    run.t->archive.json_path = device;
    run.t->archive.html_path = device;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run({}), status) << device;
    const std::string told = testing::internal::GetCapturedStderr();
    if (status != 0) {
      // Writes to /dev/full fail with ENOSPC, and this is that error's system text.
      EXPECT_NE(told.find("No space left on device"), std::string::npos) << told;
    }
    struct stat st {};
    // lstat doesn't follow links, so a symbolic link left in the device's place would fail the
    // check below.
    ASSERT_EQ(lstat(device, &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << device;
  }
}

// The pattern is STATS., a month from 01 to 12 and one more character: STATS.119 is November of a
// year ending in 9. That last character need not be a digit, as the x and the space show.
TEST(ReportName, IsTheStatsPatternOfAMonth) {
  for (const char* name : {"STATS.019", "STATS.129", "STATS.10x", "STATS.01 "}) EXPECT_TRUE(is_report_name(name)) << name;
  // In turn: month 00, month 13, one character short, one too many, lower case, and no dot.
  for (const char* name : {"STATS.001", "STATS.139", "STATS.01", "STATS.0190", "stats.019", "STATS_019"})
    EXPECT_FALSE(is_report_name(name)) << name;
}

}  // namespace
