// TALLEX: the program entry. Chooses the terminal or the batch back end,
// runs the analyser and always hands the terminal back as it found it.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "analyser/command_line.h"
#include "analyser/error_report.h"
#include "analyser/process_start.h"
#include "analyser/tallex.h"
#include "analyser/usage.h"
#include "console/headless.h"
#include "console/stdin_log.h"
#include "console/terminal.h"

namespace {

// The screen trace is opened by the run, once its outputs are known to be apart.
std::unique_ptr<console::Backend> make_backend(const PortOptions& port, bool batch) {
  if (!batch) return console::make_terminal_backend();
  return std::make_unique<console::HeadlessBackend>(port.keys);
}

// A failed trace write is told once; tracing stops, the run goes on and ends with 1.
void tell_trace_failures(console::Backend& backend, Tallex& tallex, const std::string& path) {
  auto* headless = dynamic_cast<console::HeadlessBackend*>(&backend);
  if (!headless) return;
  headless->on_trace_failure([&tallex, path](int error) {
    tallex.driver.exit_status = 1;
    report_line(tallex, "tallex: cannot write the screen trace " + path + ": " + std::strerror(error));
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Remembered: an export to a standard output that was closed is refused.
  const ClosedStreams closed = open_closed_standard_streams();
  ignore_broken_pipes();
  const std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine line;
  std::string error;
  if (!parse_command_line(args, line, error)) return usage_error(error);
  PortOptions& port = line.port;
  const RunOptions& opts = line.switches.opts;
  // The help screen needs a terminal or a screen trace to be seen; a pipe or
  // a file gets the text otherwise.
  if (port.help || (opts.help_requested != 0 && !::isatty(STDOUT_FILENO) && port.trace_path.empty())) {
    std::fputs(help_text().c_str(), stdout);
    return 0;
  }
  if (port.version) {
    std::puts("TALLEX 2.6");
    return 0;
  }
  const bool log_on_stdin = reads_standard_input(line);
  // Typed lines would be the log, and the log reader would take every key,
  // Ctrl-C included; a batch run reads the terminal line by line instead.
  if (log_on_stdin && !port.batch && ::isatty(STDIN_FILENO))
    return usage_error("the log on standard input is this terminal: pipe a log in (zcat LOG.gz | tallex -i -), "
                       "name a file, or type it with --batch");
  bool batch = port.batch || !console::stdio_is_terminal();
  port.archive.log_fd = 0;
  port.archive.stdout_closed = closed.output;
  if (log_on_stdin && !port.batch) {
    // The log on standard input: a terminal run takes its keys from /dev/tty.
    const int log_fd = console::move_stdin_log_aside();
    batch = log_fd < 0;
    if (log_fd >= 0) port.archive.log_fd = log_fd;
  }
  if (!batch && (port.archive.json_path == "-" || port.archive.html_path == "-"))
    return usage_error(std::string(port.archive.json_path == "-" ? "--json" : "--html") +
                       " - writes to standard output, which a terminal run draws on: use --batch or a file");

  console::install_interrupt_signals();
  console::SystemClock clock;
  console::FilePrinter printer;
  std::unique_ptr<console::Speaker> speaker;
  if (batch)
    speaker = std::make_unique<console::ToneSpeaker>();  // silent
  else
    speaker = std::make_unique<console::ConsoleSpeaker>();

  std::unique_ptr<console::Backend> backend;
  try {
    backend = make_backend(port, batch);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tallex: %s\n", e.what());
    return 1;
  }
  if (!backend) {
    std::fprintf(stderr, "tallex: cannot use this terminal (--batch runs without one)\n");
    return 1;
  }

  console::Console con(*backend, clock, *speaker, printer);
  auto tallex = std::make_unique<Tallex>(con);
  tallex->batch = batch;
  tell_trace_failures(*backend, *tallex, port.trace_path);
  tallex->archive = port.archive;
  tallex->trace_path = batch ? port.trace_path : std::string();
  int status = 1;
  try {
    status = tallex_run(*tallex, line.switches);
  } catch (const console::ProgramExit& exit) {
    status = exit.status;
  } catch (const std::exception& e) {
    backend->shutdown(con.video, true);
    write_kept_lines(*tallex);
    std::fprintf(stderr, "tallex: %s\n", e.what());
    return 1;
  } catch (...) {
    backend->shutdown(con.video, true);
    write_kept_lines(*tallex);
    throw;
  }
  backend->shutdown(con.video, tallex->stats.opts.no_restore == 0);
  write_kept_lines(*tallex);
  return status;
}
