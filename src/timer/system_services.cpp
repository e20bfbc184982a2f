#include "timer/system_services.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "timer/controlling_terminal.h"
#include "timer/signal_watch.h"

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

// While the command runs, SIGQUIT is ignored, as system(3) does, so that
// Ctrl-\ stops the transfer program and the timer still logs it; and
// SIGCHLD has its default action, since an inherited "ignore" would let the
// child vanish before waitpid could collect it.
struct SignalsWhileWaiting {
  struct sigaction old_quit {};
  struct sigaction old_child {};
  SignalsWhileWaiting() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGQUIT, &ignore, &old_quit);
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(SIGCHLD, &by_default, &old_child);
  }
  ~SignalsWhileWaiting() {
    sigaction(SIGQUIT, &old_quit, nullptr);
    sigaction(SIGCHLD, &old_child, nullptr);
  }
  SignalsWhileWaiting(const SignalsWhileWaiting&) = delete;
  SignalsWhileWaiting& operator=(const SignalsWhileWaiting&) = delete;
};

// The command starts in a process group of its own, with the signal mask
// XFERCLOK had and SIGQUIT at its default.
struct SpawnAttributes {
  posix_spawnattr_t attr;
  explicit SpawnAttributes(const sigset_t& mask) {
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &mask);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

int status_of_ended(int wait_status) {
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return WEXITSTATUS(wait_status);
}

// The command was stopped (Ctrl-Z reaches its group, which has the
// terminal): XFERCLOK stops too, as its caller expects of a job, and on
// being continued lets the command go on.
void stop_with(pid_t group, ControllingTerminal& terminal) {
  terminal.take_back();
  kill(0, SIGTSTP);
  terminal.give_to(group);
  kill(-group, SIGCONT);
}

}  // namespace

CommandOutcome run_through_shell(const std::string& command, const char* shell) {
  SignalsWhileWaiting signals;
  const SignalWatch watch;
  ControllingTerminal terminal;
  SpawnAttributes spawn(watch.previous_mask());
  std::string arg0 = "sh";
  std::string arg1 = "-c";
  std::string arg2 = command;
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
  pid_t child = 0;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  Clock::duration stopped{};
  const int spawn_error = posix_spawn(&child, shell, nullptr, &spawn.attr, argv, environ);
  if (spawn_error != 0) return {false, spawn_error};
  terminal.give_to(child);

  CommandOutcome outcome;
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &status, (watch.fd() >= 0 ? WNOHANG : 0) | WUNTRACED);
    if (ended == child && WIFSTOPPED(status)) {
      // The time the job stands stopped is no transfer time.
      const Clock::time_point stop_seen = Clock::now();
      stop_with(child, terminal);
      stopped += Clock::now() - stop_seen;
      continue;
    }
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) {
      outcome = {false, errno};
      break;
    }
    if (ended != 0) continue;
    const int received = watch.next();
    if (!is_stop_signal(received)) continue;
    // The first stop signal decides the exit status; each one is passed on,
    // and the command is still waited for.
    if (outcome.cancelled_by == 0) outcome.cancelled_by = received;
    kill(-child, received);
  }
  const Clock::duration ran = Clock::now() - started - stopped;
  terminal.take_back();
  terminal.restore_modes();
  if (outcome.interpreter_ran) outcome.exit_status = status_of_ended(status);
  outcome.ran_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(ran).count();
  return outcome;
}

FileSizeLookup file_size_of(const std::string& pathname) {
  struct stat info {};
  if (::stat(pathname.c_str(), &info) != 0) return {false, 0, errno};
  return {true, static_cast<std::int64_t>(info.st_size), 0};
}

namespace {

// A function or arrow key is a sequence of bytes, and a letter beyond ASCII
// is more than one byte: the rest of that one key is taken here, so that it
// never reaches the shell as typed text after we exit. A further key typed
// ahead stays for the shell, as on the PC.
constexpr int kSequenceGapMs = 30;

// The next byte of the key, if it comes within the gap.
bool next_byte_of_key(int fd, unsigned char& byte) {
  pollfd pending{fd, POLLIN, 0};
  if (::poll(&pending, 1, kSequenceGapMs) <= 0 || !(pending.revents & POLLIN)) return false;
  return ::read(fd, &byte, 1) == 1;
}

void consume_rest_of_key(int fd, unsigned char first) {
  unsigned char byte = 0;
  if (first >= 0xC2 && first <= 0xF4) {  // UTF-8 lead: its continuation bytes
    const int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : 1;
    for (int k = 0; k < more && next_byte_of_key(fd, byte); ++k) {}
    return;
  }
  if (first != 0x1B || !next_byte_of_key(fd, byte)) return;
  if (byte != '[' && byte != 'O') return;  // Alt with a key: two bytes
  // CSI or SS3: parameters and intermediates up to the final byte, bounded.
  for (int k = 0; k < 32 && next_byte_of_key(fd, byte); ++k)
    if (byte >= 0x40 && byte <= 0x7E && !(k == 0 && byte == '[')) return;
}

}  // namespace

KeyWait wait_for_key_on(int fd) {
  termios saved{};
  if (!::isatty(fd) || tcgetattr(fd, &saved) != 0) return {};
  // Watched before the modes change, so that a SIGTERM or SIGHUP in the wait
  // ends it with the modes put back.
  const SignalWatch watch;
  termios raw = saved;
  // ISIG off too: Ctrl-C or Ctrl-Z pressed here is the key, and never ends or
  // stops the program with echo still off.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &raw);
  KeyWait result{true, 0};
  pollfd watched[2] = {{fd, POLLIN, 0}, {watch.fd(), POLLIN, 0}};
  for (;;) {
    if (::poll(watched, watch.fd() >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[1].revents & POLLIN) {
      const int received = watch.next();
      if (!is_stop_signal(received)) continue;
      result.cut_by_signal = received;
      break;
    }
    if (watched[0].revents == 0) continue;
    unsigned char key = 0;
    const ssize_t got = ::read(fd, &key, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got == 1) {
      consume_rest_of_key(fd, key);
    } else {
      // End of file or an error: the terminal went away, as a hangup.
      result.cut_by_signal = SIGHUP;
    }
    break;
  }
  tcsetattr(fd, TCSANOW, &saved);
  return result;
}

KeyWait wait_for_key_on_controlling_terminal() {
  // Standard input may be the modem line: a key is only ever read from the
  // terminal, and only in its foreground (a background job that read it
  // would be stopped, and would change the modes of the shell's terminal).
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  KeyWait result;
  if (tcgetpgrp(fd) == getpgrp()) result = wait_for_key_on(fd);
  ::close(fd);
  return result;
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
  sys.wait_for_key = [] { return wait_for_key_on_controlling_terminal().cut_by_signal; };
  sys.write_out = [](std::string_view text) { write_all(STDOUT_FILENO, text); };
  sys.write_err = [](std::string_view text) { write_all(STDERR_FILENO, text); };
  return sys;
}

void reopen_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number, which is this one as the lower ones are open.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}
