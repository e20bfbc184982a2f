#include "console/terminal.h"

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "console/cp437.h"
#include "console/key_decoder.h"

// Last, and without its function-like macros (move, erase, refresh ...).
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace console {
namespace {

constexpr std::int64_t kMillisecond = 1000000;
// Screen updates while the program works: about 30 a second.
constexpr std::int64_t kPresentInterval = 33 * kMillisecond;
// How often pump looks at the terminal at all.
constexpr std::int64_t kPumpInterval = 30 * kMillisecond;
constexpr unsigned kPumpCallsPerClockLook = 16;
// ESC with nothing after it is the Esc key after this long; a sequence that
// has begun gets longer to arrive whole.
constexpr std::int64_t kEscapeDelay = 25 * kMillisecond;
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

// Only the character type: numbers must keep being formatted the C way.
void choose_utf8_ctype() {
  std::setlocale(LC_CTYPE, "");
  if (codeset_is_utf8()) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_CTYPE, name) && codeset_is_utf8()) return;
}

// A terminfo string without its "$<n>" padding requests.
std::size_t copy_without_padding(const char* s, char* out, std::size_t capacity) {
  std::size_t n = 0;
  for (const char* p = s; *p && n + 1 < capacity; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close) {
        p = close;
        continue;
      }
    }
    out[n++] = *p;
  }
  return n;
}

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

class TerminalBackend final : public Backend {
 public:
  TerminalBackend() : decoder_(table_) {}
  ~TerminalBackend() override { close_session(true); }
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  bool open(int input_fd, int output_fd, const char* terminal_type, bool own_streams);

  void pump(Console& con) override;
  void wait(Console& con) override;
  void present(const VideoState& video, bool force) override;
  std::uint8_t start_mode() const override { return colours_ && !no_color_ ? 3 : 7; }
  void beep() override {
    if (screen_) ::beep();
  }
  void shutdown(const VideoState& video, bool restore_screen) override {
    (void)video;
    close_session(restore_screen);
  }

 private:
  void learn_terminfo_keys();
  void set_up_glyphs();
  void look_at_terminal(Console& con, int timeout_ms);
  void read_input(Console& con);
  void settle_escape(Console& con, std::int64_t now);
  void take_resize(Console& con);
  void show_size_notice();
  void draw_cell(int row, int col, std::uint8_t ch, std::uint8_t attr, bool mono);
  short colour_pair(std::uint8_t fg, std::uint8_t bg);
  void close_session(bool restore_screen);

  SCREEN* screen_ = nullptr;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  bool own_streams_ = false;
  int input_fd_ = -1;
  int output_fd_ = -1;
  int resize_fd_ = -1;  // signalfd for SIGWINCH
  sigset_t saved_mask_{};
  bool input_closed_ = false;

  KeyTable table_;
  KeyDecoder decoder_;
  std::int64_t last_input_ = 0;  // when the decoder's unfinished bytes arrived

  bool colours_ = false;
  bool sixteen_colours_ = false;
  bool mono_env_ = false;
  bool no_color_ = false;
  // Colour pair per ANSI foreground (0-15) and background (0-7): 0 not yet
  // made, -1 none to be had.
  std::array<short, 128> pairs_{};
  short next_pair_ = 1;
  std::array<wchar_t, 256> glyphs_{};

  std::array<std::uint8_t, kVideoBytes> shadow_{};
  bool shadow_valid_ = false;
  bool shadow_mono_ = false;
  bool too_small_ = false;
  int cursor_state_ = -1;  // as last given to curs_set
  int cursor_row_ = -1, cursor_col_ = -1;
  std::int64_t last_present_ = 0;
  std::int64_t last_look_ = 0;
  unsigned pump_calls_ = 0;
};

bool TerminalBackend::open(int input_fd, int output_fd, const char* terminal_type, bool own_streams) {
  choose_utf8_ctype();
  input_fd_ = input_fd;
  output_fd_ = output_fd;
  own_streams_ = own_streams;
  if (own_streams) {
    out_ = ::fdopen(::dup(output_fd), "w");
    in_ = ::fdopen(::dup(input_fd), "r");
  } else {
    out_ = stdout;
    in_ = stdin;
  }
  if (!out_ || !in_) return false;
  // Probe the type first: a failing newterm leaks the library's memory.
  int probe_error = 0;
  if (setupterm(terminal_type, output_fd, &probe_error) != OK) return false;
  del_curterm(set_curterm(nullptr));
  screen_ = newterm(terminal_type, out_, in_);
  if (!screen_) return false;
  set_term(screen_);
  raw();
  noecho();
  nonl();
  typeahead(-1);  // draw whole frames even while keys arrive: we read the keys ourselves
  intrflush(stdscr, FALSE);

  colours_ = has_colors();
  if (colours_) {
    start_color();
    sixteen_colours_ = COLORS >= 16;
  }
  mono_env_ = std::getenv("MONO") != nullptr;
  const char* no_color = std::getenv("NO_COLOR");
  no_color_ = no_color && *no_color;

  learn_terminfo_keys();
  set_up_glyphs();

  // Resizes arrive as readable data next to the keys instead of as a handler.
  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  sigprocmask(SIG_BLOCK, &winch, &saved_mask_);
  resize_fd_ = signalfd(-1, &winch, SFD_NONBLOCK | SFD_CLOEXEC);

  too_small_ = LINES < kRows || COLS < kCols;
  werase(stdscr);
  curs_set(0);
  cursor_state_ = 0;
  return true;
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
    char* s = tigetstr(c.name);
    if (s && s != reinterpret_cast<char*>(-1)) table_.add(s, c.code);
  }
}

void TerminalBackend::set_up_glyphs() {
  for (int b = 0; b < 256; ++b) {
    const auto wc = static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(b)));
    // A glyph the locale cannot show in one cell would shift the rest of the row.
    glyphs_[static_cast<std::size_t>(b)] = ::wcwidth(wc) == 1 ? wc : L'?';
  }
}

void TerminalBackend::pump(Console& con) {
  if (!screen_ || ++pump_calls_ % kPumpCallsPerClockLook != 0) return;
  const std::int64_t now = monotonic_coarse_ns();
  if (now - last_look_ < kPumpInterval) return;
  last_look_ = now;
  look_at_terminal(con, 0);
  present(con.video, false);
}

void TerminalBackend::wait(Console& con) {
  if (!screen_) return;
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  // Until just past the next second of the time of day, so the clock moves on.
  int timeout_ms = static_cast<int>((1000000000L - real.tv_nsec) / kMillisecond) + 1;
  if (decoder_.pending()) {
    const std::int64_t delay = decoder_.pending_lone_escape() ? kEscapeDelay : kSequenceDelay;
    const std::int64_t left = last_input_ + delay - monotonic_coarse_ns();
    const int left_ms = left > 0 ? static_cast<int>(left / kMillisecond) + 1 : 0;
    if (left_ms < timeout_ms) timeout_ms = left_ms;
  }
  look_at_terminal(con, timeout_ms);
}

// One poll of the keys and the resize signal; reads whatever is there.
void TerminalBackend::look_at_terminal(Console& con, int timeout_ms) {
  pollfd fds[2] = {};
  nfds_t count = 0;
  if (resize_fd_ >= 0) fds[count++] = {resize_fd_, POLLIN, 0};
  const nfds_t input_slot = count;
  if (!input_closed_) fds[count++] = {input_fd_, POLLIN, 0};
  const int ready = ::poll(fds, count, timeout_ms);
  if (ready < 0) return;  // a signal: the caller looks at the interrupt request
  if (resize_fd_ >= 0 && (fds[0].revents & POLLIN)) take_resize(con);
  if (input_slot < count && fds[input_slot].revents) read_input(con);
  settle_escape(con, monotonic_coarse_ns());
}

void TerminalBackend::read_input(Console& con) {
  std::uint8_t buffer[256];
  const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
  if (n > 0) {
    const int interrupts = decoder_.feed(buffer, static_cast<std::size_t>(n), con.keyboard);
    if (interrupts > 0) request_interrupt();
    last_input_ = monotonic_coarse_ns();
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // The terminal has gone: no key can ever come, so the program must end,
  // as it does when the hang-up signal comes first.
  input_closed_ = true;
  request_interrupt(SIGHUP);
}

void TerminalBackend::settle_escape(Console& con, std::int64_t now) {
  if (!decoder_.pending()) return;
  const std::int64_t delay = decoder_.pending_lone_escape() ? kEscapeDelay : kSequenceDelay;
  if (now - last_input_ >= delay && decoder_.flush(con.keyboard) > 0) request_interrupt();
}

void TerminalBackend::take_resize(Console& con) {
  signalfd_siginfo info[4];
  while (::read(resize_fd_, info, sizeof info) > 0) {
  }
  winsize ws{};
  if (::ioctl(output_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  too_small_ = LINES < kRows || COLS < kCols;
  shadow_valid_ = false;
  cursor_state_ = -1;
  werase(stdscr);
  clearok(curscr, TRUE);
  present(con.video, true);
}

void TerminalBackend::show_size_notice() {
  char need[64];
  char have[32];
  std::snprintf(need, sizeof need, "TALLEX needs a terminal of at least %d x %d;", kCols, kRows);
  std::snprintf(have, sizeof have, "this one is %d x %d", COLS, LINES);
  werase(stdscr);
  mvwaddstr(stdscr, 0, 0, need);
  // One line where it fits, else broken after the semicolon.
  const int need_length = static_cast<int>(std::strlen(need));
  if (need_length + 1 + static_cast<int>(std::strlen(have)) <= COLS)
    mvwaddstr(stdscr, 0, need_length + 1, have);
  else
    mvwaddstr(stdscr, need_length <= COLS ? 1 : 2, 0, have);
  if (cursor_state_ != 0) curs_set(0);
  cursor_state_ = 0;
  wrefresh(stdscr);
}

void TerminalBackend::present(const VideoState& video, bool force) {
  if (!screen_) return;
  const std::int64_t now = monotonic_coarse_ns();
  if (!force && now - last_present_ < kPresentInterval) return;
  last_present_ = now;
  if (too_small_) {
    if (shadow_valid_ || force) show_size_notice();
    shadow_valid_ = false;
    return;
  }
  const bool mono = mono_env_ || no_color_ || !colours_ || video.mode == 7;
  if (mono != shadow_mono_) shadow_valid_ = false;
  bool changed = false;
  for (int cell = 0; cell < kCells; ++cell) {
    const auto i = static_cast<std::size_t>(cell * 2);
    if (shadow_valid_ && video.memory[i] == shadow_[i] && video.memory[i + 1] == shadow_[i + 1]) continue;
    draw_cell(cell / kCols, cell % kCols, video.memory[i], video.memory[i + 1], mono);
    changed = true;
  }
  shadow_ = video.memory;
  shadow_valid_ = true;
  shadow_mono_ = mono;

  const bool visible = video.cursor_row < kRows && video.cursor_col < kCols && video.cursor_start <= video.cursor_end;
  const int state = visible ? 1 : 0;
  if (state != cursor_state_) {
    curs_set(state);
    cursor_state_ = state;
    changed = true;
  }
  if (visible && (video.cursor_row != cursor_row_ || video.cursor_col != cursor_col_)) changed = true;
  if (!changed) return;
  if (visible) {
    cursor_row_ = video.cursor_row;
    cursor_col_ = video.cursor_col;
    wmove(stdscr, cursor_row_, cursor_col_);
  }
  wrefresh(stdscr);
}

short TerminalBackend::colour_pair(std::uint8_t fg, std::uint8_t bg) {
  short& pair = pairs_[static_cast<std::size_t>(fg * 8 + bg)];
  if (pair == 0) {
    if (next_pair_ < COLOR_PAIRS && init_pair(next_pair_, fg, bg) == OK)
      pair = next_pair_++;
    else
      pair = -1;
  }
  return pair;
}

void TerminalBackend::draw_cell(int row, int col, std::uint8_t ch, std::uint8_t attr, bool mono) {
  CellStyle style = cell_style(attr, mono, sixteen_colours_);
  short pair = 0;
  if (!mono) {
    // Invisible text shows only its background, whatever the foreground.
    if (style.invisible) style.foreground = style.background == 7 ? 0 : 7;
    pair = colour_pair(style.foreground, style.background);
    if (pair < 0 && style.foreground >= 8) {  // out of pairs: the dark colour made bold
      style.foreground = static_cast<std::uint8_t>(style.foreground - 8);
      style.bold = true;
      pair = colour_pair(style.foreground, style.background);
    }
    if (pair < 0) pair = 0;
  }
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  if (style.underline) attrs |= A_UNDERLINE;
  const wchar_t text[2] = {style.invisible ? L' ' : glyphs_[ch], L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attrs, pair, nullptr);
  // The bottom-right cell reports an error (the cursor cannot move on) but is drawn.
  mvwadd_wch(stdscr, row, col, &cell);
}

void TerminalBackend::close_session(bool restore_screen) {
  if (screen_) {
    set_term(screen_);
    endwin();
    if (!restore_screen) {
      // Leave a blank screen behind, cursor at the top left.
      const char* clear = tigetstr("clear");
      char text[64];
      if (clear && clear != reinterpret_cast<char*>(-1)) {
        std::fflush(out_);
        write_all(output_fd_, text, copy_without_padding(clear, text, sizeof text));
      }
    }
    delscreen(screen_);
    screen_ = nullptr;
  }
  if (resize_fd_ >= 0) {
    signalfd_siginfo info[4];
    while (::read(resize_fd_, info, sizeof info) > 0) {
    }
    ::close(resize_fd_);
    resize_fd_ = -1;
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  }
  if (own_streams_) {
    if (out_) std::fclose(out_);
    if (in_) std::fclose(in_);
  }
  out_ = nullptr;
  in_ = nullptr;
}

std::unique_ptr<Backend> make_backend(int input_fd, int output_fd, const char* terminal_type, bool own_streams) {
  auto backend = std::make_unique<TerminalBackend>();
  if (!backend->open(input_fd, output_fd, terminal_type, own_streams)) {
    const char* type = terminal_type ? terminal_type : std::getenv("TERM");
    if (!type || !*type) throw std::runtime_error("cannot set up the terminal: TERM is not set");
    throw std::runtime_error(std::string("cannot set up the terminal of type \"") + type + "\"");
  }
  return backend;
}

}  // namespace

bool stdio_is_terminal() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

std::unique_ptr<Backend> make_terminal_backend() {
  return make_backend(STDIN_FILENO, STDOUT_FILENO, nullptr, false);
}

std::unique_ptr<Backend> make_terminal_backend(int input_fd, int output_fd, const char* terminal_type) {
  return make_backend(input_fd, output_fd, terminal_type, true);
}

CellStyle cell_style(std::uint8_t attribute, bool monochrome, bool sixteen_colours) {
  CellStyle style;
  const bool bright = (attribute & 0x08) != 0;
  style.blink = (attribute & 0x80) != 0;
  if (monochrome) {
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
  style.foreground = kPcToAnsi[attribute & 7];
  style.background = kPcToAnsi[(attribute >> 4) & 7];
  if (bright && sixteen_colours)
    style.foreground = static_cast<std::uint8_t>(style.foreground + 8);
  else
    style.bold = bright;
  style.invisible = !bright && style.foreground == style.background;
  return style;
}

}  // namespace console
