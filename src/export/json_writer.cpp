#include "export/json_writer.h"

#include <array>

#include "console/cp437.h"
#include "export/figure_text.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

// How a byte that is not itself is written in a JSON string.
char* put_escape(char* out, char c) {
  auto two = [&](char second) {
    out[0] = '\\';
    out[1] = second;
    return out + 2;
  };
  switch (c) {
    case '"': return two('"');
    case '\\': return two('\\');
    case '\n': return two('n');
    case '\r': return two('r');
    case '\t': return two('t');
    default: break;
  }
  const auto byte = static_cast<unsigned char>(c);
  out[0] = '\\';
  out[1] = 'u';
  out[2] = '0';
  out[3] = '0';
  out[4] = kHex[byte >> 4];
  out[5] = kHex[byte & 15];
  return out + 6;
}

// Whether a byte goes into a JSON string as it is (a byte of UTF-8 does).
constexpr std::array<bool, 256> kPlainJson = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 256; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();
// Whether a byte of code page 437 text is itself in JSON: printable ASCII but the two escaped.
constexpr std::array<bool, 256> kPlainAscii = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

}  // namespace

// The text escaped, its plain bytes copied as they are: most names need no escape.
char* put_json_string(char* out, std::string_view utf8) {
  *out++ = '"';
  for (const char c : utf8) {
    if (kPlainJson[static_cast<unsigned char>(c)])
      *out++ = c;
    else
      out = put_escape(out, c);
  }
  *out++ = '"';
  return out;
}

char* put_json_cp437(char* out, std::string_view text) {
  *out++ = '"';
  for (const char c : text) {
    // Printable ASCII is itself; the other bytes are their glyphs, as on the screen.
    if (kPlainAscii[static_cast<unsigned char>(c)])
      *out++ = c;
    else if (c >= 0x20 && c < 0x7F)
      out = put_escape(out, c);
    else
      out += console::cp437_to_utf8(static_cast<std::uint8_t>(c), out);
  }
  *out++ = '"';
  return out;
}

JsonWriter::Key::Key(std::string_view name) {
  JsonWriter quoted;
  quoted.key(name);
  text_ = quoted.buffer();
}

void JsonWriter::begin_object() {
  before_value();
  out_.put('{');
  if (depth_ < kMaxDepth) has_member_[depth_] = false;
  ++depth_;
}

void JsonWriter::end_object() {
  out_.put('}');
  --depth_;
}

void JsonWriter::begin_array() {
  before_value();
  out_.put('[');
  if (depth_ < kMaxDepth) has_member_[depth_] = false;
  ++depth_;
}

void JsonWriter::end_array() {
  out_.put(']');
  --depth_;
}

void JsonWriter::key(std::string_view name) {
  before_value();
  char* at = out_.room(json_string_room(name.size()) + 1);
  at = put_json_string(at, name);
  *at++ = ':';
  out_.done(at);
  after_key_ = true;
}

void JsonWriter::integer(std::int64_t value) {
  before_value();
  out_.done(put_integer(out_.room(kIntegerRoom), value));
}

void JsonWriter::tenths(double value) {
  before_value();
  out_.done(put_tenths(out_.room(kTenthsRoom), value));
}

void JsonWriter::text(std::string_view utf8) {
  before_value();
  out_.done(put_json_string(out_.room(json_string_room(utf8.size())), utf8));
}

void JsonWriter::cp437_text(std::string_view text) {
  before_value();
  out_.done(put_json_cp437(out_.room(json_string_room(text.size())), text));
}

void JsonWriter::boolean(bool value) {
  before_value();
  if (value)
    out_.append("true", 4);
  else
    out_.append("false", 5);
}

void JsonWriter::null() {
  before_value();
  out_.append("null", 4);
}

void JsonWriter::clear() {
  out_.clear();
  depth_ = 0;
  after_key_ = false;
}
