// JSON text written straight into a buffer, for the export's lines: objects,
// arrays, keys and values appended as they come, commas put where they
// belong, nothing built first. The buffer keeps its room between lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class JsonWriter {
 public:
  // A key quoted once (`"name":`) for the many rows that write it.
  class Key {
   public:
    explicit Key(std::string_view name);
    std::string_view text() const { return {text_.data(), text_.size()}; }

   private:
    friend class JsonWriter;
    std::string text_;
  };

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);
  void key(const Key& key) {
    before_value();
    append(key.text_.data(), key.text_.size());
    after_key_ = true;
  }
  void integer(std::int64_t value);
  void tenths(double value);  // one decimal
  void text(std::string_view utf8);
  void cp437_text(std::string_view text);  // in UTF-8
  void boolean(bool value);
  void null();

  // Ends the line (after its outermost object).
  void end_line() { put('\n'); }
  std::string_view buffer() const { return {data_.get(), size_}; }
  // Empties the buffer for the next line (its room is kept).
  void clear();

 private:
  void before_value() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (depth_ > 0 && depth_ <= kMaxDepth) {
      if (has_member_[depth_ - 1]) put(',');
      has_member_[depth_ - 1] = true;
    }
  }
  // Room for `n` more bytes at the buffer's end.
  char* room(std::size_t n) {
    if (capacity_ - size_ < n) grow(n);
    return data_.get() + size_;
  }
  void grow(std::size_t n);
  void put(char c) { *room(1) = c, ++size_; }
  void append(const char* bytes, std::size_t n) {
    std::memcpy(room(n), bytes, n);
    size_ += n;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  void append_escaped(std::string_view text);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  // Whether the open object or array at each depth has a member yet.
  static constexpr int kMaxDepth = 8;
  bool has_member_[kMaxDepth] = {};
  int depth_ = 0;
  bool after_key_ = false;
};
