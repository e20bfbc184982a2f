// JSON text written straight into a buffer, for the export's lines: objects,
// arrays, keys and values appended as they come, commas put where they
// belong, nothing built first. The buffer keeps its room between lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "export/text_buffer.h"

// The most bytes a JSON string of `n` bytes takes, quoted and escaped.
constexpr std::size_t json_string_room(std::size_t n) { return 6 * n + 2; }
// Whether a byte goes into a JSON string as it is (a byte of UTF-8 does).
constexpr bool json_plain_byte(char c) {
  return static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\';
}
// A JSON string at `out`, quoted and escaped; the end is returned.
char* put_json_string(char* out, std::string_view utf8);
// The same of code page 437 text, in UTF-8.
char* put_json_cp437(char* out, std::string_view cp437);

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
    out_.append(key.text_.data(), key.text_.size());
    after_key_ = true;
  }
  void integer(std::int64_t value);
  void tenths(double value);  // one decimal
  void text(std::string_view utf8);
  void cp437_text(std::string_view text);  // in UTF-8
  void boolean(bool value);
  void null();

  // Ends the line (after its outermost object).
  void end_line() { out_.put('\n'); }
  // The bytes as they are, for a caller that writes a whole object of a
  // known layout itself (its commas and keys too), between values.
  TextBuffer& raw() { return out_; }
  std::string_view buffer() const { return out_.view(); }
  // Empties the buffer for the next line (its room is kept).
  void clear();

 private:
  void before_value() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (depth_ > 0 && depth_ <= kMaxDepth) {
      if (has_member_[depth_ - 1]) out_.put(',');
      has_member_[depth_ - 1] = true;
    }
  }

  TextBuffer out_;
  // Whether the open object or array at each depth has a member yet.
  static constexpr int kMaxDepth = 8;
  bool has_member_[kMaxDepth] = {};
  int depth_ = 0;
  bool after_key_ = false;
};
