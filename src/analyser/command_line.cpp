#include "analyser/command_line.h"

#include <algorithm>
#include <cstring>

namespace {

// The option at args[i] ("--name", "--name=value" or "--name value", which
// moves past the value).
bool take_port_option(const std::vector<std::string>& args, std::size_t& i, PortOptions& out,
                      std::string& error) {
  const std::string& arg = args[i];
  const std::size_t equals = arg.find('=');
  const std::string name = arg.substr(0, equals);
  const PortOption* option = find_port_option(name);
  if (!option) {
    error = "unknown option " + arg;
    return false;
  }
  if (!option->value_name) {
    if (equals != std::string::npos) {
      error = name + " takes no value";
      return false;
    }
    return option->set({}, out, error);
  }
  if (equals != std::string::npos) return option->set(arg.substr(equals + 1), out, error);
  if (i + 1 >= args.size()) {
    error = name + " needs a value";
    return false;
  }
  return option->set(args[++i], out, error);
}

}  // namespace

bool parse_command_line(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
  std::vector<std::string>& logs = out.port.archive.logs;
  bool options_ended = false;   // after "--"
  bool switches_ended = false;  // after -H, whose help screen ends the program
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended) {
      if (!switches_ended) logs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
    } else if (arg.starts_with("--")) {
      // No switch of the DOS program begins with "--".
      if (!take_port_option(args, i, out.port, error)) return false;
    } else if (const auto found = find_switch(arg)) {
      // A value switch with nothing after it is ignored.
      if (takes_value(*found) && i + 1 >= args.size()) break;
      const std::string& value = takes_value(*found) ? args[++i] : arg;
      if (switches_ended) continue;
      apply_switch(*found, value, out.switches);
      if (*found == Switch::Help) switches_ended = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A switch the DOS program did not know: it passed over it.
    } else if (!switches_ended) {
      logs.push_back(arg);
    }
  }
  if (out.switches.input_given && !logs.empty()) {
    error = "-I " + std::string(out.switches.opts.input_path) + " and the LOG argument " + logs.front() +
            " both name the log: give one of them";
    return false;
  }
  if (logs.size() == 1) apply_switch(Switch::Input, logs.front(), out.switches);
  finish_switches(out.switches.opts);
  return true;
}

bool reads_standard_input(const CommandLine& line) {
  const std::vector<std::string>& logs = line.port.archive.logs;
  return std::strcmp(line.switches.opts.input_path, "-") == 0 ||
         std::find(logs.begin(), logs.end(), "-") != logs.end();
}
