// The options of this port (--batch, --keys, --trace-screens, --help,
// --version, and the archive options), each named once in one table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/archive_options.h"

struct PortOptions {
  bool batch = false;
  bool help = false;
  bool version = false;
  std::vector<std::int16_t> keys;
  std::string trace_path;
  ArchiveOptions archive;  // --by-year, --from, --to, --csv, --json, --html; the LOG arguments
};

struct PortOption {
  const char* name;        // "--from"
  const char* value_name;  // "YYYY-MM" in the help; nullptr for an option without a value
  // Sets what the option sets; false with `error` set for a bad value.
  bool (*set)(const std::string& value, PortOptions& out, std::string& error);
  const char* help;  // its line in --help; a '\n' starts a further line
};

// The option called `name` (the text before any '='), or nullptr.
const PortOption* find_port_option(std::string_view name);

// The lines of --help that list the options, in the table's order.
std::string port_options_help();
