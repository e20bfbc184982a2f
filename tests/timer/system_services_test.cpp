#include "timer/system_services.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "tallex_columns.h"
#include "timer/log_file.h"
#include "timer/xferclok.h"

namespace {

std::string scratch_file(const char* name) {
  return testing::TempDir() + "xferclok-" + std::to_string(getpid()) + "-" + name;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh process, optionally with a pseudo-terminal as its controlling
// terminal, runs `body`; its exit code comes back. Signals and terminal
// groups then touch neither the test program nor the terminal it runs in.
struct PseudoTerminal {
  int master = -1;
  std::string slave_name;
  PseudoTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave_name = ptsname(master);
  }
  ~PseudoTerminal() {
    if (master >= 0) close(master);
  }
};

template <typename Body>
pid_t start_child(const PseudoTerminal* terminal, Body body) {
  const pid_t child = fork();
  if (child != 0) return child;
  if (terminal != nullptr) {
    setsid();
    const int slave = open(terminal->slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
    if (slave < 0) _exit(100);
    dup2(slave, STDIN_FILENO);
  }
  _exit(body());
}

int exit_code_of(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

bool group_ends_within_seconds(pid_t group, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (kill(-group, 0) != 0 && errno == ESRCH) return true;
    usleep(50000);
  }
  return false;
}

TEST(RunThroughShell, RunsTheCommandLineAndReportsItsExitStatus) {
  const std::string marker = scratch_file("marker");
  unlink(marker.c_str());
  const CommandOutcome ran = run_through_shell("printf 'a b' > '" + marker + "'; exit 3");
  EXPECT_TRUE(ran.interpreter_ran);
  EXPECT_EQ(ran.exit_status, 3);
  EXPECT_EQ(ran.cancelled_by, 0);
  EXPECT_EQ(read_file(marker), "a b");
  unlink(marker.c_str());

  struct Case {
    const char* command;
    int status;
  };
  // "not found" comes from the shell, which did run.
  for (const Case& c : {Case{"true", 0}, Case{"kill -KILL $$", 128 + SIGKILL},
                        Case{"no-such-protocol-program-xyz 2>/dev/null", 127}}) {
    const CommandOutcome outcome = run_through_shell(c.command);
    EXPECT_TRUE(outcome.interpreter_ran) << c.command;
    EXPECT_EQ(outcome.exit_status, c.status) << c.command;
  }
}

TEST(RunThroughShell, MissingInterpreterIsAFailureWithItsError) {
  const CommandOutcome failed = run_through_shell("true", "/no/such/shell");
  EXPECT_FALSE(failed.interpreter_ran);
  EXPECT_EQ(failed.error_number, ENOENT);
}

TEST(RunThroughShell, CommandGetsDefaultInterruptsAndTheCallerKeepsItsOwn) {
  const std::string result = scratch_file("sigint");
  EXPECT_EQ(run_through_shell("sh -c 'kill -INT $$'; echo $? > '" + result + "'").exit_status, 0);
  EXPECT_EQ(read_file(result), "130\n");
  unlink(result.c_str());
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGCHLD, SIGTTOU}) EXPECT_FALSE(sigismember(&mask, s)) << s;
}

TEST(RunThroughShell, StopSignalToTheCallerEndsTheWholeCommandGroup) {
  const std::string group_file = scratch_file("group");
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    unlink(group_file.c_str());
    // The shell waits for a child of its own, which must end as well. The
    // signal comes once it waits (a shell between commands may take a
    // SIGINT as meant for the command it was about to start).
    const std::string command = "echo $$ > '" + group_file + "'; (sleep 0.3; kill -" +
                                std::to_string(signal_number) + " $PPID) & sleep 30; sleep 30";
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = start_child(nullptr, [&] {
      const CommandOutcome outcome = run_through_shell(command);
      return outcome.cancelled_by == signal_number ? 0 : 50 + outcome.cancelled_by;
    });
    EXPECT_EQ(exit_code_of(child), 0) << signal_number;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << signal_number;
    const pid_t group = std::atoi(read_file(group_file).c_str());
    ASSERT_GT(group, 1);
    EXPECT_TRUE(group_ends_within_seconds(group, 5)) << signal_number;
    kill(-group, SIGKILL);
  }
  unlink(group_file.c_str());
}

TEST(RunThroughShell, CommandHasTheTerminalAndItsModesComeBack) {
  PseudoTerminal terminal;
  if (terminal.slave_name.empty()) GTEST_SKIP() << "no pseudo-terminals here";
  const std::string got = scratch_file("got");
  const std::string second = scratch_file("second");
  unlink(got.c_str());
  unlink(second.c_str());

  // It reads the terminal (in a background group it would be stopped), and
  // Ctrl-C typed there reaches the command, not the caller: not a cancel.
  const pid_t child = start_child(&terminal, [&] {
    const CommandOutcome read_it = run_through_shell("read line </dev/tty; echo \"$line\" > '" + got + "'");
    if (read_it.exit_status != 0) return 10;
    const CommandOutcome typed = run_through_shell("echo $$ > '" + second + "'; exec sleep 30");
    if (typed.cancelled_by != 0 || typed.exit_status != 128 + SIGINT) return 11;
    // A command cut off in raw mode leaves the modes as they were before.
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    run_through_shell("stty raw -echo </dev/tty; kill -TERM $PPID; sleep 30");
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    return after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag ? 0 : 12;
  });
  ASSERT_EQ(write(terminal.master, "hello\n", 6), 6);
  // Ctrl-C once the second command has the terminal.
  for (int i = 0; i < 500; ++i) {
    const pid_t group = std::atoi(read_file(second).c_str());
    if (group > 0 && tcgetpgrp(terminal.master) == group) break;
    usleep(10000);
  }
  ASSERT_EQ(write(terminal.master, "\x03", 1), 1);
  EXPECT_EQ(exit_code_of(child), 0);
  EXPECT_EQ(read_file(got), "hello\n");
  unlink(got.c_str());
  unlink(second.c_str());
}

// The state letter of /proc/PID/stat ('T' stopped), or 0 when it is gone.
char process_state(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? '\0' : stat[name_end + 2];
}

pid_t parent_of(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name_end = stat.rfind(')');
  return name_end == std::string::npos ? 0 : std::atoi(stat.c_str() + name_end + 4);
}

template <typename Condition>
bool within_seconds(int seconds, Condition condition) {
  for (int i = 0; i < seconds * 200; ++i) {
    if (condition()) return true;
    usleep(5000);
  }
  return false;
}

// Ctrl-Z and fg played by signals, as the terminal and the shell send them:
// SIGTSTP to the command's group, then SIGCONT to the job once it stood
// stopped. The time in between is no transfer time.
TEST(RunThroughShell, TimeTheJobStoodStoppedIsLeftOut) {
  const std::string go = scratch_file("go");
  const std::string command_pid = scratch_file("command-pid");
  unlink(go.c_str());
  unlink(command_pid.c_str());
  ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
  int ran_pipe[2];
  ASSERT_EQ(pipe(ran_pipe), 0);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  // A session of its own whose leader waits like a shell; the timer is a job
  // in a group of its own there (a group with no parent outside it, in
  // another session, would never be stopped).
  const pid_t leader = fork();
  if (leader == 0) {
    setsid();
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      const CommandOutcome outcome = run_through_shell("echo $$ > '" + command_pid + "'; read line < '" + go + "'");
      const bool sent = write(ran_pipe[1], &outcome.ran_ns, sizeof outcome.ran_ns) == sizeof outcome.ran_ns;
      _exit(sent ? outcome.exit_status : 99);
    }
    setpgid(job, job);
    int status = 0;
    while (waitpid(job, &status, WUNTRACED) == job && WIFSTOPPED(status)) {}
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100);
  }
  close(ran_pipe[1]);
  pid_t command = 0;
  ASSERT_TRUE(within_seconds(30, [&] { return (command = std::atoi(read_file(command_pid).c_str())) > 0; }));
  const pid_t job = parent_of(command);
  ASSERT_GT(job, 1);
  kill(-command, SIGTSTP);
  ASSERT_TRUE(within_seconds(30, [&] { return process_state(job) == 'T'; }));
  const Clock::time_point stop_seen = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(3));  // the time the job stands stopped
  const Clock::time_point continued = Clock::now();
  kill(-job, SIGCONT);
  std::ofstream(go) << "x\n";
  std::int64_t ran_ns = -1;
  EXPECT_EQ(read(ran_pipe[0], &ran_ns, sizeof ran_ns), static_cast<ssize_t>(sizeof ran_ns));
  close(ran_pipe[0]);
  EXPECT_EQ(exit_code_of(leader), 0);
  const auto whole = Clock::now() - started;
  // The command ran no longer than the whole less the time seen stopped.
  const std::int64_t most_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(whole - (continued - stop_seen)).count();
  EXPECT_GT(ran_ns, 0);
  EXPECT_LE(ran_ns, most_ns);
  unlink(go.c_str());
  unlink(command_pid.c_str());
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
  EXPECT_FALSE(wait_for_key_on(pipe_fds[0]).waited);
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
  EXPECT_TRUE(wait_for_key_on(slave).waited);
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
  std::thread waiter([&] { waited = wait_for_key_on(slave).waited; });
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

TEST(WaitForKey, StopSignalEndsTheWaitWithTheModesPutBack) {
  PseudoTerminal terminal;
  if (terminal.slave_name.empty()) GTEST_SKIP() << "no pseudo-terminals here";
  const int slave = open(terminal.slave_name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  for (int signal_number : {SIGTERM, SIGHUP}) {
    const pid_t child = start_child(&terminal, [] { return wait_for_key_on(STDIN_FILENO).cut_by_signal; });
    termios during{};
    while (tcgetattr(slave, &during) == 0 && (during.c_lflag & ECHO)) usleep(1000);
    kill(child, signal_number);
    EXPECT_EQ(exit_code_of(child), signal_number);
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << signal_number;
  }
  close(slave);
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

namespace {

// Real commands through the real system, the date held still.
TEST(RealCommands, EachGivesItsLineOrNone) {
  const std::string dir = scratch_file("real");
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir '" + dir + "'").c_str()), 0);
  const std::string log = dir + "/LOG";
  const std::string small = dir + "/small.zip";
  const std::string sparse = dir + "/sparse.bin";
  std::ofstream(small, std::ios::binary) << std::string(2400, 'x');
  std::ofstream(sparse, std::ios::binary).close();
  ASSERT_EQ(truncate(sparse.c_str(), 1'610'612'736), 0);
  struct Case {
    const char* command;
    const std::string* file;
    int status;
    const char* aborted;  // the line from column 34 on; nullptr: a transfer, or none
    std::int64_t bytes;   // -1: no line
  };
  const char* abort_tail = "COM-AND error     0         ZMODEM  \r\n";
  const Case cases[] = {
      {"sleep 0.3", &small, 0, nullptr, 2400},
      {"sleep 1.2", &small, 0, nullptr, 2400},
      {"sleep 1.2; exit 3", &small, 3, abort_tail, 0},
      {"kill -KILL $$", &small, 128 + SIGKILL, abort_tail, 0},
      {"no-such-transfer-program-xyz 2>/dev/null", &small, 127, nullptr, -1},
      {"true", &sparse, 0, nullptr, 1'610'612'736},
  };
  for (const Case& c : cases) {
    unlink(log.c_str());
    TimerSystem sys = real_timer_system();
    sys.environment = [&](const char*) { return log.c_str(); };
    sys.local_time = [](std::int64_t) { return CalendarTime{2026, 3, 5, 23, 59}; };
    sys.write_err = [](std::string_view) {};
    const auto before = std::chrono::steady_clock::now();
    const int status = run_xferclok({"Dnl", *c.file, "9600", "ZMODEM", c.command}, sys);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_EQ(status, c.status) << c.command;
    const std::string logged = read_file(log);
    if (c.bytes < 0) {
      EXPECT_EQ(logged, "") << c.command;
      continue;
    }
    ASSERT_GT(logged.size(), 34u) << c.command;
    EXPECT_EQ(logged.substr(0, 21), " 3/05/26 23:59:  Dnl ") << c.command;
    if (c.aborted != nullptr) {
      EXPECT_EQ(logged.substr(34), c.aborted) << c.command;
      continue;
    }
    // The run time, rounded, is at least 1 and at most the time the whole
    // run took, rounded: under 1.5 s it is 1, however the seconds fell.
    const TallexTransfer read = tallex_read(logged);
    EXPECT_EQ(read.bytes, c.bytes) << logged;
    EXPECT_GE(read.total_seconds(), 1) << logged;
    EXPECT_LE(read.total_seconds(), std::max<std::int64_t>(1, std::llround(wall))) << logged << " in " << wall << " s";
    EXPECT_EQ(logged.substr(62), "ZMODEM  \r\n") << logged;
    EXPECT_FALSE(read.aborted) << logged;
  }
  std::filesystem::remove_all(dir);
}

// A fresh session whose controlling terminal is `control`, with standard
// input `input`, runs the wait for a key on the controlling terminal.
pid_t start_key_wait(const PseudoTerminal& control, const PseudoTerminal& input) {
  const pid_t child = fork();
  if (child != 0) return child;
  setsid();
  const int terminal = open(control.slave_name.c_str(), O_RDWR);
  const int in = open(input.slave_name.c_str(), O_RDWR | O_NOCTTY);
  if (terminal < 0 || in < 0) _exit(100);
  dup2(in, STDIN_FILENO);
  const KeyWait wait = wait_for_key_on_controlling_terminal();
  _exit(wait.waited ? 10 + wait.cut_by_signal : 0);
}

void wait_until_raw(const PseudoTerminal& terminal) {
  const int slave = open(terminal.slave_name.c_str(), O_RDWR | O_NOCTTY);
  termios modes{};
  for (int i = 0; i < 2000 && tcgetattr(slave, &modes) == 0 && (modes.c_lflag & ICANON); ++i) usleep(1000);
  close(slave);
}

TEST(WaitForKey, ReadsTheControllingTerminalAndNeverStandardInput) {
  PseudoTerminal control, modem;
  if (control.slave_name.empty() || modem.slave_name.empty()) GTEST_SKIP() << "no pseudo-terminals here";
  // The byte on standard input (the modem line) is the remote's: left alone.
  ASSERT_EQ(write(modem.master, "m", 1), 1);
  const pid_t child = start_key_wait(control, modem);
  wait_until_raw(control);
  ASSERT_EQ(write(control.master, "k", 1), 1);
  EXPECT_EQ(exit_code_of(child), 10);
  const int slave = open(modem.slave_name.c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  tcgetattr(slave, &raw);
  raw.c_lflag &= static_cast<tcflag_t>(~ICANON);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 5;
  tcsetattr(slave, TCSANOW, &raw);
  char got = 0;
  EXPECT_EQ(read(slave, &got, 1), 1);
  EXPECT_EQ(got, 'm');
  close(slave);

  // Without a controlling terminal there is no wait, whatever stdin is.
  const pid_t detached = fork();
  if (detached == 0) {
    setsid();
    const int in = open(modem.slave_name.c_str(), O_RDWR | O_NOCTTY);
    dup2(in, STDIN_FILENO);
    _exit(wait_for_key_on_controlling_terminal().waited ? 1 : 0);
  }
  EXPECT_EQ(exit_code_of(detached), 0);
}

TEST(WaitForKey, TerminalThatGoesAwayIsAHangup) {
  PseudoTerminal modem;
  auto control = std::make_unique<PseudoTerminal>();
  if (control->slave_name.empty() || modem.slave_name.empty()) GTEST_SKIP() << "no pseudo-terminals here";
  // The session leader (the shell, in life) ignores the hangup; the waiter
  // is a foreground job of its own, so only the terminal tells it.
  const pid_t leader = fork();
  if (leader == 0) {
    // Only the test holds the other end, so that closing it hangs up.
    close(control->master);
    close(modem.master);
    signal(SIGHUP, SIG_IGN);
    setsid();
    const int terminal = open(control->slave_name.c_str(), O_RDWR);
    if (terminal < 0) _exit(100);
    const pid_t waiter = fork();
    if (waiter == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(terminal, getpgrp());
      signal(SIGHUP, SIG_IGN);  // a stray hangup signal must not decide it
      const KeyWait wait = wait_for_key_on_controlling_terminal();
      _exit(wait.waited ? 10 + wait.cut_by_signal : 0);
    }
    _exit(exit_code_of(waiter));
  }
  wait_until_raw(*control);
  control.reset();  // the terminal's other end closes
  EXPECT_EQ(exit_code_of(leader), 10 + SIGHUP);
}

}  // namespace
