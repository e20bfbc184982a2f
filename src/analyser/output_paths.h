// The run's outputs resolved before the log is read: no two of them may be
// one file, none may be one of the logs, and none may stand where a month's
// report could go, for each would destroy the other without a word.
#pragma once

#include <string>
#include <vector>

#include "console/staged_file.h"

// An output as the command line names it.
struct OutputName {
  std::string option;  // how the user named it: "--json", "--trace-screens", "the printer file"
  std::string path;    // "-": standard output
  // Opened through a link (the trace, the printer file); the others
  // replace a link standing at their name.
  bool follows_links = false;
};

// An output as the system knows it.
struct ResolvedOutput {
  std::string shown;  // "--json out/x.json", for messages
  std::string key;    // the absolute name, its folders' links resolved ("-" for standard output)
  console::FileId id;  // the file it writes, when there is one already
  bool device = false;  // a character device: writers share it (/dev/null)
};

// Where the reports go: STATS.MMY in `folder` ("" the current one), or
// with `by_year` in its YYYY folders.
struct ReportPlace {
  std::string folder;
  bool by_year = false;
};

struct OutputPlan {
  std::vector<ResolvedOutput> outputs;
  std::string refusal;  // why the run cannot start ("" when it can), naming both files
};

// `logs`: the paths read ("-" reads `log_fd`).
OutputPlan plan_outputs(const std::vector<OutputName>& outputs, const std::vector<std::string>& logs, int log_fd,
                        const ReportPlace& reports);

// The output of `outputs` that a report about to be written at `report_path`
// would replace, or nullptr.
const ResolvedOutput* output_at(const std::vector<ResolvedOutput>& outputs, const std::string& report_path);

// Whether `name` (a file name without folders) is of the STATS.MMY pattern.
bool is_report_name(const std::string& name);
