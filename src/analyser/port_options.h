// The options of this port (--batch, --keys, --trace-screens, --help,
// --version, and the archive options), taken out of the command line before the switch scan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analyser/archive_options.h"

struct PortOptions {
  bool batch = false;
  bool help = false;
  bool version = false;
  std::vector<std::int16_t> keys;
  std::string trace_path;
  ArchiveOptions archive;             // --by-year, --from, --to, --csv, --json
  std::vector<std::string> switches;  // everything else, in order
};

// False with `error` set for a bad key script, an option without its value,
// a month that is not YYYY-MM or an unknown option beginning with "--".
bool split_port_options(const std::vector<std::string>& args, PortOptions& out, std::string& error);

// What --help prints.
extern const char* const kPortHelpText;
