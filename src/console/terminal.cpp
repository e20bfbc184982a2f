#include "console/terminal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "console/glyph_set.h"
#include "console/key_decoder.h"
#include "console/screen_writer.h"

// Last: it defines the capability names (lines, columns, bell ...) as macros.
#include <ncursesw/term.h>

namespace console {
namespace {

constexpr std::int64_t kMillisecond = 1000000;
// Screen updates while the program works: about 30 a second.
constexpr std::int64_t kPresentInterval = 33 * kMillisecond;
// How often pump looks at the terminal at all.
constexpr std::int64_t kPumpInterval = 30 * kMillisecond;
constexpr unsigned kPumpCallsPerClockLook = 16;
// ESC with nothing after it is the Esc key after ESCDELAY milliseconds (as in
// curses programs); a sequence that has begun gets at least kSequenceDelay.
constexpr int kDefaultEscapeDelayMs = 100;
constexpr int kLongestEscapeDelayMs = 10000;
constexpr std::int64_t kSequenceDelay = 150 * kMillisecond;

// PC colour order (black, blue, green, cyan, red, magenta, brown, light grey)
// to ANSI's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::uint8_t kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::int64_t monotonic_coarse_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);  // a vDSO read, no system call
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool codeset_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

std::int64_t escape_delay_from_environment() {
  const char* text = std::getenv("ESCDELAY");
  long ms = kDefaultEscapeDelayMs;
  if (text && *text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end == '\0' && value >= 0) ms = value < kLongestEscapeDelayMs ? value : kLongestEscapeDelayMs;
  }
  return static_cast<std::int64_t>(ms) * kMillisecond;
}

std::string capability(const char* name) {
  const char* s = tigetstr(name);
  if (!s || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

bool flag(const char* name) { return tigetflag(name) > 0; }

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Keys as they are typed, one byte at a time, with no echo and no signals:
// Ctrl-C, Ctrl-Z and Ctrl-\ arrive as bytes.
termios raw_modes(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

class TerminalBackend final : public Backend {
 public:
  TerminalBackend() : decoder_(table_), writer_(strings_, glyphs_) {}
  ~TerminalBackend() override { close_session(true); }
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // "" when the terminal is set up, else why not.
  std::string open(int input_fd, int output_fd, const char* terminal_type);

  void pump(Console& con) override;
  void wait(Console& con) override;
  void take_input_now(Console& con) override {
    if (active_) look_at_terminal(con, 0);
  }
  void wait_next_second(Console& con) override;
  void present(const VideoState& video, bool force) override;
  void beep() override {
    std::string out;
    append_capability(out, bell_);
    if (active_) write_now(out);
  }
  void shutdown(const VideoState& video, bool restore_screen) override {
    (void)video;
    close_session(restore_screen);
  }

 private:
  void load_strings();
  void learn_terminfo_keys();
  void enter_screen();
  void leave_screen(bool restore_screen);
  void suspend(Console& con);
  void look_at_terminal(Console& con, int timeout_ms);
  void read_input(Console& con);
  void take_requests(Console& con, KeyDecoder::Requests requests);
  void settle_escape(Console& con, std::int64_t now);
  // How long the decoder's unfinished bytes may wait for the rest.
  std::int64_t pending_delay() const {
    return decoder_.pending_lone_escape() ? escape_delay_ : std::max(escape_delay_, kSequenceDelay);
  }
  void take_signals(Console& con);
  void read_size();
  void show_size_notice();
  // MONO shows the cells as a monochrome adapter would; NO_COLOR and a
  // terminal without colours take the colours away and keep the rest.
  Palette palette_for(const VideoState& video) const {
    if (mono_env_ || video.mode == 7) return Palette::Monochrome;
    if (no_color_ || !colours_) return Palette::NoColour;
    return sixteen_colours_ ? Palette::Sixteen : Palette::Eight;
  }
  void write_now(const std::string& text) { write_all(output_fd_, text.data(), text.size()); }
  void close_session(bool restore_screen);

  bool active_ = false;  // the screen is ours
  TERMINAL* terminal_ = nullptr;
  int input_fd_ = -1;
  int output_fd_ = -1;
  int signal_fd_ = -1;  // signalfd for SIGWINCH and SIGTSTP
  sigset_t saved_mask_{};
  termios saved_modes_{};
  bool input_closed_ = false;

  KeyTable table_;
  KeyDecoder decoder_;
  std::int64_t last_input_ = 0;  // when the decoder's unfinished bytes arrived
  std::int64_t escape_delay_ = 0;

  TerminalStrings strings_;
  std::string enter_screen_, exit_screen_, clear_, hide_cursor_, show_cursor_, bell_, enable_line_drawing_;
  bool auto_margins_ = false, eat_newline_ = false, erase_in_colour_ = false;
  GlyphSet glyphs_{};
  ScreenWriter writer_;
  std::string frame_;  // the bytes of one presented frame, sent in one write

  bool colours_ = false;
  bool sixteen_colours_ = false;
  bool mono_env_ = false;
  bool no_color_ = false;
  int lines_ = kRows, columns_ = kCols;

  std::array<std::uint8_t, kVideoBytes> shadow_{};
  bool shadow_valid_ = false;
  Palette shadow_palette_ = Palette::Sixteen;
  bool too_small_ = false;
  int cursor_state_ = -1;  // 1 shown, 0 hidden, -1 unknown
  int cursor_row_ = -1, cursor_col_ = -1;
  std::int64_t last_present_ = 0;
  std::int64_t last_look_ = 0;
  unsigned pump_calls_ = 0;
};

std::string TerminalBackend::open(int input_fd, int output_fd, const char* terminal_type) {
  const char* type = terminal_type ? terminal_type : std::getenv("TERM");
  if (!type || !*type) return "cannot set up the terminal: TERM is not set";
  const std::string quoted = std::string("\"") + type + "\"";
  int error = 0;
  if (setupterm(type, output_fd, &error) != 0) return "cannot set up the terminal of type " + quoted;
  terminal_ = cur_term;
  input_fd_ = input_fd;
  output_fd_ = output_fd;
  load_strings();
  if (strings_.go_to.empty() || flag("hc"))
    return "the terminal of type " + quoted + " cannot place the cursor";
  if (::tcgetattr(input_fd, &saved_modes_) != 0) return "cannot set up the terminal: " + std::string(std::strerror(errno));

  std::setlocale(LC_CTYPE, "");  // only the character type: numbers keep the C way
  glyphs_ = codeset_is_utf8() ? utf8_glyphs()
                              : line_drawing_glyphs(strings_.line_drawing_on.empty() ? nullptr
                                                                                        : capability("acsc").c_str());
  const int colour_count = tigetnum("colors");
  colours_ = colour_count >= 8 && !strings_.foreground_colour.empty() && !strings_.background_colour.empty();
  sixteen_colours_ = colour_count >= 16;
  mono_env_ = std::getenv("MONO") != nullptr;
  const char* no_color = std::getenv("NO_COLOR");
  no_color_ = no_color && *no_color;
  escape_delay_ = escape_delay_from_environment();
  learn_terminfo_keys();

  // Resizes and stop requests arrive as readable data next to the keys instead of as handlers.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGWINCH);
  sigaddset(&signals, SIGTSTP);
  sigaddset(&signals, SIGCONT);  // back from a stop that was not ours: repaint
  sigprocmask(SIG_BLOCK, &signals, &saved_mask_);
  signal_fd_ = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);

  enter_screen();
  return {};
}

void TerminalBackend::load_strings() {
  strings_.go_to = capability("cup");
  strings_.attributes_off = capability("sgr0");
  strings_.bold = capability("bold");
  strings_.blink = capability("blink");
  strings_.reverse = capability("rev");
  strings_.underline = capability("smul");
  strings_.foreground_colour = capability("setaf");
  strings_.background_colour = capability("setab");
  strings_.line_drawing_on = capability("smacs");
  strings_.line_drawing_off = capability("rmacs");
  enter_screen_ = capability("smcup");
  exit_screen_ = capability("rmcup");
  clear_ = capability("clear");
  hide_cursor_ = capability("civis");
  show_cursor_ = capability("cnorm");
  bell_ = capability("bel");
  enable_line_drawing_ = capability("enacs");
  auto_margins_ = flag("am");
  eat_newline_ = flag("xenl");
  erase_in_colour_ = flag("bce");
}

void TerminalBackend::learn_terminfo_keys() {
  struct Capability {
    const char* name;
    std::int16_t code;
  };
  static constexpr Capability kCapabilities[] = {
      {"kf1", 0x13B},   {"kf2", 0x13C},   {"kf3", 0x13D},  {"kf4", 0x13E},   {"kf5", 0x13F},
      {"kf6", 0x140},   {"kf7", 0x141},   {"kf8", 0x142},  {"kf9", 0x143},   {"kf10", 0x144},
      {"khome", 0x147}, {"kend", 0x14F},  {"kpp", 0x149},  {"knp", 0x151},   {"kcuu1", 0x148},
      {"kcud1", 0x150}, {"kcub1", 0x14B}, {"kcuf1", 0x14D},
  };
  for (const Capability& c : kCapabilities) {
    const std::string s = capability(c.name);
    if (!s.empty()) table_.add(s.c_str(), c.code);
  }
}

// Raw modes, the alternate screen, no cursor, and a blank screen that the
// next frame paints whole.
void TerminalBackend::enter_screen() {
  const termios raw = raw_modes(saved_modes_);
  ::tcsetattr(input_fd_, TCSADRAIN, &raw);
  read_size();
  std::string out;
  append_capability(out, enter_screen_);
  append_capability(out, enable_line_drawing_);
  append_capability(out, hide_cursor_);
  write_now(out);
  active_ = true;
  cursor_state_ = 0;
  shadow_valid_ = false;
}

void TerminalBackend::leave_screen(bool restore_screen) {
  std::string out;
  writer_.plain(out);
  append_capability(out, show_cursor_);
  append_capability(out, strings_.go_to, lines_ - 1, 0);
  append_capability(out, exit_screen_);
  // Else leave a blank screen behind, cursor at the top left.
  if (!restore_screen) append_capability(out, clear_);
  write_now(out);
  ::tcsetattr(input_fd_, TCSADRAIN, &saved_modes_);
  active_ = false;
}

void TerminalBackend::suspend(Console& con) {
  struct sigaction stop {};
  struct sigaction old {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &old);
  if (old.sa_handler == SIG_IGN) {  // whoever started us wants no stops
    sigaction(SIGTSTP, &old, nullptr);
    return;
  }
  leave_screen(true);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::kill(0, SIGTSTP);  // the whole job, as the terminal's own Ctrl-Z would; here until fg
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  // The fg's SIGCONT is answered by the repaint below, not once more later.
  sigset_t cont;
  sigemptyset(&cont);
  sigaddset(&cont, SIGCONT);
  const timespec no_wait{};
  while (sigtimedwait(&cont, nullptr, &no_wait) == SIGCONT) {}
  sigaction(SIGTSTP, &old, nullptr);
  enter_screen();
  con.apply_pending_writes();
  present(con.video, true);
}

void TerminalBackend::pump(Console& con) {
  if (!active_ || ++pump_calls_ % kPumpCallsPerClockLook != 0) return;
  const std::int64_t now = monotonic_coarse_ns();
  if (now - last_look_ < kPumpInterval) return;
  last_look_ = now;
  look_at_terminal(con, 0);
  con.apply_pending_writes();
  present(con.video, false);
}

void TerminalBackend::wait(Console& con) {
  if (!active_) return;
  // No key can come from a terminal that has gone: every wait for one, the
  // exit path's own boxes included, is answered with Esc.
  if (input_closed_) {
    con.type_key(0x1B);
    return;
  }
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  // Until just past the next second of the time of day, so the clock moves on.
  int timeout_ms = static_cast<int>((1000000000L - real.tv_nsec) / kMillisecond) + 1;
  if (decoder_.pending()) {
    const std::int64_t left = last_input_ + pending_delay() - monotonic_coarse_ns();
    const int left_ms = left > 0 ? static_cast<int>(left / kMillisecond) + 1 : 0;
    if (left_ms < timeout_ms) timeout_ms = left_ms;
  }
  look_at_terminal(con, timeout_ms);
}

void TerminalBackend::wait_next_second(Console& con) {
  if (!active_) return Backend::wait_next_second(con);
  // Keys typed meanwhile wait in the buffer, but Ctrl-C cuts the wait short.
  const std::int64_t second = con.clock().now();
  while (!interrupt_pending() && con.clock().now() == second) {
    if (input_closed_) return;
    wait(con);
  }
}

// One poll of the keys and the signals; reads whatever is there.
void TerminalBackend::look_at_terminal(Console& con, int timeout_ms) {
  pollfd fds[2] = {};
  nfds_t count = 0;
  if (signal_fd_ >= 0) fds[count++] = {signal_fd_, POLLIN, 0};
  const nfds_t input_slot = count;
  if (!input_closed_) fds[count++] = {input_fd_, POLLIN, 0};
  const int ready = ::poll(fds, count, timeout_ms);
  if (ready < 0) return;  // a signal: the caller looks at the interrupt request
  if (input_slot < count && fds[input_slot].revents) read_input(con);
  settle_escape(con, monotonic_coarse_ns());
  if (signal_fd_ >= 0 && (fds[0].revents & POLLIN)) take_signals(con);
}

void TerminalBackend::read_input(Console& con) {
  std::uint8_t buffer[4096];
  const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
  if (n > 0) {
    last_input_ = monotonic_coarse_ns();
    take_requests(con, decoder_.feed(buffer, static_cast<std::size_t>(n), con.keyboard));
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // The terminal has gone: no key can ever come, so the program must end,
  // as it does when the hang-up signal comes first.
  input_closed_ = true;
  request_interrupt(SIGHUP);
}

void TerminalBackend::take_requests(Console& con, KeyDecoder::Requests requests) {
  if (requests.interrupts > 0) request_interrupt();
  if (requests.suspends > 0) suspend(con);
}

void TerminalBackend::settle_escape(Console& con, std::int64_t now) {
  if (!decoder_.pending()) return;
  if (now - last_input_ >= pending_delay()) take_requests(con, decoder_.flush(con.keyboard));
}

void TerminalBackend::take_signals(Console& con) {
  bool resized = false;
  bool stop = false;
  bool continued = false;
  signalfd_siginfo info[4];
  ssize_t n;
  while ((n = ::read(signal_fd_, info, sizeof info)) > 0)
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) / sizeof info[0]; ++i) {
      resized = resized || info[i].ssi_signo == SIGWINCH;
      stop = stop || info[i].ssi_signo == SIGTSTP;
      continued = continued || info[i].ssi_signo == SIGCONT;
    }
  if (stop) {
    suspend(con);  // repaints at the size found on return
  } else if (continued) {
    // Stopped from outside (SIGSTOP): the shell has written over the screen
    // and may have set its own modes; take both back.
    enter_screen();
    con.apply_pending_writes();
    present(con.video, true);
  } else if (resized) {
    read_size();
    shadow_valid_ = false;
    con.apply_pending_writes();
    present(con.video, true);
  }
}

void TerminalBackend::read_size() {
  winsize ws{};
  if (::ioctl(output_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    lines_ = ws.ws_row;
    columns_ = ws.ws_col;
  } else {
    lines_ = tigetnum("lines") > 0 ? tigetnum("lines") : kRows;
    columns_ = tigetnum("cols") > 0 ? tigetnum("cols") : kCols;
  }
  too_small_ = lines_ < kRows || columns_ < kCols;
  writer_.reset(columns_);
}

void TerminalBackend::show_size_notice() {
  char text[96];
  const int need = std::snprintf(text, sizeof text, "TALLEX needs a terminal of at least %d x %d;", kCols, kRows);
  std::snprintf(text + need, sizeof text - static_cast<std::size_t>(need), " this one is %d x %d", columns_, lines_);
  // One line where it fits, else the size found begins a row of its own.
  const bool one_line = static_cast<int>(std::strlen(text)) <= columns_;
  std::string out;
  writer_.plain(out);
  append_capability(out, clear_);
  writer_.reset(columns_);  // the cursor is moved behind the writer's back
  // Word by word, on as many rows as the width needs (a word wider than the
  // terminal is cut).
  const std::string_view words(text);
  // The bottom right cell of a terminal that wraps there at once is never written.
  const bool last_cell_scrolls = auto_margins_ && !eat_newline_;
  auto width_of = [&](int r) { return r == lines_ - 1 && last_cell_scrolls ? columns_ - 1 : columns_; };
  std::size_t at = 0;
  int row = 0;
  int used = 0;
  append_capability(out, strings_.go_to, 0, 0);
  while (at < words.size() && row < lines_) {
    const std::size_t space = words.find(' ', at);
    const std::string_view word = words.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
    const int length = static_cast<int>(word.size());
    const bool size_found_begins = at == static_cast<std::size_t>(need) + 1;
    if (used > 0 && (used + 1 + length > width_of(row) || (size_found_begins && !one_line))) {
      if (++row >= lines_) break;
      append_capability(out, strings_.go_to, row, 0);
      used = 0;
    }
    if (used > 0) {
      out += ' ';
      ++used;
    }
    const int shown = std::max(0, std::min(length, width_of(row) - used));
    out.append(word.data(), static_cast<std::size_t>(shown));
    used += shown;
    at += word.size() + 1;
  }
  if (cursor_state_ != 0) append_capability(out, hide_cursor_);
  cursor_state_ = 0;
  write_now(out);
}

void TerminalBackend::present(const VideoState& video, bool force) {
  if (!active_) return;
  const std::int64_t now = monotonic_coarse_ns();
  if (!force && now - last_present_ < kPresentInterval) return;
  last_present_ = now;
  if (too_small_) {
    if (shadow_valid_ || force) show_size_notice();
    shadow_valid_ = false;
    return;
  }
  const Palette palette = palette_for(video);
  const bool colours = sets_colours(palette);
  if (palette != shadow_palette_) shadow_valid_ = false;
  frame_.clear();
  if (!shadow_valid_) {
    // Cleared in the look of a blank cell, which then needs no drawing.
    const CellStyle blank = cell_style(0x07, palette);
    writer_.plain(frame_);
    writer_.set_pen(frame_, blank, colours);
    append_capability(frame_, clear_);
    writer_.cleared();
    const bool blank_cells_cleared = !colours || erase_in_colour_;
    for (int cell = 0; cell < kCells; ++cell) {
      shadow_[static_cast<std::size_t>(cell * 2)] = blank_cells_cleared ? 0x20 : 0;
      shadow_[static_cast<std::size_t>(cell * 2 + 1)] = blank_cells_cleared ? 0x07 : 0;
    }
  }
  const bool last_cell_scrolls = auto_margins_ && !eat_newline_ && lines_ == kRows && columns_ == kCols;
  for (int cell = 0; cell < kCells; ++cell) {
    const auto i = static_cast<std::size_t>(cell * 2);
    if (video.memory[i] == shadow_[i] && video.memory[i + 1] == shadow_[i + 1]) continue;
    if (cell == kCells - 1 && last_cell_scrolls) continue;  // it would scroll the screen
    const std::uint8_t attr = video.memory[i + 1];
    CellStyle style = cell_style(attr, palette);
    // Invisible text shows only its background, whatever the foreground.
    if (colours && style.invisible) style.foreground = style.background == 7 ? 0 : 7;
    writer_.put(frame_, cell / kCols, cell % kCols, video.memory[i], style, colours);
    shadow_[i] = video.memory[i];
    shadow_[i + 1] = attr;
  }
  shadow_valid_ = true;
  shadow_palette_ = palette;

  const bool visible = video.cursor_row < kRows && video.cursor_col < kCols && video.cursor_start <= video.cursor_end;
  const int state = visible ? 1 : 0;
  if (visible && (!frame_.empty() || state != cursor_state_ || video.cursor_row != cursor_row_ ||
                  video.cursor_col != cursor_col_)) {
    cursor_row_ = video.cursor_row;
    cursor_col_ = video.cursor_col;
    writer_.move(frame_, cursor_row_, cursor_col_);
  }
  if (state != cursor_state_) {
    append_capability(frame_, visible ? show_cursor_ : hide_cursor_);
    cursor_state_ = state;
  }
  if (!frame_.empty()) write_now(frame_);
}

void TerminalBackend::close_session(bool restore_screen) {
  if (active_) leave_screen(restore_screen);
  if (signal_fd_ >= 0) {
    signalfd_siginfo info[4];
    while (::read(signal_fd_, info, sizeof info) > 0) {
    }
    ::close(signal_fd_);
    signal_fd_ = -1;
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  }
  if (terminal_) {
    if (cur_term == terminal_) set_curterm(nullptr);
    del_curterm(terminal_);
    terminal_ = nullptr;
  }
}

std::unique_ptr<Backend> make_backend(int input_fd, int output_fd, const char* terminal_type) {
  auto backend = std::make_unique<TerminalBackend>();
  const std::string error = backend->open(input_fd, output_fd, terminal_type);
  if (!error.empty()) throw std::runtime_error(error + " (--batch runs without a terminal)");
  return backend;
}

}  // namespace

bool stdio_is_terminal() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

std::unique_ptr<Backend> make_terminal_backend() { return make_backend(STDIN_FILENO, STDOUT_FILENO, nullptr); }

std::unique_ptr<Backend> make_terminal_backend(int input_fd, int output_fd, const char* terminal_type) {
  return make_backend(input_fd, output_fd, terminal_type);
}

CellStyle cell_style(std::uint8_t attribute, Palette palette) {
  CellStyle style;
  const bool bright = (attribute & 0x08) != 0;
  const int foreground = attribute & 7;
  const int background = (attribute >> 4) & 7;
  style.blink = (attribute & 0x80) != 0;
  switch (palette) {
    case Palette::Monochrome: {
      const int shape = attribute & 0x77;
      if (shape == 0x00) {
        style.invisible = true;
        style.blink = false;
      } else if (shape == 0x70) {
        style.reverse = true;
      } else {
        style.underline = shape == 0x01;
        style.bold = bright;
      }
      return style;
    }
    case Palette::NoColour:
      // What the colours set apart stays apart: a bar, a box or a selected
      // row in reverse video, bright text in bold.
      style.reverse = background != 0;
      if (!bright && foreground == background) {
        style.invisible = true;  // only its background shows
        style.blink = false;
      } else {
        style.bold = bright && foreground != 0;  // dark grey is dimmer, not brighter
      }
      return style;
    case Palette::Sixteen:
    case Palette::Eight:
      break;
  }
  style.foreground = kPcToAnsi[foreground];
  style.background = kPcToAnsi[background];
  if (bright && palette == Palette::Sixteen)
    style.foreground = static_cast<std::uint8_t>(style.foreground + 8);
  else
    style.bold = bright;
  style.invisible = !bright && style.foreground == style.background;
  return style;
}

}  // namespace console
