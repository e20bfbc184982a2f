// The whole command line read once: the port's options, the DOS switches
// and the LOG arguments.
#pragma once

#include <string>
#include <vector>

#include "analyser/port_options.h"
#include "analyser/switches.h"

struct CommandLine {
  PortOptions port;  // with the LOG arguments in port.archive.logs
  SwitchSettings switches;
};

// Reads `args` (the program name left out) left to right. An argument that
// begins with "--" is an option of this port ("--opt VALUE" or
// "--opt=VALUE"); "--" alone ends the options and every argument after it is
// a LOG. A switch is recognised as the DOS program recognised it, and one that
// takes a value takes the next argument verbatim, whatever it looks like. A
// minus with letters no switch uses is passed over, as the DOS program passed
// over it. Every other argument, "-" too, is a LOG. Switches and LOG arguments
// after -H are not read. With exactly one LOG it becomes the input path. The
// switches' settings are finished (finish_switches).
// False with `error` set for a usage error: an unknown option, a bad or
// missing value, a value given to an option without one, or -I beside a LOG.
bool parse_command_line(const std::vector<std::string>& args, CommandLine& out, std::string& error);

// Whether the log is read from standard input: "-I -" or a "-" LOG.
bool reads_standard_input(const CommandLine& line);
