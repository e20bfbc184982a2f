#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "analyser/descriptor_source.h"
#include "analyser/error_report.h"
#include "analyser/log_input.h"
#include "analyser/month_range.h"
#include "analyser/command_line.h"
#include "analyser/month_sinks.h"
#include "analyser/switches.h"
#include "analyser/tallex.h"
#include "console/headless.h"
#include "console/worker_thread.h"
#include "export/archive_exports.h"

namespace {

// Tells why a log cannot be read and leaves with exit status 1.
[[noreturn]] void input_failure(Tallex& t, const std::string& path, const LogOpening& log) {
  const char* box = " Cannot Read Input File";
  const char* line = "cannot read input file";
  if (log.failure == LogOpening::Failure::Access) {
    box = " Cannot Access Input File";
    line = "cannot access input file";
  } else if (log.failure == LogOpening::Failure::Open) {
    box = " Cannot Open Input Path";
    line = "cannot open input path";
  }
  report_failure(t, std::string(box) + " [" + path_for_box(path) + "] ", std::string(line) + " " + path + ": " + log.reason);
  driver_exit(t);
}

// A path cut to its room could name another file, so none is cut.
void refuse_long_paths(Tallex& t) {
  const RunOptions& opts = t.stats.opts;
  if (!opts.input_path_too_long && !opts.output_dir_too_long) return;
  const std::string over = "(over " + std::to_string(kPathRoom - 1) + " characters)";
  const bool input = opts.input_path_too_long;
  report_failure(t, std::string(input ? " Input Path Too Long " : " Output Path Too Long ") + over + " ",
                 std::string(input ? "input path too long " : "output path too long ") + over + ": " +
                     (input ? opts.input_path : opts.output_dir) + "...");
  driver_exit(t);
}

void open_input(Tallex& t) {
  const std::vector<std::string> paths = log_paths(t);
  // Every log is looked at before the first is read: a run must not fail
  // on its third log after the months of the first two.
  t.driver.input_never_waits = true;
  for (const std::string& path : paths) {
    const LogOpening log = open_log(path, t.archive.log_fd, true);
    if (log.failure != LogOpening::Failure::None) input_failure(t, path, log);
    t.driver.input_ids.push_back(log.id);
    t.driver.input_never_waits = t.driver.input_never_waits && log.regular_file;
  }
  LogOpening first = open_log(paths.front(), t.archive.log_fd);
  if (!first.source) input_failure(t, paths.front(), first);
  t.driver.input = std::make_unique<LogSequence>(paths, t.archive.log_fd, std::move(first.source));
  t.driver.log_tally = t.driver.input->tally();
}

// The screen trace opens (and empties) only once the outputs are known not
// to collide, and before the first key read, which it records.
void open_trace(Tallex& t) {
  if (t.trace_path.empty()) return;
  auto* headless = dynamic_cast<console::HeadlessBackend*>(&t.con.backend());
  if (!headless || headless->open_trace(t.trace_path)) return;
  // An output that cannot be opened, as a report's folder that is missing.
  report_line(t, "tallex: cannot write the screen trace " + t.trace_path + ": " + std::strerror(errno));
  throw console::ProgramExit{1};
}

ReadStep next_piece(DriverState& d) { return d.read_ahead ? d.read_ahead->next(d.raw) : d.reader.next(d.raw); }

void read_log(Tallex& t) {
  DriverState& d = t.driver;
  // Files never keep the run waiting, so reading them ahead in a thread
  // changes nothing but the time; a pipe, a FIFO or a terminal is read here,
  // where its waits are the run's. On one processor a thread only takes turns.
  if (d.input_never_waits && console::several_processors())
    d.read_ahead = std::make_unique<ReadAhead>(*d.input, d.input->hold_tally(), DescriptorSource::kPatienceMs);
  else
    d.reader.attach(d.input.get());
  ReadStep step;
  while ((step = next_piece(d)) != ReadStep::End && step != ReadStep::Failed) {
    if (step == ReadStep::Waiting) {
      // A pipe that has had nothing for a moment, or a signal: what was
      // read so far is on the screen, and a Ctrl-C typed meanwhile ends the run.
      t.con.while_waiting();
      // A report that failed meanwhile is told while the run waits, not later;
      // so are the exports' months (and their list-full lines).
      if (t.pending_outputs) t.pending_outputs->settle_written();
      settle_finished_months(t);
      t.con.check_interrupt();
      continue;
    }
    // The headless back end always has a key waiting; see a Ctrl-C or a
    // signal promptly all the same.
    if (console::interrupt_pending()) t.con.check_interrupt();
    classify_line(t);
    if (d.stop_reading || d.exit_requested == MenuResult::Terminate) break;
  }
  if (step == ReadStep::Failed) {
    // What was read is kept and reported; the user learns the log was cut short.
    const std::string path = d.input->current_path();
    report_failure(t, " Cannot Read Input File [" + path_for_box(path) + "] ",
                   "cannot read input file " + path + ": " + d.input->failure());
  } else if (!d.log_lines_seen) {
    // Not a failure (an empty month is a result), but a wrong file would
    // otherwise pass without a word.
    std::string line = "tallex: no COM-AND log lines in ";
    const std::vector<std::string> paths = log_paths(t);
    for (std::size_t i = 0; i < paths.size(); ++i) line += (i ? ", " : "") + paths[i];
    if (d.lines_outside_range) line += " " + range_text(t.archive.range);
    report_line(t, line);
  }
}

[[noreturn]] void run(Tallex& t, const SwitchSettings& switches) {
  Stats& s = t.stats;
  t.viewer.show_help = [&t] { help_screen(t); };
  t.viewer.current_month = static_cast<std::int16_t>(t.driver.month.month);
  t.driver.report_path.clear();
  // The switches as the command line left them, read once before the run.
  s.opts = switches.opts;
  // Nothing is shown or written before the outputs are known to be apart.
  build_sinks(t);
  if (!resolve_outputs(t)) throw console::ProgramExit{2};
  open_trace(t);

  screen_startup(t.win);
  load_protocol_list(s.protocols);
  const std::int16_t mode = vid_get_mode(t.win);
  t.win.startup.mode = mode;
  t.win.display_kind = (mode == 7 || mode == 15) ? kDisplayMono : kDisplayColour;
  t.con.set_interrupt_handler([&t] {
    t.driver.interrupted_by = t.con.interrupt_signal();
    driver_exit(t);
  });

  if (switches.mono) t.win.display_kind = kDisplayMono;
  if (s.opts.help_requested != 0) {
    help_screen(t);
    driver_exit(t);
  }
  if (t.win.display_kind == kDisplayMono) s.colours = ColourScheme{7, 7, 7, 7, 7};

  draw_processing_screen(t.stats);
  clock_tick(t.win);
  refuse_long_paths(t);
  open_input(t);
  if (!open_sinks(t)) driver_exit(t);
  store_reset(s);
  try {
    read_log(t);
  } catch (const RunStops&) {
    driver_exit(t);
  }
  if (t.driver.exit_requested == MenuResult::Continue) main_menu(t.viewer);
  driver_exit(t);
}

void settle_outputs(Tallex& t) {
  if (t.pending_outputs) t.pending_outputs->settle();
}

int exit_status_of(const DriverState& d) {
  // A failure was told already, and a script must not take its run for one
  // that was merely cut short.
  if (d.exit_status != 0) return d.exit_status;
  return d.interrupted_by != 0 ? 128 + d.interrupted_by : 0;
}

}  // namespace

void driver_exit(Tallex& t) {
  DriverState& d = t.driver;
  // An interrupt while the exit path runs must not start it again.
  if (d.exiting) {
    settle_outputs(t);
    throw console::ProgramExit{exit_status_of(d)};
  }
  d.exiting = true;
  vid_put_string(t.win, "Exiting", 7, 24, 0);
  vid_put_string(t.win, "         ", 7, 24, 70);
  d.close_input();
  finish_month(t);
  // The reports being written are in place (or told) before the run ends.
  settle_outputs(t);
  finish_sinks(t);
  if (t.stats.processing_window >= 0) {
    win_close(t.win, t.stats.processing_window, t.stats.colours.processing);
    t.stats.processing_window = -1;
  }
  screen_shutdown(t.win, t.stats.opts.no_restore != 0);
  throw console::ProgramExit{exit_status_of(d)};
}

namespace {

// --from-sqlite: the exports from the archive; no log, no report, no screen.
int run_from_archive(Tallex& t, const SwitchSettings& switches) {
  const ArchiveOptions& a = t.archive;
  if (a.csv_dir.empty() && a.json_path.empty() && a.html_path.empty()) {
    report_line(t, "tallex: --from-sqlite makes --csv, --json or --html; none was asked for");
    return 2;
  }
  if (a.json_path == "-" && a.stdout_closed) {
    report_line(t, "tallex: cannot open export standard output: " + std::string(std::strerror(EBADF)));
    return 1;
  }
  ArchiveMonthRange range;
  if (a.range.first != INT_MIN) {
    range.first_year = a.range.first / 12;
    range.first_month = a.range.first % 12 + 1;
  }
  if (a.range.last != INT_MAX) {
    range.last_year = a.range.last / 12;
    range.last_month = a.range.last % 12 + 1;
  }
  std::string error;
  // -A: the range's months as one set of figures, as a run over the logs gives them.
  const bool accumulate = switches.opts.accumulate != 0;
  if (export_archive(a.from_sqlite_path, range, {a.csv_dir, a.json_path, a.html_path, accumulate}, error)) return 0;
  report_line(t, "tallex: " + error);
  return 1;
}

}  // namespace

int tallex_run(Tallex& t, const SwitchSettings& switches) {
  if (!t.archive.from_sqlite_path.empty()) return run_from_archive(t, switches);
  try {
    run(t, switches);
  } catch (const console::ProgramExit& exit) {
    return exit.status;
  }
}

int tallex_run(Tallex& t, const std::vector<std::string>& args) {
  CommandLine line;
  std::string error;
  if (!parse_command_line(args, line, error)) throw std::invalid_argument(error);
  // A test may have set the logs itself.
  if (!line.port.archive.logs.empty()) t.archive.logs = line.port.archive.logs;
  return tallex_run(t, line.switches);
}
