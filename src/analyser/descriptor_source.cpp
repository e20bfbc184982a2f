#include "analyser/descriptor_source.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

DescriptorSource::DescriptorSource(int fd) : fd_(fd) {
  struct stat info {};
  waits_ = ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode);
}

DescriptorSource::~DescriptorSource() { ::close(fd_); }

SourceRead DescriptorSource::read(char* into, std::size_t room) {
  if (!failure().empty()) return {SourceState::Failed, 0};
  if (ended_) return {SourceState::End, 0};
  if (waits_) {
    // Ready now: read at once. Otherwise wait at most the patience, and let
    // the caller look up before it takes what came meanwhile, so that a
    // slow steady pipe gets the screen and the keys seen between its lines.
    pollfd ready{fd_, POLLIN, 0};
    const int found = ::poll(&ready, 1, 0);
    const bool waited = found == 0 && (::poll(&ready, 1, kPatienceMs) >= 0 || errno == EINTR);
    if (waited || (found < 0 && errno == EINTR)) return {SourceState::Waiting, 0};
    if (found < 0 || found == 0) return fail(std::strerror(errno));
  }
  const ssize_t got = ::read(fd_, into, room);
  if (got > 0) return {SourceState::Data, static_cast<std::size_t>(got)};
  if (got == 0) {
    ended_ = true;  // a terminal's Ctrl-D is the end too, though it could be read past
    return {SourceState::End, 0};
  }
  if (errno == EINTR || errno == EAGAIN) return {SourceState::Waiting, 0};  // a signal is no end of the log
  return fail(std::strerror(errno));
}
