// Whole runs over a small log of three months: the report files they leave.
// Needs the analyser library (the TALLEX run itself).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/tallex_run.h"

namespace {

// TALLEX_SOURCE_DIR has to be defined by the build; the log and the golden files are read from
// below it.
const std::filesystem::path kRunsDir = std::filesystem::path(TALLEX_SOURCE_DIR) / "tests" / "report" / "runs";

using test_support::mask_stamp;
using test_support::read_file;

void expect_golden(const std::string& name, const std::string& actual) {
  test_support::expect_golden_file(kRunsDir / "golden" / name, actual);
}

TEST(WholeRunReports, ThreeMonthsGiveThreeReports) {
  test_support::TallexRun run;
  run.write("COM-AND.LOG", read_file(kRunsDir / "three_months.log"));
  ASSERT_EQ(run.run({}), 0);
  // The whole directory listing is compared, so one stray or missing file fails the run.
  EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG", "STATS.011", "STATS.021", "STATS.031"}));
  for (const char* name : {"STATS.011", "STATS.021", "STATS.031"}) {
    SCOPED_TRACE(name);
    // Reports pass through mask_stamp before the comparison, so the golden files must hold the
    // masked text.
    expect_golden(name, mask_stamp(run.read(name)));
  }
}

TEST(WholeRunReports, AccumulatedMonthsGiveOneReport) {
  test_support::TallexRun run;
  run.write("COM-AND.LOG", read_file(kRunsDir / "three_months.log"));
  ASSERT_EQ(run.run({"-A"}), 0);
  EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG", "STATS.011"}));
  // The prefix keeps this golden file apart from the STATS.011 of the separate months, which lies
  // in the same directory.
  expect_golden("accumulated.STATS.011", mask_stamp(run.read("STATS.011")));
}

}  // namespace
