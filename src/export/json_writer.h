// JSON text written straight into a buffer, for the export's lines: objects,
// arrays, keys and values appended as they come, commas put where they
// belong, nothing built first. The buffer keeps its room between lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class JsonWriter {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);
  void integer(std::int64_t value);
  void tenths(double value);  // one decimal
  void text(std::string_view utf8);
  void cp437_text(std::string_view text);  // in UTF-8
  void boolean(bool value);
  void null();

  // Ends the line (after its outermost object).
  void end_line() { out_ += '\n'; }
  const std::string& buffer() const { return out_; }
  // Empties the buffer for the next line (its room is kept).
  void clear();

 private:
  void before_value();
  std::string out_;
  // Whether the open object or array at each depth has a member yet.
  static constexpr int kMaxDepth = 8;
  bool has_member_[kMaxDepth] = {};
  int depth_ = 0;
  bool after_key_ = false;
};
