// Lines with wide figures, as XFERCLOK lays them out, read by the real
// TALLEX: each transfer's row in the month's report must show the size, the
// seconds, the CPS and the efficiency that the line stands for, under the
// protocol it names. Run times of hours cannot be waited for, so the lines
// are made by the formatter that XFERCLOK writes them with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "timer/timing_line.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string with_thousands(std::int64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string one_decimal(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

struct Row {
  std::string direction, file, bytes, service, protocol, seconds, cps, reff, ceff, errors, rate;
};

// The File Transfers section's rows, split at their blanks (no field here
// holds one).
std::vector<Row> transfer_rows(const std::string& report) {
  std::vector<Row> rows;
  std::istringstream lines(report);
  std::string line;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Date     Time  Dir Filename", 0) == 0) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.empty()) break;
    std::istringstream fields(line);
    std::string date, time;
    Row r;
    fields >> date >> time >> r.direction >> r.file >> r.bytes >> r.service >> r.protocol >> r.seconds >> r.cps >>
        r.reff >> r.ceff >> r.errors >> r.rate;
    rows.push_back(r);
  }
  return rows;
}

TEST(TallexReadsXferclokLines, WideSizesAtEveryRunTime) {
  const std::string tallex = std::string(TALLEX_BINARY_DIR) + "/tallex";
  ASSERT_EQ(access(tallex.c_str(), X_OK), 0) << tallex << " not built";
  // Every last digit of a 10-digit size is read as hours; sizes of 9 digits
  // put "(" where the hours are read.
  const std::int64_t sizes[] = {1234567,    12345678,   123456789,  999999999,  1000000000, 1100000000,
                                1000000005, 1610612736, 1999999999, 2147483647};
  const std::int64_t run_times[] = {1, 59, 3599, 3600, 25199, 32400, 36000, 86399, 360000};
  constexpr std::int32_t kRate = 9600;

  const std::string dir = testing::TempDir() + "xferclok-readback-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/reports");
  std::string log = " 3/05/26 14:00:  COM-AND loaded\r\n"
                    " 3/05/26 14:00:  CONNECT: TEST BBS              9600 COM1 5551234\r\n";
  std::vector<std::string> lines;
  for (std::int64_t size : sizes)
    for (std::int64_t run_time : run_times) {
      TimingFields f;
      f.month = 3;
      f.day = 5;
      f.year = 26;
      f.hour = 14;
      f.minute = 5;
      f.direction = "Dnl";
      f.file_field = "BIG.BIN     ";
      f.size = size;
      f.elapsed = run_time;
      f.efficiency = transfer_efficiency(size / run_time, kRate);
      f.protocol = "ZMODEM";
      lines.push_back(format_timing_line(f));
      log += lines.back();
    }
  log += " 3/05/26 23:59:  DISCONNECT (09:59:00)\r\n";
  std::ofstream(dir + "/COM-AND.LOG", std::ios::binary) << log;
  const std::string run = "'" + tallex + "' --batch -I '" + dir + "/COM-AND.LOG' -O '" + dir + "/reports' </dev/null >'" +
                          dir + "/tallex.out' 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0) << read_file(dir + "/tallex.out");
  const std::string report = read_file(dir + "/reports/STATS.036");
  ASSERT_NE(report.find("11    = ZMODEM\r\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("12    = "), std::string::npos) << "a line's protocol was misread:\n" << report;

  const std::vector<Row> rows = transfer_rows(report);
  ASSERT_EQ(rows.size(), lines.size()) << report;
  std::size_t i = 0;
  for (std::int64_t size : sizes)
    for (std::int64_t run_time : run_times) {
      const Row& r = rows[i];
      const std::string& line = lines[i++];
      const std::int64_t cps = size / run_time;
      const std::string efficiency = one_decimal(transfer_efficiency(cps, kRate));
      EXPECT_EQ(r.direction, "Dnl") << line;
      EXPECT_EQ(r.file, "BIG.BIN") << line;
      EXPECT_EQ(r.bytes, with_thousands(size)) << line;
      EXPECT_EQ(r.protocol, "11") << line;
      EXPECT_EQ(r.seconds, with_thousands(run_time)) << line;
      EXPECT_EQ(r.cps, std::to_string(cps)) << line;
      EXPECT_EQ(r.reff, efficiency) << line;
      EXPECT_EQ(r.ceff, efficiency) << line;
      EXPECT_EQ(r.errors, "0") << line;
      EXPECT_EQ(r.rate, "9600") << line;
    }
  std::filesystem::remove_all(dir);
}

}  // namespace
