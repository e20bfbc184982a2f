// Whole runs over a small log of three months: the report files they leave.
// Needs the analyser library (the TALLEX run itself).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyser/run_harness.h"

namespace {

const std::filesystem::path kRunsDir = std::filesystem::path(TALLEX_SOURCE_DIR) / "tests" / "report" / "runs";

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The date and time of the stamp line is the only part that depends on the clock.
std::string mask_stamp(std::string text) {
  const std::string marker = "\r\nTALLEX 2.6 ";
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return text;
  const std::size_t begin = at + marker.size();
  const std::size_t end = text.find("\r\n", begin);
  if (end == std::string::npos) return text;
  return text.replace(begin, end - begin, "<date and time>");
}

// Compares with runs/golden/<name>; TALLEX_UPDATE_GOLDEN=1 rewrites it.
void expect_golden(const std::string& name, const std::string& actual) {
  const auto path = kRunsDir / "golden" / name;
  if (std::getenv("TALLEX_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << "missing golden file " << path;
  EXPECT_EQ(read_file(path), actual) << "report differs from " << path;
}

TEST(WholeRunReports, ThreeMonthsGiveThreeReports) {
  tallex_test::TallexRun run;
  run.write("COM-AND.LOG", read_file(kRunsDir / "three_months.log"));
  ASSERT_EQ(run.run({}), 0);
  EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG", "STATS.011", "STATS.021", "STATS.031"}));
  for (const char* name : {"STATS.011", "STATS.021", "STATS.031"}) {
    SCOPED_TRACE(name);
    expect_golden(name, mask_stamp(run.read(name)));
  }
}

TEST(WholeRunReports, AccumulatedMonthsGiveOneReport) {
  tallex_test::TallexRun run;
  run.write("COM-AND.LOG", read_file(kRunsDir / "three_months.log"));
  ASSERT_EQ(run.run({"-A"}), 0);
  EXPECT_EQ(run.files(), (std::vector<std::string>{"COM-AND.LOG", "STATS.011"}));
  expect_golden("accumulated.STATS.011", mask_stamp(run.read("STATS.011")));
}

}  // namespace
