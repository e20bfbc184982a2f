/*
 * Moves the terminal's foreground group to the command and back through one descriptor; without a
 * terminal fd_ stays negative and every step does nothing.
 */
#include "timer/controlling_terminal.h"

#include <fcntl.h>
#include <unistd.h>

ControllingTerminal::ControllingTerminal() {
  fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return;
  held_at_start_ = tcgetpgrp(fd_) == getpgrp() && tcgetattr(fd_, &modes_) == 0;
}

ControllingTerminal::~ControllingTerminal() {
  if (fd_ >= 0) ::close(fd_);
}

void ControllingTerminal::give_to(pid_t group) {
  if (fd_ < 0 || tcgetpgrp(fd_) != getpgrp()) return;
  if (tcsetpgrp(fd_, group) == 0) given_to_ = group;
}

void ControllingTerminal::take_back() {
  // Zero means nothing was handed over, so another job's terminal is not seized.
  if (given_to_ == 0) return;
  tcsetpgrp(fd_, getpgrp());
  given_to_ = 0;
}

void ControllingTerminal::restore_modes() {
  if (held_at_start_) tcsetattr(fd_, TCSANOW, &modes_);
}
