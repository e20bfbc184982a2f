#include "timer/system_services.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "timer/log_file.h"

namespace {

std::string scratch_file(const char* name) {
  return testing::TempDir() + "xferclok-" + std::to_string(getpid()) + "-" + name;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RunThroughShell, RunsTheCommandLineAndIgnoresItsExitStatus) {
  const std::string marker = scratch_file("marker");
  unlink(marker.c_str());
  const CommandOutcome ran = run_through_shell("printf 'a b' > '" + marker + "'; exit 3");
  EXPECT_TRUE(ran.interpreter_ran);
  EXPECT_EQ(read_file(marker), "a b");
  unlink(marker.c_str());

  // "not found" comes from the shell, which did run.
  EXPECT_TRUE(run_through_shell("no-such-protocol-program-xyz 2>/dev/null").interpreter_ran);
}

TEST(RunThroughShell, MissingInterpreterIsAFailureWithItsError) {
  const CommandOutcome failed = run_through_shell("true", "/no/such/shell");
  EXPECT_FALSE(failed.interpreter_ran);
  EXPECT_EQ(failed.error_number, ENOENT);
}

TEST(RunThroughShell, CommandGetsDefaultInterruptsAndTheCallerKeepsItsOwn) {
  // The caller ignores SIGINT only while waiting; a command that interrupts
  // itself dies of it and the shell reports the signal.
  const std::string result = scratch_file("sigint");
  EXPECT_TRUE(run_through_shell("sh -c 'kill -INT $$'; echo $? > '" + result + "'").interpreter_ran);
  EXPECT_EQ(read_file(result), "130\n");
  unlink(result.c_str());
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(FileSizeOf, SizeOrTheReasonItIsUnknown) {
  const std::string path = scratch_file("Sized.Zip");
  std::ofstream(path, std::ios::binary) << std::string(1234, 'x');
  const FileSizeLookup found = file_size_of(path);
  EXPECT_TRUE(found.known);
  EXPECT_EQ(found.bytes, 1234);
  unlink(path.c_str());
  const FileSizeLookup missing = file_size_of(path);
  EXPECT_FALSE(missing.known);
  EXPECT_EQ(missing.error_number, ENOENT);
}

TEST(LogFile, AppendsWholeLinesAndCreatesTheFile) {
  const std::string path = scratch_file("append.log");
  unlink(path.c_str());
  int fd = open_log_for_append(path.c_str());
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(append_line(fd, "one\r\n"));
  EXPECT_TRUE(close_log(fd));
  fd = open_log_for_append(path.c_str());
  ASSERT_GE(fd, 0);
  // Another writer moved the end meanwhile: appends still land after it.
  std::ofstream(path, std::ios::binary | std::ios::app) << "other\r\n";
  EXPECT_TRUE(append_line(fd, "two\r\n"));
  EXPECT_TRUE(close_log(fd));
  EXPECT_EQ(read_file(path), "one\r\nother\r\ntwo\r\n");
  unlink(path.c_str());
  EXPECT_LT(open_log_for_append("/no/such/dir/log"), 0);
}

TEST(WaitForKey, WithoutATerminalReturnsAtOnceAndReadsNothing) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_EQ(write(pipe_fds[1], "k", 1), 1);
  EXPECT_FALSE(wait_for_key_on(pipe_fds[0]));
  char c = 0;
  EXPECT_EQ(read(pipe_fds[0], &c, 1), 1);
  EXPECT_EQ(c, 'k');
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST(WaitForKey, OnATerminalReadsOneKeyAndRestoresTheModes) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ECHO);
  // A single key, no line end: only a raw read returns with it.
  ASSERT_EQ(write(master, "xy", 2), 2);
  EXPECT_TRUE(wait_for_key_on(slave));
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  // Exactly one key was taken: the other is still there.
  termios raw = after;
  raw.c_lflag &= static_cast<tcflag_t>(~ICANON);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(slave, TCSANOW, &raw);
  char rest[4] = {};
  EXPECT_EQ(read(slave, rest, sizeof rest), 1);
  EXPECT_EQ(rest[0], 'y');
  tcsetattr(slave, TCSANOW, &before);

  // Ctrl-C is a key like any other: as a signal it would end the program
  // with echo still off. It is typed once the wait has set its modes, since
  // the terminal interprets input as it arrives.
  bool waited = false;
  std::thread waiter([&] { waited = wait_for_key_on(slave); });
  termios during{};
  while (tcgetattr(slave, &during) == 0 && (during.c_lflag & ECHO)) std::this_thread::yield();
  ASSERT_EQ(write(master, "\x03z", 2), 2);
  waiter.join();
  EXPECT_TRUE(waited);
  raw.c_cc[VTIME] = 10;  // the rest may take a moment to come through
  tcsetattr(slave, TCSANOW, &raw);
  EXPECT_EQ(read(slave, rest, sizeof rest), 1);
  EXPECT_EQ(rest[0], 'z');
  close(slave);
  close(master);
}

TEST(LocalTime, BreaksDownTheCalendarTime) {
  const char* saved = std::getenv("TZ");
  const std::string saved_tz = saved ? saved : "";
  setenv("TZ", "UTC", 1);
  tzset();
  const CalendarTime t = system_local_time(615570300);  // 4 July 1989, 15:45 UTC
  EXPECT_EQ(t.year, 1989);
  EXPECT_EQ(t.month, 7);
  EXPECT_EQ(t.day, 4);
  EXPECT_EQ(t.hour, 15);
  EXPECT_EQ(t.minute, 45);
  if (saved) setenv("TZ", saved_tz.c_str(), 1); else unsetenv("TZ");
  tzset();
}

}  // namespace
