// One run of TALLEX: every piece of run state, owned by one object, so that
// main or a test can run the whole program on any console back end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analyser/error_report.h"
#include "analyser/archive_options.h"
#include "analyser/log_input.h"
#include "analyser/log_reader.h"
#include "analyser/read_ahead.h"
#include "analyser/month_sinks.h"
#include "analyser/output_paths.h"
#include "analyser/pending_outputs.h"
#include "analyser/switches.h"
#include "console/staged_file.h"
#include "console/console.h"
#include "stats/log_month.h"
#include "stats/stats.h"
#include "viewer/viewer.h"
#include "winlib/winlib.h"

// The month title last written on the processing screen, and when.
struct TitleShown {
  std::int16_t month = 0;  // 0: none yet
  std::int16_t attr = 0;
  std::uint32_t stack_changes = 0;
  std::uint32_t title_row_writes = 0;
};

struct DriverState {
  std::unique_ptr<LogSequence> input;  // the logs, read one after another
  std::shared_ptr<const LogTally> log_tally;  // what passed of them (kept when `input` goes)
  std::vector<console::FileId> input_ids;  // no output may be one of these files
  bool is_input(const console::FileId& id) const {
    for (const console::FileId& log : input_ids)
      if (id == log) return true;
    return false;
  }
  // The run's other outputs, resolved before the log was read: no report replaces one.
  std::vector<ResolvedOutput> outputs;
  std::string report_path;  // the report of the month whose figures are open
  LogMonth month;           // the month in hand (month 0 before the first dated event)
  LogMonth figures_month;   // the month the store's figures started in (with -A the first)
  bool month_open = false;  // the store holds figures that no sink has been given yet
  MenuResult exit_requested = MenuResult::Continue;
  TitleShown title_shown;
  bool stop_reading = false;
  bool log_lines_seen = false;  // a line of a kind that TALLEX knows was read
  bool lines_outside_range = false;  // --from or --to passed over a dated line
  bool exiting = false;  // driver_exit is running
  int exit_status = 0;    // 0, or 1 once an input or output failure was told
  int interrupted_by = 0;  // the signal of the interrupt that ends the run
  // Output directories whose stale temporaries this run has removed.
  std::set<std::string> swept_directories;
  bool input_never_waits = false;   // every log a regular file: its reads never keep the run waiting
  LineView raw;                     // the raw line as read, in the reader's block
  LogReader reader;                 // reads the input in blocks
  std::unique_ptr<ReadAhead> read_ahead;  // or a thread does, ahead (it reads `input`: gone first)

  // Closes the logs; the thread reading ahead stops before what it reads goes.
  void close_input() {
    read_ahead.reset();
    input.reset();
  }
};

struct ClassifierState {
  LogLine line;  // the line in hand, expanded then sanitised
  bool script_swap = false;
  bool abort_tag_comand = false;
  bool abort_tag_dos = false;
};

struct Tallex {
  explicit Tallex(console::Console& run_console) : con(run_console), win(run_console), stats(win), viewer(stats) {
    win.report_failure = [this](const std::string& line) { report_line(*this, line); };
  }
  Tallex(const Tallex&) = delete;
  Tallex& operator=(const Tallex&) = delete;
  console::Console& con;
  WinLib win;
  Stats stats;
  Viewer viewer;
  DriverState driver;
  ClassifierState classifier;
  // Idle display: the pseudo-random generator's state (1 at program start).
  std::uint32_t rand_state = 1;
  // Where the batch run reports problems that a message box shows in a terminal.
  bool batch = false;
  // stderr lines of a terminal run, written once the terminal is restored.
  std::vector<std::string> kept_lines;
  ArchiveOptions archive;
  // --trace-screens: opened by the run once its outputs are resolved.
  std::string trace_path;
  MonthSinks sinks;
  // The outputs still being written beside the analysis (nullptr: none
  // is): settled before every stderr line and box, and at the run's end.
  PendingOutputs* pending_outputs = nullptr;
  // A batch run may write finished months' reports beside the analysis
  // (where it can); a test that changes a report's name between key reads
  // needs them written in line, at the month change.
  bool reports_beside = true;
};

// The logs of the run, in the order they are read. Kept with the run's
// state: the driver and the sinks' path checks both ask for it.
inline std::vector<std::string> log_paths(const Tallex& t) {
  if (!t.archive.logs.empty()) return t.archive.logs;
  return {t.stats.opts.input_path};
}

// The driver's exit path: writes the open month's report, closes the files,
// restores the screen, and unwinds to main with console::ProgramExit. The
// status is 1 after a failure, else 128 + the signal of an interrupt, else 0.
[[noreturn]] void driver_exit(Tallex& t);
// Thrown where a failure told ends the run; the driver then takes its exit path.
struct RunStops {};

// Processes the raw line t.driver.raw points at (one read of the log).
void classify_line(Tallex& t);

// Month rollover for Loaded and Connect lines: the sinks are given the
// finished month and told of the next. A refused output throws RunStops.
MenuResult month_rollover(Tallex& t);

// The command-line help screen (-H and the viewer's H key); with
// help_requested set, the idle display follows on colour (the caller then ends the run).
void help_screen(Tallex& t);
void idle_display(Tallex& t);

// Runs TALLEX with the switches that the command line set; the port's
// options are in t.archive already. Returns the exit status.
int tallex_run(Tallex& t, const SwitchSettings& switches);
// The same with the switches and LOG arguments of `args` (the program name
// not included) read as the command line reads them (std::invalid_argument
// for a usage error); port options among them are read but not used.
int tallex_run(Tallex& t, const std::vector<std::string>& args);
