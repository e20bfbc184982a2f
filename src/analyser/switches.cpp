#include "analyser/switches.h"

#include <cstddef>
#include <cstring>

#include "winlib/winlib.h"

namespace {

// A switch text is copied into a buffer of this size before the comparison,
// so a longer argument is cut and matches no switch.
constexpr std::size_t kSwitchBuffer = 80;

enum class Switch { Accumulate, Window, Service, Downloads, Help, Input, Output, Protocol, Screen, Uploads, NoRestore };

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

const SwitchText* find_switch(const std::string& arg) {
  char text[kSwitchBuffer] = {};
  for (std::size_t i = 0; i + 1 < kSwitchBuffer && i < arg.size() && arg[i] != '\0'; ++i) {
    const char c = arg[i];
    text[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  for (const SwitchText& s : kSwitches)
    if (std::strcmp(text, s.text) == 0) return &s;
  return nullptr;
}

}  // namespace

void read_switches(const std::vector<std::string>& args, RunOptions& opts, std::int16_t& display_kind,
                   const std::function<void()>& on_help) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const SwitchText* s = find_switch(args[i]);
    if (!s) continue;  // not a switch: ignored
    // A value switch with nothing after it is ignored; nothing past the end is read.
    if (s->takes_value && i + 1 >= args.size()) break;
    const std::string& value = s->takes_value ? args[++i] : args[i];
    switch (s->kind) {
      case Switch::Accumulate: opts.accumulate = 1; break;
      case Switch::Window: opts.bar_mode = 0; break;
      case Switch::Service: copy_value(opts.service_filter, value); break;
      case Switch::Downloads: opts.downloads_only = 1; break;
      case Switch::Help:
        opts.help_requested = 1;
        if (on_help) on_help();
        return;
      // A cut path could name another file: it is refused, not cut.
      case Switch::Input: opts.input_path_too_long = !copy_value(opts.input_path, value); break;
      case Switch::Output: opts.output_dir_too_long = !copy_value(opts.output_dir, value); break;
      case Switch::Protocol:
        opts.protocol_filter_set = 1;
        copy_value(opts.protocol_filter, value);
        break;
      case Switch::Screen:
        if (value == "mono" || value == "MONO") display_kind = kDisplayMono;
        break;
      case Switch::Uploads: opts.uploads_only = 1; break;
      case Switch::NoRestore: opts.no_restore = 1; break;
    }
  }
}

bool switch_takes_value(const std::string& arg) {
  const SwitchText* s = find_switch(arg);
  return s && s->takes_value;
}

bool reads_standard_input(const std::vector<std::string>& args) {
  RunOptions opts;
  std::int16_t display_kind = 0;
  read_switches(args, opts, display_kind, nullptr);
  return std::strcmp(opts.input_path, "-") == 0;
}

void finish_switches(RunOptions& opts) {
  if (char* quote = std::strchr(opts.service_filter, '"')) *quote = '\0';
  if (opts.input_path[0] == '\0') std::strcpy(opts.input_path, "COM-AND.LOG");
}
