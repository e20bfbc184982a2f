// The terminal back end as a session: the terminal set up and given back,
// its modes, the stop (Ctrl-Z) and continue signals, resizes, and the pace at
// which the program looks at the terminal. The keys are TerminalInput's, the
// screen is TerminalDisplay's.
#include "console/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <sys/signalfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "console/terminal_display.h"
#include "console/terminal_input.h"
#include "console/terminal_io.h"

// Last: it defines the capability names (lines, columns, bell ...) as macros.
#include <ncursesw/term.h>

namespace console {
namespace {

using terminal_io::kMillisecond;

// How often pump looks at the terminal at all.
constexpr std::int64_t kPumpInterval = 30 * kMillisecond;
constexpr unsigned kPumpCallsPerClockLook = 16;

// Keys as they are typed, one byte at a time, with no echo and no signals:
// Ctrl-C, Ctrl-Z and Ctrl-\ arrive as bytes.
termios raw_modes(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

class TerminalBackend final : public Backend {
 public:
  TerminalBackend() = default;
  ~TerminalBackend() override { close_session(true); }
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // "" when the terminal is set up, else why not.
  std::string open(int input_fd, int output_fd, const char* terminal_type);

  void pump(Console& con) override;
  void wait(Console& con) override;
  void take_input_now(Console& con) override {
    if (active_) look_at_terminal(con, 0);
  }
  void wait_next_second(Console& con) override;
  void present(const VideoState& video, bool force) override {
    if (active_) display_.present(video, force);
  }
  void beep() override {
    if (active_) display_.beep();
  }
  // A key read with its key in the buffer presents nothing: only pump and
  // the waits do.
  bool observes_key_reads() const override { return false; }
  void shutdown(const VideoState& video, bool restore_screen) override {
    (void)video;
    close_session(restore_screen);
  }

 private:
  void enter_screen();
  void leave_screen(bool restore_screen);
  void suspend(Console& con);
  void look_at_terminal(Console& con, int timeout_ms);
  void take_requests(Console& con, KeyDecoder::Requests requests);
  void take_signals(Console& con);
  void close_session(bool restore_screen);

  bool active_ = false;  // the screen is ours
  TERMINAL* terminal_ = nullptr;
  int input_fd_ = -1;
  int signal_fd_ = -1;  // signalfd for SIGWINCH, SIGTSTP and SIGCONT
  sigset_t saved_mask_{};
  termios saved_modes_{};
  TerminalInput input_;
  TerminalDisplay display_;
  std::int64_t last_look_ = 0;
  unsigned pump_calls_ = 0;
};

std::string TerminalBackend::open(int input_fd, int output_fd, const char* terminal_type) {
  const char* type = terminal_type ? terminal_type : std::getenv("TERM");
  if (!type || !*type) return "cannot set up the terminal: TERM is not set";
  const std::string quoted = std::string("\"") + type + "\"";
  int error = 0;
  if (setupterm(type, output_fd, &error) != 0) return "cannot set up the terminal of type " + quoted;
  terminal_ = cur_term;
  input_fd_ = input_fd;
  if (!display_.open(output_fd)) return "the terminal of type " + quoted + " cannot place the cursor";
  if (::tcgetattr(input_fd, &saved_modes_) != 0) return "cannot set up the terminal: " + std::string(std::strerror(errno));
  display_.choose_looks();
  input_.open(input_fd);

  // Resizes and stop requests arrive as readable data next to the keys instead of as handlers.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGWINCH);
  sigaddset(&signals, SIGTSTP);
  sigaddset(&signals, SIGCONT);  // back from a stop that was not ours: repaint
  sigprocmask(SIG_BLOCK, &signals, &saved_mask_);
  signal_fd_ = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);

  enter_screen();
  return {};
}

// Raw modes, then the screen.
void TerminalBackend::enter_screen() {
  const termios raw = raw_modes(saved_modes_);
  ::tcsetattr(input_fd_, TCSADRAIN, &raw);
  display_.enter();
  active_ = true;
}

void TerminalBackend::leave_screen(bool restore_screen) {
  display_.leave(restore_screen);
  ::tcsetattr(input_fd_, TCSADRAIN, &saved_modes_);
  active_ = false;
}

void TerminalBackend::suspend(Console& con) {
  struct sigaction stop {};
  struct sigaction old {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &old);
  if (old.sa_handler == SIG_IGN) {  // whoever started us wants no stops
    sigaction(SIGTSTP, &old, nullptr);
    return;
  }
  leave_screen(true);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::kill(0, SIGTSTP);  // the whole job, as the terminal's own Ctrl-Z would; here until fg
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  // The fg's SIGCONT is answered by the repaint below, not once more later.
  sigset_t cont;
  sigemptyset(&cont);
  sigaddset(&cont, SIGCONT);
  const timespec no_wait{};
  while (sigtimedwait(&cont, nullptr, &no_wait) == SIGCONT) {}
  sigaction(SIGTSTP, &old, nullptr);
  enter_screen();
  con.present(true);
}

void TerminalBackend::pump(Console& con) {
  if (!active_ || ++pump_calls_ % kPumpCallsPerClockLook != 0) return;
  const std::int64_t now = terminal_io::monotonic_coarse_ns();
  if (now - last_look_ < kPumpInterval) return;
  last_look_ = now;
  look_at_terminal(con, 0);
  con.present(false);
}

void TerminalBackend::wait(Console& con) {
  if (!active_) return;
  // No key can come from a terminal that has gone: every wait for one, the
  // exit path's own boxes included, is answered with Esc.
  if (input_.closed()) {
    con.type_key(0x1B);
    return;
  }
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  // Until just past the next second of the time of day, so the clock moves on.
  const int timeout_ms = static_cast<int>((1000000000L - real.tv_nsec) / kMillisecond) + 1;
  look_at_terminal(con, input_.wait_timeout_ms(timeout_ms));
}

void TerminalBackend::wait_next_second(Console& con) {
  if (!active_) return Backend::wait_next_second(con);
  // Keys typed meanwhile wait in the buffer, but Ctrl-C cuts the wait short.
  const std::int64_t second = con.clock().now();
  while (!interrupt_pending() && con.clock().now() == second) {
    if (input_.closed()) return;
    wait(con);
  }
}

// One poll of the keys and the signals; takes whatever is there.
void TerminalBackend::look_at_terminal(Console& con, int timeout_ms) {
  const TerminalInput::Ready ready = input_.poll(signal_fd_, timeout_ms);
  if (ready.failed) return;
  if (ready.keys) take_requests(con, input_.read(con));
  take_requests(con, input_.settle_escape(con, terminal_io::monotonic_coarse_ns()));
  if (ready.signals) take_signals(con);
}

void TerminalBackend::take_requests(Console& con, KeyDecoder::Requests requests) {
  if (requests.interrupts > 0) request_interrupt();
  if (requests.suspends > 0) suspend(con);
}

void TerminalBackend::take_signals(Console& con) {
  bool resized = false;
  bool stop = false;
  bool continued = false;
  signalfd_siginfo info[4];
  ssize_t n;
  while ((n = ::read(signal_fd_, info, sizeof info)) > 0)
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) / sizeof info[0]; ++i) {
      resized = resized || info[i].ssi_signo == SIGWINCH;
      stop = stop || info[i].ssi_signo == SIGTSTP;
      continued = continued || info[i].ssi_signo == SIGCONT;
    }
  if (stop) {
    suspend(con);  // repaints at the size found on return
  } else if (continued) {
    // Stopped from outside (SIGSTOP): the shell has written over the screen
    // and may have set its own modes; take both back.
    enter_screen();
    con.present(true);
  } else if (resized) {
    display_.resized();
    con.present(true);
  }
}

void TerminalBackend::close_session(bool restore_screen) {
  if (active_) leave_screen(restore_screen);
  if (signal_fd_ >= 0) {
    signalfd_siginfo info[4];
    while (::read(signal_fd_, info, sizeof info) > 0) {
    }
    ::close(signal_fd_);
    signal_fd_ = -1;
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  }
  if (terminal_) {
    if (cur_term == terminal_) set_curterm(nullptr);
    del_curterm(terminal_);
    terminal_ = nullptr;
  }
}

std::unique_ptr<Backend> make_backend(int input_fd, int output_fd, const char* terminal_type) {
  auto backend = std::make_unique<TerminalBackend>();
  const std::string error = backend->open(input_fd, output_fd, terminal_type);
  if (!error.empty()) throw std::runtime_error(error + " (--batch runs without a terminal)");
  return backend;
}

}  // namespace

bool stdio_is_terminal() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

std::unique_ptr<Backend> make_terminal_backend() { return make_backend(STDIN_FILENO, STDOUT_FILENO, nullptr); }

std::unique_ptr<Backend> make_terminal_backend(int input_fd, int output_fd, const char* terminal_type) {
  return make_backend(input_fd, output_fd, terminal_type);
}

}  // namespace console
