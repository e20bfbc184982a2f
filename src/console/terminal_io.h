// What the parts of the terminal back end share: look-ups in the terminfo
// entry set up for the session, writes that survive signals, and the coarse
// clock that paces them.
#pragma once

#include <cstdint>
#include <string>

namespace console::terminal_io {

inline constexpr std::int64_t kMillisecond = 1000000;

// Nanoseconds of CLOCK_MONOTONIC_COARSE: a vDSO read, no system call.
std::int64_t monotonic_coarse_ns();
// A string capability, "" when the terminal has none.
std::string capability(const char* name);
bool flag(const char* name);
// A numeric capability, or `absent` when the terminal has none.
int number(const char* name, int absent);
// Writes all of it unless the descriptor fails.
void write_all(int fd, const std::string& text);

}  // namespace console::terminal_io
