/*
 * Blocks the watched signals and hands them out one by one from a signalfd; the old mask returns
 * with the destructor, or at once when the signalfd fails.
 */
#include "timer/signal_watch.h"

#include <cerrno>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};

bool ignored(int signal_number) {
  struct sigaction now {};
  return sigaction(signal_number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

}  // namespace

bool is_stop_signal(int signal_number) {
  for (int s : kStopSignals) {
    if (s == signal_number) return true;
  }
  return false;
}

SignalWatch::SignalWatch() {
  sigset_t watched;
  sigemptyset(&watched);
  for (int s : kStopSignals) {
    if (!ignored(s)) sigaddset(&watched, s);
  }
  sigaddset(&watched, SIGCHLD);
  sigset_t blocked = watched;
  // Blocked, SIGTTOU lets a background XFERCLOK take the terminal back.
  sigaddset(&blocked, SIGTTOU);
  // Blocking comes first, since a signal that is not blocked takes its ordinary effect instead of
  // waiting to be read.
  sigprocmask(SIG_BLOCK, &blocked, &previous_mask_);
  fd_ = signalfd(-1, &watched, SFD_CLOEXEC);
  if (fd_ < 0) sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
}

SignalWatch::~SignalWatch() {
  if (fd_ < 0) return;
  ::close(fd_);
  // A watched signal still pending and unread takes its ordinary effect here, as soon as the old
  // mask lets it through.
  sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
}

int SignalWatch::next() const {
  if (fd_ < 0) return 0;
  signalfd_siginfo info{};
  for (;;) {
    const ssize_t n = ::read(fd_, &info, sizeof info);
    if (n == static_cast<ssize_t>(sizeof info)) return static_cast<int>(info.ssi_signo);
    if (n < 0 && errno == EINTR) continue;
    return 0;
  }
}
