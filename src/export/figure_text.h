// Figures as the CSV and JSON exports spell them, written at a pointer into
// a buffer with room for them: integers as std::to_chars writes them, and
// tenths as std::to_chars writes them with one fixed decimal, without its
// exact path for the usual figures.
#pragma once

#include <cstddef>
#include <cstdint>

// Room enough for any integer.
constexpr std::size_t kIntegerRoom = 20;
// Room enough for any tenths (the largest double has 309 digits).
constexpr std::size_t kTenthsRoom = 330;

// Writes `value` at `out` and returns the end.
char* put_integer(char* out, std::int64_t value);
// Writes `value` with one decimal at `out` and returns the end.
char* put_tenths(char* out, double value);
