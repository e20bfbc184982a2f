// The stop signals (SIGTERM, SIGHUP, SIGINT) and SIGCHLD, blocked and read
// through a signalfd while XFERCLOK waits for its command or for a key, so
// that a signal never kills it with a child running or the terminal raw.
#pragma once

#include <csignal>

class SignalWatch {
 public:
  // Stop signals that the caller ignores stay ignored (a job started in the
  // background of a script must not be cut by the terminal's Ctrl-C).
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // -1 when the signalfd could not be made; the signals then keep their
  // ordinary effect.
  int fd() const { return fd_; }
  // Waits for the next watched signal and returns its number (0 on failure).
  int next() const;
  // The mask in force before, for a command started meanwhile.
  const sigset_t& previous_mask() const { return previous_mask_; }

 private:
  int fd_ = -1;
  sigset_t previous_mask_{};
};

// SIGTERM, SIGHUP or SIGINT.
bool is_stop_signal(int signal_number);
