#include "timer/log_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int open_log_for_append(const char* path) {
  return ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

bool append_line(int fd, std::string_view line) {
  ssize_t written;
  do {
    written = ::write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return false;
  if (static_cast<std::size_t>(written) != line.size()) {
    // A short append to a regular file means the disk is full.
    errno = ENOSPC;
    return false;
  }
  return true;
}

bool close_log(int fd) { return ::close(fd) == 0 || errno == EINTR; }
