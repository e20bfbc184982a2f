/*
 * Turns argument text into a bounded number or a cleaned name. Characters are tested by ASCII
 * ranges, so the locale has no effect.
 */
#include "timer/arguments.h"

#include <limits>

namespace {

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int32_t leading_decimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate as a negative number so that the 32-bit minimum fits too.
  constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
  std::int64_t value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    value = value * 10 - (text[i] - '0');
    // Held after each digit, so that value * 10 stays far inside 64 bits however many digits
    // follow.
    if (value < kLowest) value = kLowest;
  }
  // The positive side reaches one less: 2147483648 arrives here as kLowest, whose negation does
  // not fit 32 bits, and becomes 2147483647.
  if (!negative) value = value == kLowest ? std::numeric_limits<std::int32_t>::max() : -value;
  return static_cast<std::int32_t>(value);
}

bool is_listed_modem_rate(std::int32_t rate) {
  return rate == 300 || rate == 1200 || rate == 2400 || rate == 4800 || rate == 9600;
}

std::string upper_case_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string protocol_name(std::string_view argument) {
  return upper_case_ascii(argument.substr(0, kProtocolNameLength));
}

bool replace_control_bytes(std::string& field) {
  bool replaced = false;
  for (char& c : field) {
    // Where char is signed, bytes from 0x80 up would compare as negative and be replaced too,
    // spoiling UTF-8 names.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      c = '_';
      replaced = true;
    }
  }
  return replaced;
}
