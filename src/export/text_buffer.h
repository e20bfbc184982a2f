// Bytes gathered for a file: a writer asks for room for the most a value can
// take, writes at the pointer and says where it stopped. The room is kept
// when the buffer is emptied, so a run's rows allocate nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

class TextBuffer {
 public:
  // At least `n` bytes at the end to write into; `done` says how many were used.
  char* room(std::size_t n) {
    if (capacity_ - size_ < n) grow(n);
    return data_.get() + size_;
  }
  // Room for `n` bytes in all, made now.
  void reserve(std::size_t n) {
    if (capacity_ < n) grow(n - size_);
  }
  void done(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  void put(char c) { *room(1) = c, ++size_; }
  void append(const char* bytes, std::size_t n) {
    std::memcpy(room(n), bytes, n);
    size_ += n;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }

  std::string_view view() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }

 private:
  void grow(std::size_t n) {
    const std::size_t capacity = std::max<std::size_t>({capacity_ * 2, size_ + n, 1024});
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
