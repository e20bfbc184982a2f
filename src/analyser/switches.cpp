#include "analyser/switches.h"

#include <cstddef>
#include <cstring>

namespace {

// A switch text is copied into a buffer of this size before the comparison,
// so a longer argument is cut and matches no switch.
constexpr std::size_t kSwitchBuffer = 80;

struct SwitchText {
  const char* text;
  Switch kind;
  bool takes_value;
};

// In the order in which they are compared.
constexpr SwitchText kSwitches[] = {
    {"-A", Switch::Accumulate, false}, {"-B", Switch::Window, false},   {"-E", Switch::Service, true},
    {"-D", Switch::Downloads, false},  {"-H", Switch::Help, false},     {"-I", Switch::Input, true},
    {"-O", Switch::Output, true},      {"-P", Switch::Protocol, true},  {"-S", Switch::Screen, true},
    {"-U", Switch::Uploads, false},    {"-V", Switch::NoRestore, false},
};

// Copies at most size - 1 characters and ends the text; false when the
// value was cut.
template <std::size_t N>
bool copy_value(char (&dest)[N], const std::string& value) {
  std::size_t n = 0;
  while (n + 1 < N && n < value.size() && value[n] != '\0') {
    dest[n] = value[n];
    ++n;
  }
  dest[n] = '\0';
  return n == value.size() || value[n] == '\0';
}

}  // namespace

std::optional<Switch> find_switch(const std::string& arg) {
  char text[kSwitchBuffer] = {};
  for (std::size_t i = 0; i + 1 < kSwitchBuffer && i < arg.size() && arg[i] != '\0'; ++i) {
    const char letter = arg[i];
    text[i] = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  }
  for (const SwitchText& s : kSwitches)
    if (std::strcmp(text, s.text) == 0) return s.kind;
  return std::nullopt;
}

bool takes_value(Switch s) {
  for (const SwitchText& known : kSwitches)
    if (known.kind == s) return known.takes_value;
  return false;
}

void apply_switch(Switch s, const std::string& value, SwitchSettings& out) {
  RunOptions& opts = out.opts;
  switch (s) {
    case Switch::Accumulate: opts.accumulate = 1; break;
    case Switch::Window: opts.bar_mode = 0; break;
    case Switch::Service: copy_value(opts.service_filter, value); break;
    case Switch::Downloads: opts.downloads_only = 1; break;
    case Switch::Help: opts.help_requested = 1; break;
    // A cut path could name another file: it is refused, not cut.
    case Switch::Input:
      out.input_given = true;
      opts.input_path_too_long = !copy_value(opts.input_path, value);
      break;
    case Switch::Output: opts.output_dir_too_long = !copy_value(opts.output_dir, value); break;
    case Switch::Protocol:
      opts.protocol_filter_set = 1;
      copy_value(opts.protocol_filter, value);
      break;
    case Switch::Screen:
      if (value == "mono" || value == "MONO") out.mono = true;
      break;
    case Switch::Uploads: opts.uploads_only = 1; break;
    case Switch::NoRestore: opts.no_restore = 1; break;
  }
}

void finish_switches(RunOptions& opts) {
  if (char* quote = std::strchr(opts.service_filter, '"')) *quote = '\0';
  if (opts.input_path[0] == '\0') std::strcpy(opts.input_path, "COM-AND.LOG");
}
