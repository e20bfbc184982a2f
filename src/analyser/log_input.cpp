#include "analyser/log_input.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "analyser/inflating_stream.h"

namespace {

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
  // A FIFO named by -I cannot be looked at ahead; like a pipe on standard
  // input it is read through the stream, which never keeps the run waiting.
  const bool seekable = ::lseek(fd, 0, SEEK_CUR) >= 0;
  if (seekable && !starts_with_gzip_magic(fd)) {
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
  return open_inflating_stream(own);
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
  return open_inflating_stream(own);
}
