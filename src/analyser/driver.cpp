#include <cstdio>
#include <cstring>
#include <filesystem>

#include "analyser/switches.h"
#include "analyser/tallex.h"
#include "report/report.h"
#include "analyser/month.h"

namespace {

// Shows an input problem and leaves with exit status 1.
[[noreturn]] void input_failure(Tallex& t, const char* format, const char* why) {
  const char* path = t.stats.opts.input_path;
  char text[200];
  std::snprintf(text, sizeof text, format, path);
  if (t.batch) std::fprintf(stderr, "tallex: %s %s\n", why, path);
  // Set before the box: a Ctrl-C while it waits leaves through driver_exit.
  t.driver.exit_status = 1;
  msg_box(t.win, text);
  driver_exit(t);
}

void open_input(Tallex& t) {
  const char* path = t.stats.opts.input_path;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status))
    input_failure(t, " Cannot Access Input File [%s] ", "cannot access input file");
  // A directory exists but is no log (DOS could not open it either).
  if (!std::filesystem::is_directory(status)) t.driver.input = std::fopen(path, "rb");
  if (!t.driver.input) input_failure(t, " Cannot Open Input Path [%s] ", "cannot open input path");
  std::setvbuf(t.driver.input, nullptr, _IONBF, 0);  // the reader does its own block reads
}

void read_log(Tallex& t) {
  DriverState& d = t.driver;
  d.reader.attach(d.input);
  d.reader.on_interrupted_read([&t] { t.con.check_interrupt(); });
  while (d.reader.next(d.raw)) {
    // The headless back end always has a key waiting; see a Ctrl-C or a
    // signal promptly all the same.
    if (console::interrupt_pending()) t.con.check_interrupt();
    classify_line(t);
    if (d.stop_reading || d.exit_requested == MenuResult::Terminate) break;
  }
  if (d.reader.read_failed()) {
    // What was read is kept and reported; the user learns the log was cut short.
    d.exit_status = 1;
    const char* path = t.stats.opts.input_path;
    if (t.batch) std::fprintf(stderr, "tallex: cannot read input file %s: %s\n", path, std::strerror(d.reader.read_error()));
    char text[200];
    std::snprintf(text, sizeof text, " Cannot Read Input File [%s] ", path);
    msg_box(t.win, text);
  }
}

[[noreturn]] void run(Tallex& t, const std::vector<std::string>& args) {
  Stats& s = t.stats;
  t.viewer.show_help = [&t] { help_screen(t); };
  t.viewer.current_month = t.driver.current_month;

  screen_startup(t.win);
  load_protocol_list(s.protocols);
  const std::int16_t mode = vid_get_mode(t.win);
  t.win.startup.mode = mode;
  t.win.display_kind = (mode == 7 || mode == 15) ? kDisplayMono : kDisplayColour;
  t.con.set_interrupt_handler([&t] { driver_exit(t); });
  s.opts.input_path[0] = '\0';
  t.driver.report_path.clear();

  read_switches(args, s.opts, t.win.display_kind, [&t] { help_screen(t); });
  finish_switches(s.opts);
  if (t.win.display_kind == kDisplayMono) s.colours = ColourScheme{7, 7, 7, 7, 7};

  draw_processing_screen(t.stats);
  clock_tick(t.win);
  open_input(t);
  store_reset(s);
  read_log(t);
  if (t.driver.exit_requested == MenuResult::Continue) main_menu(t.viewer);
  driver_exit(t);
}

}  // namespace

void driver_exit(Tallex& t) {
  DriverState& d = t.driver;
  // An interrupt while the exit path runs must not start it again.
  if (d.exiting) throw console::ProgramExit{d.exit_status};
  d.exiting = true;
  vid_put_string(t.win, "Exiting", 7, 24, 0);
  vid_put_string(t.win, "         ", 7, 24, 70);
  if (d.input) {
    std::fclose(d.input);
    d.input = nullptr;
  }
  finish_report(t);
  if (t.stats.processing_window >= 0) {
    win_close(t.win, t.stats.processing_window, t.stats.colours.processing);
    t.stats.processing_window = -1;
  }
  screen_shutdown(t.win, t.stats.opts.no_restore != 0);
  throw console::ProgramExit{d.exit_status};
}

int tallex_run(Tallex& t, const std::vector<std::string>& args) {
  try {
    run(t, args);
  } catch (const console::ProgramExit& exit) {
    return exit.status;
  }
}
