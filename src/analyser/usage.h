// What `tallex --help` prints, and how a usage error is told.
#pragma once

#include <string>

// The whole --help text: the usage line, the switches, the options of this
// port, the environment, the exit statuses and an example.
std::string help_text();

// The line that follows every usage error's message.
inline constexpr const char* kUsageHint = "Try 'tallex --help'.";

// Writes "tallex: MESSAGE" and the pointer to --help on standard error;
// returns the exit status of bad usage, 2.
int usage_error(const std::string& message);
