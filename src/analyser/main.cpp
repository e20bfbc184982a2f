// TALLEX: the program entry. Chooses the terminal or the batch back end,
// runs the analyser and always hands the terminal back as it found it.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "analyser/error_report.h"
#include "analyser/port_options.h"
#include "analyser/process_start.h"
#include "console/staged_file.h"
#include "analyser/switches.h"
#include "analyser/tallex.h"
#include "console/headless.h"
#include "console/stdin_log.h"
#include "console/terminal.h"

namespace {

std::unique_ptr<console::Backend> make_backend(const PortOptions& port, bool batch) {
  if (!batch) return console::make_terminal_backend();
  auto headless = std::make_unique<console::HeadlessBackend>(port.keys);
  if (!port.trace_path.empty() && !headless->open_trace(port.trace_path)) return nullptr;
  return headless;
}

// The log that the switches name, as the run takes it.
std::string input_path_of(const std::vector<std::string>& switches) {
  RunOptions opts;
  std::int16_t display_kind = 0;
  read_switches(switches, opts, display_kind, nullptr);
  finish_switches(opts);
  return opts.input_path;
}

// A failed trace write is told once; tracing stops, the run goes on and ends with 1.
void tell_trace_failures(console::Backend& backend, Tallex& t, const std::string& path) {
  auto* headless = dynamic_cast<console::HeadlessBackend*>(&backend);
  if (!headless) return;
  headless->on_trace_failure([&t, path](int error) {
    t.driver.exit_status = 1;
    report_line(t, "tallex: cannot write the screen trace " + path + ": " + std::strerror(error));
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Remembered: an export to a standard output that was closed is refused.
  const ClosedStreams closed = open_closed_standard_streams();
  ignore_broken_pipes();
  const std::vector<std::string> args(argv + 1, argv + argc);
  PortOptions port;
  std::string error;
  if (!split_port_options(args, port, error)) {
    std::fprintf(stderr, "tallex: %s\n", error.c_str());
    std::fputs(kPortHelpText, stderr);
    return 2;
  }
  if (port.help) {
    std::fputs(kPortHelpText, stdout);
    return 0;
  }
  if (port.version) {
    std::puts("TALLEX 2.6");
    return 0;
  }
  bool batch = port.batch || !console::stdio_is_terminal();
  port.archive.log_fd = 0;
  port.archive.stdout_closed = closed.output;
  if (reads_standard_input(port.switches) && !port.batch) {
    // The log on standard input: a terminal run takes its keys from /dev/tty.
    const int log_fd = console::move_stdin_log_aside();
    batch = log_fd < 0;
    if (log_fd >= 0) port.archive.log_fd = log_fd;
  }
  if (!batch && port.archive.json_path == "-") {
    // Standard output is the terminal that shows the screens.
    std::fprintf(stderr, "tallex: --json - writes to standard output, which a terminal run draws on: use --batch or a file\n");
    return 2;
  }

  console::install_interrupt_signals();
  console::SystemClock clock;
  console::FilePrinter printer;
  std::unique_ptr<console::Speaker> speaker;
  if (batch)
    speaker = std::make_unique<console::ToneSpeaker>();  // silent
  else
    speaker = std::make_unique<console::ConsoleSpeaker>();

  // Opening the trace empties it: it must not be the log.
  const bool log_on_stdin = reads_standard_input(port.switches);
  if (batch && !port.trace_path.empty() &&
      console::file_id(port.trace_path, true) ==
          (log_on_stdin ? console::file_id(port.archive.log_fd) : console::file_id(input_path_of(port.switches), true))) {
    std::fprintf(stderr, "tallex: will not write the screen trace %s over the input file\n", port.trace_path.c_str());
    return 1;
  }
  std::unique_ptr<console::Backend> backend;
  try {
    backend = make_backend(port, batch);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tallex: %s\n", e.what());
    return 1;
  }
  if (!backend && batch) {
    std::fprintf(stderr, "tallex: cannot write the screen trace %s\n", port.trace_path.c_str());
    return 2;
  }
  if (!backend) {
    std::fprintf(stderr, "tallex: cannot use this terminal (--batch runs without one)\n");
    return 1;
  }

  console::Console con(*backend, clock, *speaker, printer);
  auto t = std::make_unique<Tallex>(con);
  t->batch = batch;
  tell_trace_failures(*backend, *t, port.trace_path);
  t->archive = port.archive;
  int status = 1;
  try {
    status = tallex_run(*t, port.switches);
  } catch (const console::ProgramExit& exit) {
    status = exit.status;
  } catch (const std::exception& e) {
    backend->shutdown(con.video, true);
    write_kept_lines(*t);
    std::fprintf(stderr, "tallex: %s\n", e.what());
    return 1;
  } catch (...) {
    backend->shutdown(con.video, true);
    write_kept_lines(*t);
    throw;
  }
  backend->shutdown(con.video, t->stats.opts.no_restore == 0);
  write_kept_lines(*t);
  return status;
}
