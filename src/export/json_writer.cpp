#include "export/json_writer.h"

#include <charconv>

#include "console/cp437.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

void escaped(std::string& out, char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20) {
    out += "\\u00";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
    return;
  }
  out += c;
}

}  // namespace

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (depth_ > 0 && depth_ <= kMaxDepth) {
    if (has_member_[depth_ - 1]) out_ += ',';
    has_member_[depth_ - 1] = true;
  }
}

void JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  if (depth_ < kMaxDepth) has_member_[depth_] = false;
  ++depth_;
}

void JsonWriter::end_object() {
  out_ += '}';
  --depth_;
}

void JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  if (depth_ < kMaxDepth) has_member_[depth_] = false;
  ++depth_;
}

void JsonWriter::end_array() {
  out_ += ']';
  --depth_;
}

void JsonWriter::key(std::string_view name) {
  before_value();
  out_ += '"';
  for (const char c : name) escaped(out_, c);
  out_ += "\":";
  after_key_ = true;
}

void JsonWriter::integer(std::int64_t value) {
  before_value();
  char digits[24];
  out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void JsonWriter::tenths(double value) {
  before_value();
  char digits[400];
  out_.append(digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1).ptr);
}

void JsonWriter::text(std::string_view utf8) {
  before_value();
  out_ += '"';
  for (const char c : utf8) escaped(out_, c);
  out_ += '"';
}

void JsonWriter::cp437_text(std::string_view text) {
  before_value();
  out_ += '"';
  for (const char c : text) {
    // Printable ASCII is itself; the other bytes are their glyphs, as on the screen.
    if (c >= 0x20 && c < 0x7F) {
      escaped(out_, c);
      continue;
    }
    char bytes[4];
    const int n = console::cp437_to_utf8(static_cast<std::uint8_t>(c), bytes);
    out_.append(bytes, static_cast<std::size_t>(n));
  }
  out_ += '"';
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

void JsonWriter::clear() {
  out_.clear();
  depth_ = 0;
  after_key_ = false;
}
