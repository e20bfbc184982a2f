// Reading a decimal number out of a piece of text, as "%ld" reads it.
#pragma once

#include <cstddef>
#include <cstdint>

// Skips leading white space, takes an optional sign and the digits after it.
// Returns false (and leaves `out` alone) when no digit follows. The log and
// ftp.cfg are user files, so a value beyond the 32-bit range saturates at
// its limit instead of overflowing. Reads at most `len` bytes and stops at a NUL.
bool parse_decimal(const char* text, std::size_t len, std::int32_t& out);
