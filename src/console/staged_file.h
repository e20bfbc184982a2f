// An output file (a report, an export) written under a temporary name beside
// its place and renamed into place when whole: a reader never sees half a
// file, a link standing at the name is replaced, never followed, and the file
// that had the name stays whole until the new one is complete. A run killed
// meanwhile leaves its temporaries, which the next run's sweep removes: each
// temporary is locked while it is open, so a sweep tells a killed run's
// leftovers from those of a running program.
//
// A name that is a character device, a FIFO or a socket is not a file to
// replace: it is opened and written in place, as `cat > /dev/null` would.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace console {

// A file as the system knows it, to tell whether two names are one file.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool known = false;
  bool operator==(const FileId& other) const {
    return known && other.known && device == other.device && inode == other.inode;
  }
};
FileId file_id(int fd);
// `follow_links` false: the name itself (a link is not the file it leads to).
FileId file_id(const std::string& path, bool follow_links);

class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  ~StagedFile();  // an uncommitted temporary is removed

  // Creates a new temporary beside `path`; with `keep_existing` it begins as
  // a copy of the file now at `path` (one this run wrote, to be added to).
  // A directory at `path` is refused (EISDIR); a device, FIFO or socket
  // there is opened in place (waiting for a FIFO's reader, as cat does; a
  // signal meant to end the run ends the wait with EINTR). False with errno set.
  bool open(const std::string& path, bool keep_existing = false);
  // The open file's stream (fully buffered, binary), or nullptr.
  std::FILE* stream() const { return stream_; }
  const std::string& path() const { return path_; }
  // Open at the name itself (a device, FIFO or socket), not under a temporary.
  bool in_place() const { return stream_ != nullptr && temporary_.empty(); }
  // Renames the temporary to the path and closes it. False with errno set
  // when nothing is open or a write, the rename or the close failed; unless
  // only the close failed, the temporary is removed and the name keeps what
  // it had. In place: flushes and closes, false when a write failed.
  bool commit();
  // Closes and removes the temporary; the name keeps what it had.
  void discard();

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;

  // The stream over `fd` (a temporary, or the name in place); on a failure
  // the descriptor is closed and the temporary removed.
  bool open_stream(int fd, const std::string& path);
};

// The directory part of a path, with its final '/' ("" for a bare name).
std::string directory_of(const std::string& path);

// Removes the temporaries of StagedFile's naming in `directory` (as
// directory_of gives it) that no running program holds: those of a killed run.
void remove_stale_temporaries(const std::string& directory);

}  // namespace console
