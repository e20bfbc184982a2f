#include "export/json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "console/cp437.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

// How a byte that is not itself is written in a JSON string.
std::string_view escape_of(char c, char (&spelled)[6]) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
  }
  const auto byte = static_cast<unsigned char>(c);
  spelled[0] = '\\';
  spelled[1] = 'u';
  spelled[2] = '0';
  spelled[3] = '0';
  spelled[4] = kHex[byte >> 4];
  spelled[5] = kHex[byte & 15];
  return {spelled, 6};
}

// Whether a byte goes into a JSON string as it is (a byte of UTF-8 does).
constexpr std::array<bool, 256> kPlainJson = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 256; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();
bool plain_json(char c) { return kPlainJson[static_cast<unsigned char>(c)]; }
// Whether a byte of code page 437 text is itself in JSON: printable ASCII but the two escaped.
bool plain_ascii(char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

}  // namespace

JsonWriter::Key::Key(std::string_view name) {
  JsonWriter quoted;
  quoted.key(name);
  text_ = quoted.buffer();
}

void JsonWriter::grow(std::size_t n) {
  const std::size_t capacity = std::max<std::size_t>({capacity_ * 2, size_ + n, 1024});
  std::unique_ptr<char[]> bigger(new char[capacity]);
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = capacity;
}

// The text escaped, its plain runs appended whole: most names need no escape.
void JsonWriter::append_escaped(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    const char* run = p;
    while (p != end && plain_json(*p)) ++p;
    append(run, static_cast<std::size_t>(p - run));
    if (p == end) break;
    char spelled[6];
    append(escape_of(*p++, spelled));
  }
}

void JsonWriter::begin_object() {
  before_value();
  put('{');
  if (depth_ < kMaxDepth) has_member_[depth_] = false;
  ++depth_;
}

void JsonWriter::end_object() {
  put('}');
  --depth_;
}

void JsonWriter::begin_array() {
  before_value();
  put('[');
  if (depth_ < kMaxDepth) has_member_[depth_] = false;
  ++depth_;
}

void JsonWriter::end_array() {
  put(']');
  --depth_;
}

void JsonWriter::key(std::string_view name) {
  before_value();
  put('"');
  append_escaped(name);
  append("\":", 2);
  after_key_ = true;
}

void JsonWriter::integer(std::int64_t value) {
  before_value();
  char* at = room(24);
  size_ += static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - at);
}

void JsonWriter::tenths(double value) {
  before_value();
  char digits[400];
  append(digits, static_cast<std::size_t>(
                     std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1).ptr - digits));
}

void JsonWriter::text(std::string_view utf8) {
  before_value();
  put('"');
  append_escaped(utf8);
  put('"');
}

void JsonWriter::cp437_text(std::string_view text) {
  before_value();
  put('"');
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    // Printable ASCII is itself; the other bytes are their glyphs, as on the screen.
    const char* run = p;
    while (p != end && plain_ascii(*p)) ++p;
    append(run, static_cast<std::size_t>(p - run));
    if (p == end) break;
    const char c = *p++;
    if (c >= 0x20 && c < 0x7F) {
      char spelled[6];
      append(escape_of(c, spelled));
      continue;
    }
    char bytes[4];
    append(bytes, static_cast<std::size_t>(console::cp437_to_utf8(static_cast<std::uint8_t>(c), bytes)));
  }
  put('"');
}

void JsonWriter::boolean(bool value) {
  before_value();
  if (value)
    append("true", 4);
  else
    append("false", 5);
}

void JsonWriter::null() {
  before_value();
  append("null", 4);
}

void JsonWriter::clear() {
  size_ = 0;
  depth_ = 0;
  after_key_ = false;
}
