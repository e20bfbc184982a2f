// The command-line switches ("-A" ... "-V") of the DOS program and the
// settings they leave.
#pragma once

#include <optional>
#include <string>

#include "stats/run_options.h"

enum class Switch { Accumulate, Window, Service, Downloads, Help, Input, Output, Protocol, Screen, Uploads, NoRestore };

// What the switches of one command line set.
struct SwitchSettings {
  RunOptions opts;
  bool mono = false;          // "-S mono": the display is monochrome whatever the video mode
  bool input_given = false;   // "-I" was read with its value
};

// The switch whose text `arg` is once its letters are upper-cased (exactly,
// as the DOS program compared them), or none.
std::optional<Switch> find_switch(const std::string& arg);
bool takes_value(Switch s);

// Sets what switch `s` sets; `value` is the argument after it for a switch
// that takes one, taken verbatim and cut to its buffer, but for -I and -O,
// which are marked too long instead.
void apply_switch(Switch s, const std::string& value, SwitchSettings& out);

// The settings that follow the scan: the service filter ends at its first
// double quote, and the input path defaults to "COM-AND.LOG".
void finish_switches(RunOptions& opts);
