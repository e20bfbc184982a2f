/*
 * Supplies scripted keys to the console and records what was on screen at each key read. A script
 * is parsed whole into key codes, which pump() hands over one by one. When a trace is open,
 * before_key_read() renders video memory as UTF-8 text and writes it out, reusing one string as
 * the buffer. A failed write ends the trace but not the run.
 */
#include "console/headless.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "console/cp437.h"

namespace console {
namespace {

struct NamedKey {
  const char* name;
  std::int16_t code;
};

// Extended keys are 0x100 plus the scan code, so F1 is 0x100 + 0x3B = 0x13B. A key with no name
// here can still be given in hexadecimal, such as 0x152 for Ins.
constexpr NamedKey kNamedKeys[] = {
    {"Esc", 0x1B},    {"Enter", 0x0D},  {"F1", 0x13B},   {"F2", 0x13C},   {"F3", 0x13D},
    {"F4", 0x13E},    {"F5", 0x13F},    {"F6", 0x140},   {"F7", 0x141},   {"F8", 0x142},
    {"F9", 0x143},    {"F10", 0x144},   {"Home", 0x147}, {"Up", 0x148},   {"PgUp", 0x149},
    {"Left", 0x14B},  {"Right", 0x14D}, {"End", 0x14F},  {"Down", 0x150}, {"PgDn", 0x151},
};

bool equal_ignoring_case(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::optional<std::int16_t> parse_token(const std::string& token) {
  for (const NamedKey& key : kNamedKeys)
    if (equal_ignoring_case(token, key.name)) return key.code;
  if (token.size() == 1 && static_cast<unsigned char>(token[0]) > 0x20 && static_cast<unsigned char>(token[0]) < 0x7F)
    return static_cast<std::int16_t>(token[0]);
  // A lone "0" has already been taken as a typed character, and a bare "0x" is too short to enter
  // here and ends up refused.
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    char* end = nullptr;
    const long value = std::strtol(token.c_str() + 2, &end, 16);
    // The end check refuses trailing junk as in "0x1G"; the range check also catches negative
    // values and the huge result strtol gives on overflow.
    if (*end == '\0' && value > 0 && value <= 0x1FF) return static_cast<std::int16_t>(value);
    return std::nullopt;
  }
  // One typed character of UTF-8 that code page 437 has.
  const auto* u = reinterpret_cast<const unsigned char*>(token.c_str());
  char32_t cp = 0;
  if (token.size() == 2 && (u[0] & 0xE0) == 0xC0 && (u[1] & 0xC0) == 0x80)
    cp = static_cast<char32_t>(((u[0] & 0x1F) << 6) | (u[1] & 0x3F));
  else if (token.size() == 3 && (u[0] & 0xF0) == 0xE0 && (u[1] & 0xC0) == 0x80 && (u[2] & 0xC0) == 0x80)
    cp = static_cast<char32_t>(((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F));
  // For é, bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, which is 0x82 in CP437. Overlong forms of
  // ASCII, and tokens of any other shape (cp still 0), fail the first test.
  if (cp >= 0x80)
    if (auto b = unicode_to_cp437(cp); b && *b >= 0x80) return static_cast<std::int16_t>(*b);
  return std::nullopt;
}

}  // namespace

// One bad token discards the whole script, while an empty script gives an empty list, not a
// failure.
std::optional<std::vector<std::int16_t>> parse_key_script(const std::string& script, std::string* error) {
  std::vector<std::int16_t> keys;
  std::istringstream in(script);
  std::string token;
  while (in >> token) {
    auto code = parse_token(token);
    if (!code) {
      if (error) *error = "unknown key '" + token + "'";
      return std::nullopt;
    }
    keys.push_back(*code);
  }
  return keys;
}

namespace {

// The UTF-8 of every byte's glyph, padded to four bytes so that a cell is
// one four-byte copy and a step by its length.
struct GlyphTable {
  GlyphTable() {
    for (int b = 0; b < 256; ++b) length[b] = static_cast<std::uint8_t>(cp437_to_utf8(static_cast<std::uint8_t>(b), bytes[b]));
  }
  char bytes[256][4] = {};
  std::uint8_t length[256] = {};
};

const GlyphTable& glyph_table() {
  static const GlyphTable table;
  return table;
}

}  // namespace

void render_screen_text(const VideoState& video, std::string& out) {
  const GlyphTable& table = glyph_table();
  // Room for three bytes per cell, a newline per row and the closing line: 6000 + 25 + 5 = 6030.
  constexpr std::size_t kMost = kCells * 3 + kRows + 5;
  out.resize(kMost + 4);  // the last glyph's copy may reach past its length
  char* at = out.data();
  const std::uint8_t* cell = video.memory.data();
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col, cell += 2) {
      // Always copies four bytes but advances by the glyph's length, so the next write covers the
      // padding.
      std::memcpy(at, table.bytes[*cell], 4);
      at += table.length[*cell];
    }
    *at++ = '\n';
  }
  std::memcpy(at, "----\n", 5);
  at += 5;
  out.resize(static_cast<std::size_t>(at - out.data()));
}

std::string render_screen_text(const VideoState& video) {
  std::string out;
  render_screen_text(video, out);
  return out;
}

HeadlessBackend::HeadlessBackend(std::vector<std::int16_t> keys) : keys_(std::move(keys)) {}

HeadlessBackend::~HeadlessBackend() {
  if (trace_) std::fclose(trace_);
}

bool HeadlessBackend::open_trace(const std::string& path) {
  if (trace_) std::fclose(trace_);
  // An existing file is emptied; if opening fails, tracing is off, even if an earlier trace was
  // running.
  trace_ = std::fopen(path.c_str(), "wb");
  return trace_ != nullptr;
}

void HeadlessBackend::pump(Console& con) {
  // Waiting for an empty buffer keeps next_, and so keys_left(), in step with what the program has
  // consumed.
  if (!con.keyboard.empty()) return;
  // Keys are typed ahead one at a time; after the script, Esc forever.
  const std::int16_t code = next_ < keys_.size() ? keys_[next_++] : std::int16_t{0x1B};
  con.type_key(code);
}

void HeadlessBackend::before_key_read(const VideoState& video) {
  ++key_reads_;
  if (!trace_) return;
  std::string& text = trace_text_;
  render_screen_text(video, text);
  // Cleared so that an older error is not reported; EIO stands in when the failure sets none.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), trace_) == text.size() && std::fflush(trace_) == 0) return;
  // Saved before fclose, which may change errno.
  const int error = errno != 0 ? errno : EIO;
  std::fclose(trace_);
  trace_ = nullptr;
  if (on_trace_failure_) on_trace_failure_(error);
}

}  // namespace console
