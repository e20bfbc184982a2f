#include "timer/system_services.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

std::int64_t system_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

CalendarTime system_local_time(std::int64_t t) {
  const std::time_t when = static_cast<std::time_t>(t);
  std::tm parts{};
  CalendarTime out;
  if (localtime_r(&when, &parts) == nullptr) return out;
  out.year = parts.tm_year + 1900;
  out.month = parts.tm_mon + 1;
  out.day = parts.tm_mday;
  out.hour = parts.tm_hour;
  out.minute = parts.tm_min;
  return out;
}

namespace {

// While the command runs, SIGINT and SIGQUIT are ignored, as system(3) does,
// so that Ctrl-C stops the transfer program and the timer still logs it; and
// SIGCHLD has its default action, since an inherited "ignore" would let the
// child vanish before waitpid could collect it.
struct SignalsWhileWaiting {
  struct sigaction old_int {};
  struct sigaction old_quit {};
  struct sigaction old_child {};
  SignalsWhileWaiting() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(SIGCHLD, &by_default, &old_child);
  }
  ~SignalsWhileWaiting() {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    sigaction(SIGCHLD, &old_child, nullptr);
  }
  SignalsWhileWaiting(const SignalsWhileWaiting&) = delete;
  SignalsWhileWaiting& operator=(const SignalsWhileWaiting&) = delete;
};

struct SpawnAttributes {
  posix_spawnattr_t attr;
  SpawnAttributes() {
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

}  // namespace

CommandOutcome run_through_shell(const std::string& command, const char* shell) {
  SignalsWhileWaiting signals;
  SpawnAttributes spawn;
  std::string arg0 = "sh";
  std::string arg1 = "-c";
  std::string arg2 = command;
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
  pid_t child = 0;
  const int spawn_error = posix_spawn(&child, shell, nullptr, &spawn.attr, argv, environ);
  if (spawn_error != 0) return {false, spawn_error};
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return {false, errno};
  }
  return {};
}

FileSizeLookup file_size_of(const std::string& pathname) {
  struct stat info {};
  if (::stat(pathname.c_str(), &info) != 0) return {false, 0, errno};
  return {true, static_cast<std::int64_t>(info.st_size), 0};
}

bool wait_for_key_on(int fd) {
  termios saved{};
  if (!::isatty(fd) || tcgetattr(fd, &saved) != 0) return false;
  termios raw = saved;
  // ISIG off too: Ctrl-C or Ctrl-Z pressed here is the key, and never ends or
  // stops the program with echo still off.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &raw);
  char key = 0;
  while (::read(fd, &key, 1) < 0 && errno == EINTR) {
  }
  tcsetattr(fd, TCSANOW, &saved);
  return true;
}

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

TimerSystem real_timer_system() {
  TimerSystem sys;
  sys.now = system_now;
  sys.local_time = system_local_time;
  sys.environment = [](const char* name) -> const char* { return std::getenv(name); };
  sys.run_command = [](const std::string& command) { return run_through_shell(command); };
  sys.file_size = file_size_of;
  sys.wait_for_key = [] { wait_for_key_on(STDIN_FILENO); };
  sys.write_out = [](std::string_view text) { write_all(STDOUT_FILENO, text); };
  sys.write_err = [](std::string_view text) { write_all(STDERR_FILENO, text); };
  return sys;
}
