/*
 * Writes go to a mkstemp file named after the target, and a rename puts that file in place. open()
 * has to come first; commit() ends with the temporary either renamed or removed, while reopening,
 * move assignment and destruction go through discard(). A null file_ and an empty temporary_ mean
 * that nothing is pending.
 */
#include "export/staged_file.h"

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Nulling the source's file_ keeps its destructor from closing the same stream again.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    discard();
    file_ = std::exchange(other.file_, nullptr);
    path_ = std::move(other.path_);
    temporary_ = std::move(other.temporary_);
  }
  return *this;
}

StagedFile::~StagedFile() { discard(); }

bool StagedFile::open(const std::string& path) {
  discard();
  path_ = path;
  // Beside the place, so that the rename stays within one file system.
  std::string name = path + ".tmp-XXXXXX";
  std::vector<char> pattern(name.begin(), name.end());
  // mkstemp replaces the X's in place, so it needs a writable, NUL-terminated buffer.
  pattern.push_back('\0');
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  temporary_ = pattern.data();
  file_ = ::fdopen(fd, "w");
  if (file_ == nullptr) {
    // The clean-up calls may change errno; the caller should see why fdopen failed.
    const int error = errno;
    ::close(fd);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    errno = error;
    return false;
  }
  // mkstemp makes the file private; an export is an ordinary file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return true;
}

bool StagedFile::commit() {
  if (file_ == nullptr) {
    errno = EBADF;
    return false;
  }
  const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
  int error = errno;
  const bool closed = std::fclose(file_) == 0;
  if (written && !closed) error = errno;
  // fclose ends the stream even when it fails, so discard() must not close it again.
  file_ = nullptr;
  if (written && closed && std::rename(temporary_.c_str(), path_.c_str()) == 0) {
    temporary_.clear();
    return true;
  }
  if (written && closed) error = errno;
  ::unlink(temporary_.c_str());
  temporary_.clear();
  errno = error != 0 ? error : EIO;
  return false;
}

void StagedFile::discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}
