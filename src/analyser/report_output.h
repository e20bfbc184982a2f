// A report file written beside its name and moved into place when whole: a
// link standing at the name is replaced, never followed, and the report that
// had the name stays whole until the new one is complete (a run killed
// meanwhile leaves it, and a temporary that the next run removes).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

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

class ReportOutput {
 public:
  ReportOutput() = default;
  ~ReportOutput();  // an unfinished report is dropped
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;

  // Creates a new temporary beside `path`; with `keep_existing` it begins as
  // a copy of the file now at `path` (a report this run wrote, to be added
  // to). A directory at `path` is refused (EISDIR). False with errno set.
  bool open(const std::string& path, bool keep_existing);
  // The open report's stream (fully buffered, binary), or nullptr.
  std::FILE* stream() const { return stream_; }
  // Closes the temporary and renames it to the report's name. False with
  // errno set: the temporary is removed and the name keeps what it had.
  bool finish();
  // Closes and removes the temporary; the name keeps what it had.
  void drop();

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;
};

// The directory part of a path, with its final '/' ("" for a bare name).
std::string directory_of(const std::string& path);

// Removes the temporaries of this program's naming in `directory` (as
// directory_of gives it) that no running program holds: those of a killed run.
void remove_stale_temporaries(const std::string& directory);
