// A batch run writes its finished months' reports on a thread of its own.
// What a run shows must not tell: its stderr lines in their order, its exit
// status, and the files it leaves are those of the run that writes each
// report in line, at its month change.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analyser/report_writer.h"
#include "console/worker_thread.h"
#include "log_lines.h"
#include "support/files.h"
#include "support/tallex_run.h"

namespace {

namespace L = tallex_test;
using test_support::TallexRun;

std::string january() { return L::loaded("01/05/91") + L::connect("01/05/91", "JANSERV") + L::disconnect("01/05/91"); }

// A February whose transfer list fills: its box waits for a key, and with
// an export the month ends with a "list full" line.
std::string full_february() {
  std::string log = L::loaded("02/05/91") + L::connect("02/05/91", "FEBSERV");
  for (int i = 0; i < 705; ++i) log += L::transfer("02/05/91", "Dnl");
  return log + L::disconnect("02/05/91");
}

struct Outcome {
  int status = 0;
  std::string errors;
  std::map<std::string, std::string> files;  // every file of the run's folder, with its bytes
  bool beside = false;                       // some report was written on the writer
};

struct Case {
  const char* name;
  std::string log;
  bool csv;  // with --csv
  // Called at each key read (from 1) with the run's folder.
  std::function<void(int, const std::filesystem::path&)> at_key;
  // What the run must show for the case to be about what it says.
  std::function<void(const Outcome&)> reached;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// `first` comes before `second` on stderr.
void told_in_order(const Outcome& o, const std::string& first, const std::string& second) {
  ASSERT_TRUE(has(o.errors, first)) << o.errors;
  ASSERT_TRUE(has(o.errors, second)) << o.errors;
  EXPECT_LT(o.errors.find(first), o.errors.find(second)) << o.errors;
}

Outcome run_case(const Case& c, bool beside) {
  TallexRun run;
  run.write("COM-AND.LOG", c.log);
  run.t->reports_beside = beside;
  if (c.csv) run.t->archive.csv_dir = "csv";
  if (c.at_key) run.backend.on_key_read = [&c, &run](int n) { c.at_key(n, run.dir); };
  Outcome out;
  testing::internal::CaptureStderr();
  out.status = run.run({});
  out.errors = testing::internal::GetCapturedStderr();
  out.beside = run.t->pending_outputs != nullptr;
  for (const auto& e : std::filesystem::recursive_directory_iterator(run.dir))
    if (e.is_regular_file()) out.files[e.path().lexically_relative(run.dir).string()] = run.read(e.path().lexically_relative(run.dir).string());
  return out;
}

TEST(ReportsBeside, TellWhatReportsWrittenInLineTell) {
  const Case cases[] = {
      // January cannot be put in place (a directory takes its name before
      // its month ends); February's "list full" line comes after its failure.
      {"failed month, then a later line",
       january() + full_february() + L::loaded("03/05/91"),
       true,
       [](int n, const std::filesystem::path& dir) {
         if (n == 1) std::filesystem::create_directory(dir / "STATS.011");
       },
       [](const Outcome& o) {
         told_in_order(o, "tallex: cannot write report STATS.011: ", "tallex: 1991-02: transfer list full");
         EXPECT_EQ(o.status, 1);
       }},
      // Two failures in a row, told in the order of their months.
      {"two failed months",
       january() + full_february() + L::loaded("03/05/91"),
       false,
       [](int n, const std::filesystem::path& dir) {
         if (n == 1) std::filesystem::create_directory(dir / "STATS.011");
         if (n == 2) std::filesystem::create_directory(dir / "STATS.021");
       },
       [](const Outcome& o) {
         told_in_order(o, "tallex: cannot write report STATS.011: ", "tallex: cannot write report STATS.021: ");
       }},
      // The dates go back: the second January adds to the first one's report,
      // which must be in place by then.
      {"same report twice",
       january() + full_february() + L::loaded("01/07/91") + L::connect("01/07/91", "AGAINSERV") +
           L::disconnect("01/07/91") + L::loaded("03/05/91"),
       false,
       nullptr,
       [](const Outcome& o) {
         ASSERT_EQ(o.files.count("STATS.011"), 1u);
         EXPECT_TRUE(has(o.files.at("STATS.011"), "JANSERV"));
         EXPECT_TRUE(has(o.files.at("STATS.011"), "AGAINSERV"));
       }},
      // A signal in February, while January's report may still be written:
      // both reports are whole and the status is the signal's.
      {"signal in the next month", january() + full_february() + L::loaded("03/05/91"), false,
       [](int n, const std::filesystem::path&) {
         if (n == 2) console::request_interrupt();
       },
       [](const Outcome& o) {
         EXPECT_EQ(o.status, 130);
         EXPECT_TRUE(o.files.count("STATS.011") && has(o.files.at("STATS.011"), "JANSERV"));
         EXPECT_TRUE(o.files.count("STATS.021") && has(o.files.at("STATS.021"), "FEBSERV"));
         EXPECT_EQ(o.files.count("STATS.031"), 0u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome in_line = run_case(c, false);
    c.reached(in_line);
    const Outcome beside = run_case(c, true);
    EXPECT_FALSE(in_line.beside) << c.name;
    if (console::several_processors()) {
      EXPECT_TRUE(beside.beside) << c.name;
    }
    EXPECT_EQ(beside.status, in_line.status) << c.name;
    EXPECT_EQ(beside.errors, in_line.errors) << c.name;
    EXPECT_EQ(beside.files, in_line.files) << c.name;
  }
}

// The writer alone: jobs written in the order handed over, each outcome
// taken back in that order, and every job written before it goes.
TEST(ReportWriter, WritesInOrderAndFinishesItsJobs) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tallex-writer-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  auto job_for = [&](ReportWriter& w, const std::string& name) {
    std::unique_ptr<ReportJob> job = w.blank();
    job->path = (dir / name).string();
    job->copy.head = name + "\n";
    EXPECT_TRUE(job->file.open(job->path));
    return job;
  };
  {
    ReportWriter w;
    std::vector<std::unique_ptr<ReportJob>> jobs;
    for (const char* name : {"one", "taken", "three"}) jobs.push_back(job_for(w, name));
    std::filesystem::create_directory(dir / "taken");  // the rename onto it fails
    for (auto& job : jobs) w.start(std::move(job));
    EXPECT_TRUE(w.holds((dir / "taken").string()));
    std::vector<std::pair<std::string, bool>> outcomes;
    while (std::unique_ptr<ReportJob> job = w.take_back(true)) {
      outcomes.emplace_back(job->path, job->ok);
      if (!job->ok) {
        EXPECT_NE(job->error, 0);
      }
      w.recycle(std::move(job));
    }
    EXPECT_EQ(outcomes, (std::vector<std::pair<std::string, bool>>{
                            {(dir / "one").string(), true}, {(dir / "taken").string(), false}, {(dir / "three").string(), true}}));
    EXPECT_EQ(w.in_hand(), 0u);
    EXPECT_FALSE(w.holds((dir / "taken").string()));
    // Jobs never taken back are put in place when the writer goes.
    for (const char* name : {"four", "five"}) w.start(job_for(w, name));
  }
  for (const char* name : {"one", "three", "four", "five"})
    EXPECT_EQ(test_support::read_file(dir / name).substr(0, std::string(name).size() + 2), std::string(name) + "\r\n")
        << name;
  EXPECT_TRUE(std::filesystem::is_empty(dir / "taken"));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 5u) << "no temporary is left";
  std::filesystem::remove_all(dir);
}

}  // namespace
