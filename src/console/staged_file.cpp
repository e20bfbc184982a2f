/*
 * Output is written to a locked, hidden temporary beside the target, and a rename puts it in place
 * only after every byte has been flushed. An instance that has a stream but an empty temporary
 * name is writing in place, and that pair of members decides how commit and discard behave. The
 * flock taken on a new temporary lasts until its descriptor closes, and the sweep tests that same
 * lock before it deletes a leftover. Failure paths save errno around their cleanup calls, so the
 * caller sees the first cause.
 */
#include "console/staged_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "console/console.h"

namespace console {

namespace {

// ".tallex-STATS.110.a8F3kq": hidden, and plainly this program's.
constexpr char kPrefix[] = ".tallex-";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
constexpr std::size_t kSuffixLength = 6;
constexpr char kSuffixChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Reports of heavy months run to megabytes; they are written in few calls.
constexpr std::size_t kBufferBytes = 256 * 1024;

// Mixes process id, clock and attempt number, then peels off six base-62 digits. The attempt
// number makes a retry differ even if the clock has not moved.
std::string unique_suffix(unsigned attempt) {
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::uint64_t x = static_cast<std::uint64_t>(getpid()) * 0x9E3779B97F4A7C15u ^ now ^ (attempt + 1u) * 0xBF58476D1CE4E5B9u;
  x ^= x >> 31;
  x *= 0x94D049BB133111EBu;
  x ^= x >> 29;
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i, x /= sizeof kSuffixChars - 1)
    suffix.push_back(kSuffixChars[x % (sizeof kSuffixChars - 1)]);
  return suffix;
}

// The least length leaves room for one character of the target's name. In
// ".tallex-STATS.110.a8F3kq" n is 24, so the dot must be at index 17 and the suffix fills 18 to
// 23.
bool is_temporary_name(const char* name) {
  const std::size_t n = std::strlen(name);
  if (n < kPrefixLength + kSuffixLength + 2 || std::strncmp(name, kPrefix, kPrefixLength) != 0) return false;
  if (name[n - kSuffixLength - 1] != '.') return false;
  for (std::size_t i = n - kSuffixLength; i < n; ++i)
    if (!std::strchr(kSuffixChars, name[i])) return false;
  return true;
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 counts as failure; retrying it could loop for ever.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies the file at `path` (not through a link) to `fd`; none there is nothing to copy.
bool copy_existing(const std::string& path, int fd) {
  const int from = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (from < 0) return errno == ENOENT;
  char block[64 * 1024];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(from, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!write_all(fd, block, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  // close may overwrite the errno of a failed read or write.
  const int error = errno;
  ::close(from);
  errno = error;
  return ok;
}

// The lock that tells a sweep this temporary is in use. A sweep may have
// removed the name between its creation and the lock: then false.
bool hold(int fd) {
  struct stat st {};
  // flock waits while a sweep has the file locked. If that sweep unlinked it, the link count is 0
  // by the time the lock is granted, and data written here could never be renamed into place.
  return flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// What is written in place rather than replaced.
bool is_special(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

// Opens a device or FIFO for writing as it is; a socket answers ENXIO.
int open_in_place(const std::string& path) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != EINTR || interrupt_pending()) return fd;
  }
}

FileId id_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

}  // namespace

FileId file_id(int fd) {
  struct stat st {};
  // The default result has known false, so it compares equal to nothing, not even to another
  // failed lookup.
  if (fstat(fd, &st) != 0) return {};
  return id_of(st);
}

FileId file_id(const std::string& path, bool follow_links) {
  struct stat st {};
  if ((follow_links ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return {};
  return id_of(st);
}

// "out/a.txt" gives "out/" and "/a.txt" gives "/", so a file name can be appended directly.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Moving the unique_ptr keeps the array's address, so the pointer given to setvbuf stays valid.
// The source is left with no stream and no temporary, and its destructor then has nothing to close
// or remove.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      stream_(std::exchange(other.stream_, nullptr)),
      buffer_(std::move(other.buffer_)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    // Must come before buffer_ is replaced: closing the old stream flushes through the old buffer.
    discard();
    path_ = std::move(other.path_);
    temporary_ = std::exchange(other.temporary_, std::string());
    stream_ = std::exchange(other.stream_, nullptr);
    buffer_ = std::move(other.buffer_);  // the stream's buffer goes with it
  }
  return *this;
}

StagedFile::~StagedFile() { discard(); }

bool StagedFile::open(const std::string& path, bool keep_existing) {
  discard();
  struct stat st {};
  const bool named = lstat(path.c_str(), &st) == 0;
  if (named && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // discard has emptied temporary_, which is what marks this stream as in place.
  if (named && is_special(st.st_mode)) return open_stream(open_in_place(path), path);
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The same directory means the same file system, which rename needs.
  const std::string start = directory_of(path) + kPrefix + name + ".";
  int fd = -1;
  // Tries again when the name is taken or hold fails, with a new suffix each time, and gives up
  // after 100 attempts.
  for (unsigned attempt = 0; fd < 0; ++attempt) {
    if (attempt == 100) {
      errno = EEXIST;
      return false;
    }
    temporary_ = start + unique_suffix(attempt);
    fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      temporary_.clear();
      return false;
    }
    if (fd >= 0 && !hold(fd)) {
      ::close(fd);
      fd = -1;
    }
  }
  // The copy leaves the descriptor's offset at its end, and fdopen with "wb" does not truncate, so
  // new output follows the copied bytes.
  if (keep_existing && !copy_existing(path, fd)) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    errno = error;
    return false;
  }
  return open_stream(fd, path);
}

bool StagedFile::open_stream(int fd, const std::string& path) {
  if (fd >= 0) stream_ = fdopen(fd, "wb");
  if (!stream_) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    errno = error;
    return false;
  }
  // The buffer is kept for later opens; setvbuf has to precede any output on the stream.
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferBytes);
  std::setvbuf(stream_, buffer_.get(), _IOFBF, kBufferBytes);
  path_ = path;
  return true;
}

bool StagedFile::commit() {
  if (!stream_) {
    errno = EBADF;
    return false;
  }
  if (temporary_.empty()) {
    // In place: what was written is there already; a failed write is told.
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    int error = ok ? 0 : (errno != 0 ? errno : EIO);
    if (std::fclose(stream_) != 0 && ok) {
      ok = false;
      error = errno != 0 ? errno : EIO;
    }
    stream_ = nullptr;
    if (!ok) errno = error;
    return ok;
  }
  // Renamed while still open and locked, so that no sweep takes it meanwhile.
  if (std::fflush(stream_) != 0 || std::ferror(stream_) || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const int error = errno != 0 ? errno : EIO;
    discard();
    errno = error;
    return false;
  }
  // The old name is forgotten once renamed, so a later discard cannot unlink it. A close that
  // fails after this returns false with the new file already at the path.
  temporary_.clear();
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  return closed;
}

// Does nothing when repeated. In place, fclose still sends buffered bytes to the device, so
// discarding does not take output back.
void StagedFile::discard() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void remove_stale_temporaries(const std::string& directory) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return;
  const int dir_fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    if (!is_temporary_name(entry->d_name)) continue;
    // O_NONBLOCK keeps a FIFO with a matching name from stalling the sweep.
    const int fd = openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // A running program (this one too) holds the lock of each of its own.
    struct stat held {}, named {};
    // The name is looked up again after the lock is won, because its owner may have renamed the
    // file since openat. Only a name that still leads to the locked file is removed.
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && id_of(named) == id_of(held))
      unlinkat(dir_fd, entry->d_name, 0);
    ::close(fd);
  }
  // Also closes dir_fd, which belongs to the directory stream.
  closedir(dir);
}

}  // namespace console
