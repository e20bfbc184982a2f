#include "analyser/log_input.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr unsigned kInflateBuffer = 256 * 1024;

// The stream's state behind fopencookie.
struct GzipLog {
  gzFile gz = nullptr;
  int pending_error = 0;  // an error met after bytes that were handed on first
};

ssize_t gzip_read(void* cookie, char* buffer, std::size_t size) {
  auto* log = static_cast<GzipLog*>(cookie);
  if (log->pending_error != 0) {
    errno = log->pending_error;
    log->pending_error = 0;
    return -1;
  }
  const unsigned want = size > INT_MAX ? static_cast<unsigned>(INT_MAX) : static_cast<unsigned>(size);
  errno = 0;
  const int got = gzread(log->gz, buffer, want);
  const int read_errno = errno;
  int code = Z_OK;
  gzerror(log->gz, &code);
  if (code == Z_OK && got >= 0) return got;
  // Z_ERRNO is the system's read error; Z_BUF_ERROR a stream that ends within
  // a member, Z_DATA_ERROR one that is corrupt: both are no complete log.
  const int error = code == Z_ERRNO && read_errno != 0 ? read_errno : EIO;
  // A signal cut the read short: the reader tries again after seeing to it.
  if (error == EINTR) gzclearerr(log->gz);
  if (got > 0) {
    if (error != EINTR) log->pending_error = error;
    return got;
  }
  errno = error;
  return -1;
}

int gzip_close(void* cookie) {
  auto* log = static_cast<GzipLog*>(cookie);
  const int result = gzclose(log->gz);
  delete log;
  return result == Z_OK ? 0 : -1;
}

// A stream that reads descriptor `fd` through zlib; `fd` belongs to it.
std::FILE* gzip_stream(int fd) {
  gzFile gz = gzdopen(fd, "rb");
  if (gz == nullptr) {
    ::close(fd);
    errno = ENOMEM;
    return nullptr;
  }
  gzbuffer(gz, kInflateBuffer);
  auto* log = new GzipLog{gz, 0};
  const cookie_io_functions_t functions{gzip_read, nullptr, nullptr, gzip_close};
  std::FILE* stream = fopencookie(log, "rb", functions);
  if (stream == nullptr) {
    gzip_close(log);
    return nullptr;
  }
  // Unbuffered, a cookie stream would be read a byte at a time.
  std::setvbuf(stream, nullptr, _IOFBF, kInflateBuffer);
  return stream;
}

// Whether the bytes at the descriptor's position are the gzip magic; the
// position does not move.
bool starts_with_gzip_magic(int fd) {
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  unsigned char magic[2] = {};
  return at >= 0 && ::pread(fd, magic, sizeof magic, at) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

}  // namespace

bool is_standard_input(const char* path) { return std::strcmp(path, "-") == 0; }

std::FILE* inflate_if_compressed(std::FILE* file) {
  const int fd = ::fileno(file);
  if (!starts_with_gzip_magic(fd)) {
    std::setvbuf(file, nullptr, _IONBF, 0);  // the reader does its own block reads
    return file;
  }
  const int own = ::dup(fd);
  const int error = errno;
  std::fclose(file);
  if (own < 0) {
    errno = error;
    return nullptr;
  }
  return gzip_stream(own);
}

std::FILE* open_log_descriptor(int fd) {
  const int own = ::dup(fd);
  if (own < 0) return nullptr;
  // Standard input redirected from a file is read as a file.
  if (::lseek(own, 0, SEEK_CUR) >= 0) {
    std::FILE* file = ::fdopen(own, "rb");
    if (file == nullptr) {
      ::close(own);
      return nullptr;
    }
    return inflate_if_compressed(file);
  }
  return gzip_stream(own);
}
