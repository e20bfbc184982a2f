/*
 * Drives run_xferclok from arguments to exit status with a faked system but a real log file in a
 * scratch directory. A test sets the fields of the fake, such as how the command ended and how
 * large the file is, then calls run and looks at the log, the captured output and the calls the
 * fake recorded. The fake's records and the log pile up over several runs in one test, so loops
 * clear whatever they compare as a whole. Where the figures are wide, the logged line is checked
 * by reading it back through tallex_read.
 */
#include "timer/xferclok.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tallex_columns.h"

namespace {

// Binary mode keeps the CR LF endings as written. A file that does not exist reads as an empty
// string, so a comparison with "" cannot tell a missing log from an empty one; tests that care use
// access as well.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch directory per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer. If it fails,
    // path_ stays empty, which SetUp checks before any test body runs.
    std::string pattern = testing::TempDir() + "xferclok-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    // The overload with an error code reports failure without throwing, which matters in a
    // destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

constexpr std::int64_t kSecond = 1'000'000'000;

// The system as a test sets it up, recording what the run asked of it.
struct FakeSystem {
  // A fixed clock: it does not advance over the command. The logged run time comes from ran_ns in
  // the command's outcome, not from differences between readings of now.
  std::int64_t end_time = 1600;
  CalendarTime calendar{1989, 7, 4, 14, 5};
  std::map<std::string, std::string> environment;
  // The default is a command that started, ended with status 0 and ran 600 s. With the 123456
  // bytes below, that is 205 bytes per second, or 85.4% at rate 2400, the figure most expected
  // lines show.
  CommandOutcome command_outcome{true, 0, 0, 0, 600 * kSecond};
  FileSizeLookup size{true, 123456, 0};

  std::vector<std::string> commands;
  std::vector<std::string> sized_paths;
  std::vector<std::int64_t> broken_down;
  int key_waits = 0;
  // Zero stands for a key press; any other value is the signal that ended the wait, and the run
  // then returns 128 plus that number.
  int signal_in_key_wait = 0;
  std::string out, err;
  // A copy of err taken as the command starts. It shows what was already written by then, which
  // the final text alone cannot.
  std::string err_when_command_ran;

  // The callbacks hold this and read the fields when called, so the FakeSystem must outlive the
  // returned object, and fields changed between runs take effect.
  TimerSystem system() {
    TimerSystem sys;
    sys.now = [this] { return end_time; };
    sys.local_time = [this](std::int64_t t) {
      broken_down.push_back(t);
      return calendar;
    };
    // An unset name gives a null pointer, as getenv does. A found value points into the map and is
    // good only until that entry changes.
    sys.environment = [this](const char* name) -> const char* {
      auto it = environment.find(name);
      return it == environment.end() ? nullptr : it->second.c_str();
    };
    sys.run_command = [this](const std::string& command) {
      commands.push_back(command);
      err_when_command_ran = err;
      return command_outcome;
    };
    sys.file_size = [this](const std::string& path) {
      sized_paths.push_back(path);
      return size;
    };
    sys.wait_for_key = [this] {
      ++key_waits;
      return signal_in_key_wait;
    };
    sys.write_out = [this](std::string_view text) { out += text; };
    sys.write_err = [this](std::string_view text) { err += text; };
    return sys;
  }
};

const std::string kBannerText = std::string(kBanner);
const std::string kUsageText =
    "Usage Is As Follows:\n"
    "xferclok arg1 arg2 arg3 arg4 arg5\n"
    "ARG1 = Transfer Direction [Upl/Dnl]\n"
    "ARG2 = File Pathname\n"
    "ARG3 = Modem Rate\n"
    "ARG4 = Protocol Name (i.e. JMODEM)\n"
    "ARG5 = Protocol DOS Command Within Double Quotes\n"
    "Example: \n"
    "xferclok Upl xferclok.zip 2400 JMODEM \"JMODEM.COM S2 xferclok.zip\"\n";

class XferclokRun : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a log path
    // built from an empty directory name. The log itself is not created here.
    ASSERT_FALSE(scratch.path().empty());
    log_path = scratch.path() + "/COM-AND.LOG";
    fake.environment["TIMLOG"] = log_path;
  }
  int run(std::vector<std::string> args) { return run_xferclok(args, fake.system()); }

  ScratchDir scratch;
  std::string log_path;
  FakeSystem fake;
};

TEST_F(XferclokRun, TimesTheCommandAndAppendsItsLine) {
  const std::string earlier = "01/02/89 10:00:00 COM-AND loaded\r\n";
  std::ofstream(log_path, std::ios::binary) << earlier;

  const int status = run({"Dnl", "c:\\download\\files\\x.zip", "2400", "zmodem", "rz -b x.zip"});

  const std::string line = " 7/04/89 14:05:  Dnl X.ZIP         123456 ( 0:10:00)    85.4% ZMODEM  \r\n";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(log_path), earlier + line);
  // Standard output carries only what the command writes.
  EXPECT_EQ(fake.out, "");
  EXPECT_EQ(fake.err, kBannerText + "syscall=[rz -b x.zip]\n" + line);
  // The command line must be announced before the command runs, so that the command's own output
  // follows it; the log line is not there yet.
  EXPECT_EQ(fake.err_when_command_ran, kBannerText + "syscall=[rz -b x.zip]\n");
  EXPECT_EQ(fake.commands, std::vector<std::string>{"rz -b x.zip"});
  // The file is sized by its name as given, the date is that of the end time.
  EXPECT_EQ(fake.sized_paths, std::vector<std::string>{"c:\\download\\files\\x.zip"});
  EXPECT_EQ(fake.broken_down, std::vector<std::int64_t>{1600});
  EXPECT_EQ(fake.key_waits, 0);
}

TEST_F(XferclokRun, LinesOfLaterRunsFollowInOrder) {
  ASSERT_EQ(run({"Upl", "a.zip", "9600", "KERMIT", "sz a.zip"}), 0);
  // The second run moves 1000 bytes in 1 s at rate 300, so 1000 / 30 * 100 gives 3333.3%. The
  // first has 205 bytes per second against 960, or 21.4%.
  fake.command_outcome.ran_ns = kSecond;
  fake.size.bytes = 1000;
  ASSERT_EQ(run({"Dnl", "/home/u/dl/file.tar.gz", "300", "Xmodem", "rx file.tar.gz"}), 0);
  const std::string log = read_file(log_path);
  EXPECT_EQ(log,
            " 7/04/89 14:05:  Upl A.ZIP         123456 ( 0:10:00)    21.4% KERMIT  \r\n"
            " 7/04/89 14:05:  Dnl FILE.TAR.GZ     1000 ( 0:00:01)  3333.3% XMODEM  \r\n");
}

TEST_F(XferclokRun, ArgumentErrorsStopTheRun) {
  struct Case {
    std::vector<std::string> args;
    std::string after_banner;
  };
  const Case cases[] = {
      {{"Dnl", "x.zip", "2400", "ZMODEM"}, kUsageText},
      {{}, kUsageText},
      {{"upl", "x.zip", "2400", "ZMODEM", "sz x.zip"}, "ARG1 Error : upl Not Equal [Upl/Dnl]\n"},
      {{"UPL", "x.zip", "2400", "ZMODEM", "sz x.zip"}, "ARG1 Error : UPL Not Equal [Upl/Dnl]\n"},
  };
  for (const Case& c : cases) {
    // Assigning a new fake drops the records of the previous case. That is possible between runs
    // because each run builds its callbacks again from the fake.
    FakeSystem fresh;
    fresh.environment["TIMLOG"] = log_path;
    fake = fresh;
    EXPECT_EQ(run(c.args), 1);
    EXPECT_EQ(fake.err, kBannerText + c.after_banner);
    EXPECT_EQ(fake.out, "");
    EXPECT_TRUE(fake.commands.empty());
    // Argument errors end at once, unlike a missing or unopenable log, which waits for a key.
    EXPECT_EQ(fake.key_waits, 0);
  }
  // The log is opened before the direction is checked, so it now exists.
  EXPECT_EQ(access(log_path.c_str(), F_OK), 0);
  EXPECT_EQ(read_file(log_path), "");
}

TEST_F(XferclokRun, ArgumentsBeyondTheFifthAreIgnored) {
  EXPECT_EQ(run({"Upl", "a.zip", "2400", "ZMODEM", "sz a.zip", "extra", "Dnl"}), 0);
  EXPECT_EQ(fake.commands, std::vector<std::string>{"sz a.zip"});
  EXPECT_EQ(read_file(log_path), " 7/04/89 14:05:  Upl A.ZIP         123456 ( 0:10:00)    85.4% ZMODEM  \r\n");
}

TEST_F(XferclokRun, UnlistedRateIsReportedAndStillUsed) {
  fake.size.bytes = 120000;  // 200 bytes per second over 600 s
  EXPECT_EQ(run({"Upl", "x.zip", "2000", "ZMODEM", "sz x.zip"}), 0);
  const std::string line = " 7/04/89 14:05:  Upl X.ZIP         120000 ( 0:10:00)   100.0% ZMODEM  \r\n";
  // The message about the rate is only a warning: it comes before the command is announced, and
  // the run goes on to log its line and return 0.
  EXPECT_EQ(fake.err, kBannerText + "ARG3 Error : Modem Rate 2000?\nsyscall=[sz x.zip]\n" + line);
  EXPECT_EQ(read_file(log_path), line);
}

TEST_F(XferclokRun, RateWithoutDigitsIsZeroAndGivesNoEfficiency) {
  // "fast" reads as rate 0, which leaves nothing to divide by, so the efficiency is shown as 0.0
  // while the transfer is still run and logged.
  EXPECT_EQ(run({"Upl", "x.zip", "fast", "ZMODEM", "sz x.zip"}), 0);
  EXPECT_NE(fake.err.find("ARG3 Error : Modem Rate 0?\n"), std::string::npos);
  EXPECT_NE(read_file(log_path).find(")     0.0% ZMODEM"), std::string::npos);
}

TEST_F(XferclokRun, RunTimeIsRoundedToTheNearestSecondAndNeverBelowOne) {
  struct Case {
    std::int64_t ran_ms;
    const char* time_and_efficiency;
  };
  // The halves round up: 1499 ms is 1 s and 1500 ms is 2 s. At 2 s the speed is 61728 bytes per
  // second, and 61728 / 240 * 100 = 25720.0. The floor of 1 s keeps the divisor of the speed from
  // being zero.
  const Case cases[] = {
      {0, "( 0:00:01) 51440.0%"},  // a run too short to measure still moved the file
      {290, "( 0:00:01) 51440.0%"},
      {1499, "( 0:00:01) 51440.0%"},
      {1500, "( 0:00:02) 25720.0%"},
      {600400, "( 0:10:00)    85.4%"},
  };
  for (const Case& c : cases) {
    fake.command_outcome.ran_ns = c.ran_ms * 1'000'000;
    // Each case needs a log of its own, since runs append. ENOENT is accepted because the first
    // case finds no log to remove.
    ASSERT_EQ(unlink(log_path.c_str()) == 0 || errno == ENOENT, true);
    EXPECT_EQ(run({"Dnl", "x.zip", "2400", "ZMODEM", "rz"}), 0);
    EXPECT_EQ(read_file(log_path),
              std::string(" 7/04/89 14:05:  Dnl X.ZIP         123456 ") + c.time_and_efficiency + " ZMODEM  \r\n")
        << c.ran_ms;
  }
}

TEST_F(XferclokRun, MissingTimlogWaitsForAKey) {
  // Clears TIMLOG, the only variable the fixture sets, so the lookup gives a null pointer. The run
  // has to stop before the command, which would otherwise transfer a file that could not be
  // logged.
  fake.environment.clear();
  EXPECT_EQ(run({"Dnl", "x.zip", "2400", "ZMODEM", "rz"}), 1);
  EXPECT_EQ(fake.err, kBannerText + "Set Environment Variable TIMLOG\n");
  EXPECT_EQ(fake.key_waits, 1);
  EXPECT_TRUE(fake.commands.empty());
}

TEST_F(XferclokRun, UnopenableLogIsReportedWithTheSystemError) {
  // The directory does not exist, so opening fails with ENOENT however the log would be created.
  fake.environment["TIMLOG"] = scratch.path() + "/no-such-dir/LOG";
  EXPECT_EQ(run({"Dnl", "x.zip", "2400", "ZMODEM", "rz"}), 1);
  EXPECT_EQ(fake.err, kBannerText + "Cannot Open " + scratch.path() + "/no-such-dir/LOG: " +
                          std::strerror(ENOENT) + "\n");
  EXPECT_EQ(fake.key_waits, 1);
  EXPECT_TRUE(fake.commands.empty());
}

TEST_F(XferclokRun, InterpreterThatCannotStartIsASystemCallError) {
  // The first value says that the command was never started, the second is the error number to
  // report. This differs from a command that starts and fails, whose own status is returned and
  // not 1.
  fake.command_outcome = {false, EAGAIN};
  EXPECT_EQ(run({"Dnl", "x.zip", "2400", "ZMODEM", "rz"}), 1);
  EXPECT_EQ(fake.err, kBannerText + "syscall=[rz]\nSystem Call Error: " + std::strerror(EAGAIN) + "\n");
  EXPECT_EQ(read_file(log_path), "");
}

TEST_F(XferclokRun, FileThatCannotBeExaminedCountsZeroBytesWithAWarning) {
  // The transfer itself succeeded, so the run still returns 0 and logs a line; with 0 bytes the
  // efficiency is 0.0 as well. The warning stands between the command's announcement and the line.
  fake.size = {false, 0, ENOENT};
  EXPECT_EQ(run({"Dnl", "gone.zip", "2400", "ZMODEM", "rz"}), 0);
  EXPECT_EQ(fake.err.substr(kBannerText.size()),
            std::string("syscall=[rz]\nCannot Examine gone.zip: ") + std::strerror(ENOENT) + "\n" +
                " 7/04/89 14:05:  Dnl GONE.ZIP           0 ( 0:10:00)     0.0% ZMODEM  \r\n");
  EXPECT_EQ(read_file(log_path), " 7/04/89 14:05:  Dnl GONE.ZIP           0 ( 0:10:00)     0.0% ZMODEM  \r\n");
}

TEST_F(XferclokRun, YearIsTakenModuloHundred) {
  struct Case {
    int year;
    const char* shown;
  };
  // The four runs share one log, and the loop below reads their lines back in the same order. 2000
  // and 2005 show that the year is padded with a blank, not a zero.
  for (const Case& c : {Case{2000, " 0"}, Case{2005, " 5"}, Case{1999, "99"}, Case{2026, "26"}}) {
    fake.calendar.year = c.year;
    ASSERT_EQ(run({"Dnl", "x.zip", "2400", "ZMODEM", "rz"}), 0);
  }
  std::istringstream log(read_file(log_path));
  std::string line;
  for (const char* shown : {" 0", " 5", "99", "26"}) {
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_EQ(line.substr(6, 2), shown);
    // getline removes the LF but leaves the CR, so the expected text ends in \r.
    EXPECT_EQ(line.substr(8), " 14:05:  Dnl X.ZIP         123456 ( 0:10:00)    85.4% ZMODEM  \r");
  }
}

TEST_F(XferclokRun, WideSizesAndLongNamesReadBackAsTallexReadsThem) {
  struct Case {
    std::int64_t size;
    std::int64_t elapsed;
    const char* pathname;
    const char* file;
  };
  const Case cases[] = {
      {12345678, 3725, "/srv/files/a-rather-long-file-name.zip", "A-RATHER-LON "},
      {123456789, 36061, "c:\\dl\\x.zip", "C \\DL\\X.ZIP  "},  // ":" blanked
      {123456789, 3725, "x.zip", "X.ZIP        "},
  };
  for (const Case& c : cases) {
    fake.command_outcome.ran_ns = c.elapsed * kSecond;
    fake.size.bytes = c.size;
    // tallex_read stops at the first CR or LF and so sees only the first line of the log; an old
    // line left in place would be read instead of the new one.
    ASSERT_EQ(unlink(log_path.c_str()) == 0 || errno == ENOENT, true);
    // The protocol is upper-cased and cut to 20 characters in the line, and the reader then takes
    // 13 columns of it. The first 13 of ZMODEM-90 (LONG NAME end at LO.
    ASSERT_EQ(run({"Upl", c.pathname, "9600", "ZModem-90 (Long Name)", "sz"}), 0);
    const TallexTransfer read = tallex_read(read_file(log_path));
    EXPECT_EQ(read.keyword, "Upl ");
    EXPECT_EQ(read.file, c.file);
    EXPECT_EQ(read.bytes, c.size);
    EXPECT_EQ(read.hours * 3600 + read.minutes * 60 + read.seconds, c.elapsed);
    EXPECT_EQ(read.protocol, "ZMODEM-90  LO");  // 13 columns, "(" blanked
  }
}

TEST_F(XferclokRun, FailedCommandIsLoggedAsAnAbortAndKeepsItsStatus) {
  const std::string abort_line =
      " 7/04/89 14:05:  Dnl X.ZIP        COM-AND error     0         ZMODEM  \r\n";
  struct Case {
    int command_status;
    const char* logged;  // nullptr: no line
  };
  // Any failing status gives the abort line, except 126 and 127, where the command never ran and
  // there is no transfer to log. In each case the run returns the command's status unchanged, so
  // 128 + SIGKILL comes back as 137.
  const Case cases[] = {
      {3, abort_line.c_str()},
      {128 + SIGKILL, abort_line.c_str()},  // killed by a signal XFERCLOK did not pass on
      {128 + SIGINT, abort_line.c_str()},   // Ctrl-C typed on the command's terminal
      {127, nullptr},                       // the shell found no such command
      {126, nullptr},                       // nor one it could execute
  };
  for (const Case& c : cases) {
    ASSERT_EQ(unlink(log_path.c_str()) == 0 || errno == ENOENT, true);
    fake.err.clear();
    fake.sized_paths.clear();
    fake.command_outcome.exit_status = c.command_status;
    EXPECT_EQ(run({"Dnl", "x.zip", "2400", "ZMODEM", "rz"}), c.command_status);
    EXPECT_EQ(read_file(log_path), c.logged ? c.logged : "") << c.command_status;
    EXPECT_EQ(fake.err, kBannerText + "syscall=[rz]\n" + (c.logged ? c.logged : "")) << c.command_status;
    // A failed transfer's file is not sized: its size is not logged.
    EXPECT_TRUE(fake.sized_paths.empty());
  }
  // The abort text stands where the size would be, so the reader sets aborted and takes the reason
  // from its own column instead of reading bytes. File and protocol must still be found in their
  // usual columns.
  const TallexTransfer read = tallex_read(abort_line);
  EXPECT_TRUE(read.aborted);
  EXPECT_EQ(read.reason, 0);
  EXPECT_EQ(read.file, "X.ZIP        ");
  EXPECT_EQ(read.protocol, "ZMODEM");
}

TEST_F(XferclokRun, SizeBeyondThirtyTwoBitsIsLoggedAtTheLargestWithAWarning) {
  // This is above 2147483647, the largest size that is logged. The capped size has 10 digits, and
  // its last one, 7, falls where the hours are read, so the run time is checked as a total: the
  // line has to make up for 7 * 3600 = 25200 s to give 600.
  fake.size.bytes = 3'221'225'472;
  EXPECT_EQ(run({"Upl", "big.iso", "9600", "ZMODEM", "sz big.iso"}), 0);
  const std::string line = read_file(log_path);
  EXPECT_NE(fake.err.find("ARG2 Warning : big.iso Has 3221225472 Bytes, Logged As 2147483647\n"), std::string::npos);
  const TallexTransfer read = tallex_read(line);
  EXPECT_EQ(read.bytes, 2147483647);
  EXPECT_EQ(read.total_seconds(), 600);
  EXPECT_EQ(read.protocol, "ZMODEM");
}

TEST_F(XferclokRun, StopSignalCancelsTheTransferWithoutALine) {
  struct Case {
    int signal_number;
    int status;
  };
  for (const Case& c : {Case{SIGTERM, 143}, Case{SIGHUP, 129}, Case{SIGINT, 130}}) {
    fake.err.clear();
    // cancelled_by outranks the exit status set below: the result is 128 plus the stop signal, 143
    // for SIGTERM, and not 137.
    fake.command_outcome.cancelled_by = c.signal_number;
    fake.command_outcome.exit_status = 128 + SIGKILL;  // how the command ended does not matter then
    EXPECT_EQ(run({"Dnl", "x.zip", "2400", "ZMODEM", "rz"}), c.status);
    EXPECT_EQ(fake.err, kBannerText + "syscall=[rz]\n");
  }
  EXPECT_TRUE(fake.sized_paths.empty());
  EXPECT_EQ(read_file(log_path), "");

  // A stop signal during the wait for a key after an error.
  fake.signal_in_key_wait = SIGHUP;
  fake.environment.clear();
  EXPECT_EQ(run({"Dnl", "x.zip", "2400", "ZMODEM", "rz"}), 129);
  fake.environment["TIMLOG"] = scratch.path() + "/no-such-dir/LOG";
  EXPECT_EQ(run({"Dnl", "x.zip", "2400", "ZMODEM", "rz"}), 129);
  EXPECT_EQ(fake.key_waits, 2);
}

TEST_F(XferclokRun, ControlBytesInLoggedFieldsBecomeUnderscores) {
  struct Case {
    const char* pathname;
    const char* protocol;
    const char* logged;  // file field and protocol as the line shows them
    const char* warnings;
  };
  // Each control byte becomes one underscore, so CR LF gives two and the columns do not move. A CR
  // or LF left in a field would end the line early for a reader such as tallex_read. With both
  // fields affected, the warnings come in argument order.
  const Case cases[] = {
      {"a\r\nb.zip", "zmodem", "A__B.ZIP      123456 ( 0:10:00)    85.4% ZMODEM",
       "ARG2 Warning : Control Characters Logged As _\n"},
      {"x.zip", "z\x7fmodem\t", "X.ZIP         123456 ( 0:10:00)    85.4% Z_MODEM_",
       "ARG4 Warning : Control Characters Logged As _\n"},
      {"\x1b[2J.zip", "\x01", "_[2J.ZIP      123456 ( 0:10:00)    85.4% _",
       "ARG2 Warning : Control Characters Logged As _\nARG4 Warning : Control Characters Logged As _\n"},
      // Only what the line shows counts: here the directory is dropped.
      {"/tmp/a\nb/long-name.zip", "zmodem", "LONG-NAME.ZI  123456 ( 0:10:00)    85.4% ZMODEM", ""},
      // The protocol name is cut to 20 before the bytes are looked at.
      {"x.zip", "abcdefghijklmnopqrst\n", "X.ZIP         123456 ( 0:10:00)    85.4% ABCDEFGHIJKLMNOPQRST", ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(unlink(log_path.c_str()) == 0 || errno == ENOENT, true);
    fake.err.clear();
    fake.sized_paths.clear();
    ASSERT_EQ(run({"Dnl", c.pathname, "2400", c.protocol, "rz"}), 0);
    const std::string line = std::string(" 7/04/89 14:05:  Dnl ") + c.logged + "  \r\n";
    EXPECT_EQ(read_file(log_path), line) << c.pathname;
    EXPECT_EQ(fake.err, kBannerText + c.warnings + "syscall=[rz]\n" + line) << c.pathname;
    // The file is still sized by its real name.
    EXPECT_EQ(fake.sized_paths, std::vector<std::string>{c.pathname});
  }
}

TEST_F(XferclokRun, HelpAndVersionRunNothing) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> parts;  // in this order; the first starts the text
  };
  const std::vector<std::string> help = {
      "Usage: xferclok DIRECTION FILE RATE PROTOCOL \"COMMAND\"\n",
      "\n  DIRECTION  Upl or Dnl", "\n  COMMAND ", "\nEnvironment:\n  TIMLOG ", "\nExit status:\n  0 ",
      "\n  129, 130, 143 ", "\nExample:\n  TIMLOG=$HOME/COM-AND.LOG xferclok Upl file.zip 2400 ZMODEM \"sz file.zip\"\n"};
  const Case cases[] = {
      {{"--help"}, help},
      {{"--help", "Dnl", "x.zip", "2400", "ZMODEM", "rz"}, help},
      {{"--version"}, {"XFERCLOK 1.0\n"}},
  };
  for (const Case& c : cases) {
    fake.out.clear();
    EXPECT_EQ(run(c.args), 0);
    // rfind with position 0 can only match at the start, so this tests a prefix.
    EXPECT_EQ(fake.out.rfind(c.parts.front(), 0), 0u) << fake.out;
    std::size_t at = 0;
    for (const std::string& part : c.parts) {
      // Searching from the previous match keeps the parts in order. Once a part is missing, at is
      // npos and the later parts fail too, so the first failure is the one to look at.
      at = fake.out.find(part, at);
      EXPECT_NE(at, std::string::npos) << part;
    }
    EXPECT_EQ(fake.out.back(), '\n');
    EXPECT_EQ(fake.err, "");
  }
  EXPECT_TRUE(fake.commands.empty());
  // The log must not even have been created: both options are handled before the log is opened,
  // and also before the banner, as the empty err shows.
  EXPECT_NE(access(log_path.c_str(), F_OK), 0);
}

}  // namespace
