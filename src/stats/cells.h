// Writing the store's counters into their cells of the processing screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "stats/processing_screen.h"
#include "stats/stats.h"

// "%3d" of a count, in `colour` (7 on monochrome); held until the screen is looked at.
void show_count(Stats& s, std::int32_t value, std::int16_t colour, std::int16_t row, std::int16_t col);
inline void show_count(Stats& s, std::int32_t value, std::int16_t colour, ScreenCell at) {
  show_count(s, value, colour, at.row, at.col);
}
// A status word in its cell, in the processing attribute; `word` is a
// literal: it is held until the screen is looked at.
void show_status(Stats& s, std::string_view word);
// Blanks the status cell (before every line); held like the word.
void clear_status(Stats& s);
// The four figures of a protocol row or of the totals row: bytes and seconds
// thousands-separated ("%12s", "%9s"), CPS "%6ld" and the efficiency "%5.1f";
// held until the screen is looked at.
void show_figures(Stats& s, std::int64_t bytes, std::int64_t seconds, std::int64_t cps, double efficiency,
                  std::int16_t colour, std::int16_t row);

// Increments a count that the log drives, stopping at its limit.
void count_up(std::int32_t& count);
