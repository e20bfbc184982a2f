#include "analyser/process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

ClosedStreams open_closed_standard_streams() {
  ClosedStreams closed;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) closed.output = true;
    // The lowest free number is taken: this one, as those below are open.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
  return closed;
}

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }
