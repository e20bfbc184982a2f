// An output file written under a temporary name beside its place and renamed
// into place when it is whole, so that a reader never sees half a file and a
// file left by an earlier run stays until the new one is complete.
#pragma once

#include <cstdio>
#include <string>

class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  ~StagedFile();  // an uncommitted temporary is removed

  // Creates the temporary for `path`; false with errno set when it cannot.
  bool open(const std::string& path);
  std::FILE* stream() const { return file_; }
  const std::string& path() const { return path_; }
  // Closes the temporary and renames it to the path; false with errno set
  // when a write, the close or the rename failed (the temporary is removed).
  bool commit();

 private:
  void discard();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string temporary_;
};
