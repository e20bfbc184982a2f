// The command-line switches ("-A" ... "-V") and the settings they leave.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "stats/run_options.h"

// Reads the switches left to right into `opts` and `display_kind`. Switch
// texts are compared upper-cased and exactly; values are taken verbatim and
// cut to their buffers, but for -I and -O, which are marked too long instead. "-H" sets help_requested and calls `on_help` at once;
// no argument after it is read.
void read_switches(const std::vector<std::string>& args, RunOptions& opts, std::int16_t& display_kind,
                   const std::function<void()>& on_help);

// Whether `arg` is one of the switches that take the next argument as value.
bool switch_takes_value(const std::string& arg);
// Whether the switches name "-" as the input (-I -), read as read_switches reads them.
bool reads_standard_input(const std::vector<std::string>& args);

// The settings that follow the scan: the service filter ends at its first
// double quote, and the input path defaults to "COM-AND.LOG".
void finish_switches(RunOptions& opts);
