// Where the log comes from: several logs read as one, each plain or gzip,
// standard input among them; logs that cannot be read, told with the file
// and the reason, and compressed data of other formats refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "analyser/tallex.h"
#include "gzip_data.h"
#include "log_lines.h"
#include "support/tallex_run.h"

namespace {

using test_support::TallexRun;
namespace L = tallex_test;
using tallex_test::gzip;

const std::string kLog = L::download_call("12/10/89", "DEC89") + L::download_call("01/10/90", "JAN90") + L::download_call("02/10/90", "FEB90") +
                         L::download_call("05/10/90", "MAY90");
const std::vector<std::string> kReports = {"STATS.129", "STATS.010", "STATS.020", "STATS.050"};

// A report with its time stamp line taken out.
std::string report_text(const TallexRun& run, const std::string& name) {
  std::string text = run.read(name);
  const std::size_t at = text.find("\r\nTALLEX 2.6 ");
  if (at != std::string::npos) text.erase(at, text.find("\r\n", at + 2) - at);
  return text;
}

// Standard input as a pipe that holds `data` and is closed (small data: it fits the pipe).
int pipe_holding(const std::string& data) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  EXPECT_EQ(::write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
  ::close(fds[1]);
  return fds[0];
}

// Runs in batch with `logs` as the LOG arguments; the status, and stderr in `err`.
int run_logs(TallexRun& run, std::vector<std::string> logs, std::string& err, std::vector<std::string> args = {}) {
  run.t->archive.logs = std::move(logs);
  testing::internal::CaptureStderr();
  const int status = run.run(args);
  err = testing::internal::GetCapturedStderr();
  return status;
}

// Runs in batch on `bytes` as the -I log: the file LOG.x, or with `piped`
// standard input ("-"). The status, and stderr in `err`.
int run_on(TallexRun& run, const std::string& bytes, bool piped, std::string& err) {
  run.write("LOG.x", bytes);
  if (piped) run.t->archive.log_fd = pipe_holding(bytes);
  testing::internal::CaptureStderr();
  const int status = run.run({"-I", piped ? "-" : "LOG.x"});
  err = testing::internal::GetCapturedStderr();
  if (piped) ::close(run.t->archive.log_fd);
  return status;
}

TEST(SeveralLogs, ReadOneAfterAnotherAsCatJoinsThem) {
  TallexRun whole;
  whole.write("COM-AND.LOG", kLog);
  ASSERT_EQ(whole.run({}), 0);
  // Cut within a line, so the first log's last line ends in the second; the
  // second is gzip data, the third comes on standard input as gzip, the last is plain.
  const std::size_t a = kLog.size() / 4 + 7, b = kLog.size() / 2, c = kLog.size() * 3 / 4;
  TallexRun run;
  run.write("one.log", kLog.substr(0, a));
  run.write("two.log.gz", gzip(kLog.substr(a, b - a)));
  run.write("four.log", kLog.substr(c));
  run.t->archive.log_fd = pipe_holding(gzip(kLog.substr(b, c - b)));
  std::string err;
  EXPECT_EQ(run_logs(run, {"one.log", "two.log.gz", "-", "four.log"}, err), 0);
  ::close(run.t->archive.log_fd);
  EXPECT_EQ(err, "");
  for (const std::string& name : kReports) EXPECT_EQ(report_text(run, name), report_text(whole, name)) << name;
  EXPECT_FALSE(run.exists("COM-AND.LOG"));
}

TEST(SeveralLogs, EveryLogIsLookedAtBeforeTheFirstIsRead) {
  const struct {
    const char* name;
    std::vector<std::string> logs;
    const char* line;
    const char* box;
  } cases[] = {
      {"missing", {"one.log", "gone.log"}, "tallex: cannot access input file gone.log: No such file or directory\n",
       " Cannot Access Input File [gone.log] "},
      {"a directory", {"one.log", "logs"}, "tallex: cannot open input path logs: Is a directory\n",
       " Cannot Open Input Path [logs] "},
      {"xz data", {"one.log", "old.xz"},
       "tallex: cannot read input file old.xz: compressed with xz, which tallex does not read; pipe it in: "
       "xz -dc old.xz | tallex -I -\n",
       " Cannot Read Input File [old.xz] "},
  };
  for (const auto& c : cases) {
    TallexRun run;
    run.write("one.log", kLog);
    run.write("old.xz", std::string("\xfd" "7zXZ\0\0\x04\xe6\xd6\xb4\x46", 12));
    std::filesystem::create_directory(run.dir / "logs");
    std::string err;
    EXPECT_EQ(run_logs(run, c.logs, err), 1) << c.name;
    EXPECT_EQ(err, c.line) << c.name;
    EXPECT_EQ(run.screens_showing(c.box), 1) << c.name;
    EXPECT_FALSE(run.exists("STATS.129")) << c.name << ": the first log was read";
  }
}

TEST(LogFormats, OtherCompressorsAreRefusedWithTheWayToPipeThem) {
  const struct {
    const char* name;
    std::string bytes;
    const char* refusal;  // nullptr: read as text
  } cases[] = {
      {"xz", std::string("\xfd" "7zXZ\0\0\x04\xe6\xd6\xb4\x46\x02\x00", 14), "compressed with xz, which tallex does not read; pipe it in: xz -dc "},
      {"bzip2", "BZh91AY&SY\x8e\x0f\x2c\x10", "compressed with bzip2, which tallex does not read; pipe it in: bzip2 -dc "},
      {"bzip2, empty", std::string("BZh9\x17\x72\x45\x38\x50\x90\0\0\0\0", 14), "compressed with bzip2,"},
      {"zstd", std::string("\x28\xb5\x2f\xfd\x24\x04\x21\x00", 8), "compressed with zstd, which tallex does not read; pipe it in: zstd -dc "},
      {"lzip", std::string("LZIP\x01\x0c\x00\x30", 8), "compressed with lzip, which tallex does not read; pipe it in: lzip -dc "},
      {"text that begins as bzip2 does", "BZh9 is no bzip2 data\n", nullptr},
      {"text that begins with LZIP", "LZIP\n", nullptr},
  };
  for (const auto& c : cases) {
    for (const bool piped : {false, true}) {
      const std::string name = std::string(c.name) + (piped ? " (standard input)" : " (file)");
      const std::string path = piped ? "-" : "LOG.x";
      TallexRun run;
      std::string err;
      const int status = run_on(run, c.bytes, piped, err);
      if (!c.refusal) {
        EXPECT_EQ(status, 0) << name;
        EXPECT_EQ(err, "tallex: no COM-AND log lines in " + path + "\n") << name;
        continue;
      }
      EXPECT_EQ(status, 1) << name;
      EXPECT_EQ(err.rfind("tallex: cannot read input file " + path + ": " + c.refusal, 0), 0u) << name << ": " << err;
      EXPECT_EQ(run.screens_showing(" Cannot Read Input File [" + path + "] "), 1) << name;
    }
  }
}

TEST(LogFormats, ACutOrCorruptGzipLogSaysWhyAfterTheMonthsRead) {
  const std::string packed = gzip(kLog);
  std::string corrupt = packed;
  corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x55);
  const struct {
    const char* name;
    std::string data;
    const char* why;
  } cases[] = {
      {"cut", packed.substr(0, packed.size() * 2 / 3), "unexpected end of gzip data\n"},
      {"cut in its header", packed.substr(0, 10), "unexpected end of gzip data\n"},
      {"corrupt", corrupt, "corrupt gzip data ("},
  };
  for (const auto& c : cases) {
    for (const bool piped : {false, true}) {
      const std::string name = std::string(c.name) + (piped ? " (standard input)" : " (file)");
      const std::string path = piped ? "-" : "LOG.x";
      TallexRun run;
      std::string err;
      EXPECT_EQ(run_on(run, c.data, piped, err), 1) << name;
      EXPECT_EQ(err.rfind("tallex: cannot read input file " + path + ": " + c.why, 0), 0u) << name << ": " << err;
      EXPECT_EQ(run.screens_showing(" Cannot Read Input File [" + path + "] "), 1) << name;
    }
  }
  // The months before the cut are reported.
  TallexRun cut;
  cut.write("old.log.gz", packed.substr(0, packed.size() * 2 / 3));
  std::string err;
  EXPECT_EQ(run_logs(cut, {"old.log.gz"}, err), 1);
  EXPECT_TRUE(cut.exists("STATS.129"));
}

// A pipe that has nothing is no end of the log, and the run does not sit
// deaf in it: a Ctrl-C that comes meanwhile ends the run with its status.
TEST(PipedLog, AnInterruptWhileThePipeHasNothingEndsTheRun) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  TallexRun run;
  run.t->archive.log_fd = fds[0];
  console::request_interrupt(SIGINT);  // seen only where the run waits: no line ever comes
  // Should the run not see it, the pipe ends after a while, and the run with it.
  std::promise<void> ended;
  bool gave_up = false;
  std::thread failsafe([&ended, &gave_up, fd = fds[1]] {
    gave_up = ended.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::timeout;
    ::close(fd);
  });
  EXPECT_EQ(run.run({"-I", "-"}), 128 + SIGINT);
  ended.set_value();
  failsafe.join();
  EXPECT_FALSE(gave_up) << "the run waited for the pipe's end";
  ::close(fds[0]);
  console::take_interrupt_request();
}

}  // namespace

// The tally's line feeds, however the bytes are cut into reads: around the
// sixteen-byte groups and the 255 groups a lane may count before it is summed.
TEST(LogTally, CountsTheLineFeedsOfEveryRead) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < 20000; ++i) bytes += std::string(i * 7 % 23, 'x') + (i % 3 ? "\n" : "\r\n\n");
  bytes += std::string(255 * 16 + 5, '\n');
  const auto expected = static_cast<std::int64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  for (const std::size_t read : {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17}, std::size_t{4080},
                                 std::size_t{4097}, bytes.size()}) {
    LogTally tally;
    for (std::size_t at = 0; at < bytes.size(); at += read) tally.take(bytes.data() + at, std::min(read, bytes.size() - at));
    EXPECT_EQ(tally.line_feeds, expected) << "reads of " << read;
    EXPECT_EQ(tally.size, static_cast<std::int64_t>(bytes.size()));
  }
}
