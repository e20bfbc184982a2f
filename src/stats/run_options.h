// What the command-line switches set, and the window colours they choose.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for a Linux path: PATH_MAX counts its ending NUL, so up to 4095 characters.
inline constexpr std::size_t kPathRoom = 4096;

struct RunOptions {
  std::int16_t accumulate = 0;      // -A
  std::int16_t bar_mode = 1;        // -B makes it 0 (window mode)
  std::int16_t downloads_only = 0;  // -D
  char service_filter[80] = {};     // -E: at most 79 characters, cut at a double quote
  std::int16_t help_requested = 0;  // -H
  char input_path[kPathRoom] = {};  // -I, then "COM-AND.LOG"
  char output_dir[kPathRoom] = {};  // -O
  // A -I or -O value too long for its room: the run refuses to start.
  bool input_path_too_long = false;
  bool output_dir_too_long = false;
  std::int16_t protocol_filter_set = 0;  // -P
  char protocol_filter[24] = {};
  std::int16_t uploads_only = 0;  // -U
  std::int16_t no_restore = 0;    // -V
};

// Five window attributes; all become 7 on a monochrome display.
struct ColourScheme {
  std::int16_t processing = 3;
  std::int16_t menu = 0x70;
  std::int16_t select = 0x70;
  std::int16_t list = 0x02;
  std::int16_t legend = 0x0E;
};
