// How XFERCLOK reads its command-line arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kProtocolNameLength = 20;

// Decimal conversion as the C library's atoi reads it: leading white space,
// an optional sign, then digits; 0 when there are none. Values beyond 32 bits
// are held at the nearest limit instead of overflowing.
std::int32_t leading_decimal(std::string_view text);

// 300, 1200, 2400, 4800 or 9600.
bool is_listed_modem_rate(std::int32_t rate);

// Only the letters a to z change; every other byte stays as it is.
std::string upper_case_ascii(std::string_view text);

// The first 20 characters, upper-cased.
std::string protocol_name(std::string_view argument);

// Bytes below 0x20 and 0x7F become '_', so that a CR or LF in a name cannot
// split the logged line. True when any byte was replaced.
bool replace_control_bytes(std::string& field);
