/*
 * Saves the descriptor behind standard input before dup2 puts the terminal there, so a failed step
 * leaves standard input as it was.
 */
#include "console/stdin_log.h"

#include <fcntl.h>
#include <unistd.h>

namespace console {

int move_stdin_log_aside() {
  if (!::isatty(STDOUT_FILENO)) return -1;
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0) return -1;
  const int log = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (log < 0 || ::dup2(tty, STDIN_FILENO) < 0) {
    if (log >= 0) ::close(log);
    ::close(tty);
    return -1;
  }
  ::close(tty);
  return log;
}

}  // namespace console
