// The options of this port (--batch, --keys, --trace-screens, --help,
// --version), taken out of the command line before the switch scan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PortOptions {
  bool batch = false;
  bool help = false;
  bool version = false;
  std::vector<std::int16_t> keys;
  std::string trace_path;
  std::vector<std::string> switches;  // everything else, in order
};

// False with `error` set for a bad key script or an option without its value.
bool split_port_options(const std::vector<std::string>& args, PortOptions& out, std::string& error);

// What --help prints.
extern const char* const kPortHelpText;
