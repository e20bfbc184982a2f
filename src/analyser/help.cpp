// The command-line help screen and, after "-H" on a colour display, the idle
// show of coloured blanks with its falling tone.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "analyser/tallex.h"

namespace {

// Rows 1 to 20 of the help window, each padded to 68 characters.
constexpr const char* kHelpLines[20] = {
    "TALLEX 2.6 - COM-AND log statistics, rebuilt for Linux terminals    ",
    "Command Options                                                     ",
    "-a - accumulate totals over several months                          ",
    "-b - deselects Bar Mode and switches to Window mode selections      ",
    "-d - extract downloads only                                         ",
    "-e <service name> - extract only <service name> data                ",
    "-h - displays this help information                                 ",
    "-i <input file pathname>                                            ",
    "-o <output file pathname>                                           ",
    "-s mono - sets to monochrome screen output                          ",
    "-p <protocol name> - extract only <protocol name> data              ",
    "-u - extract uploads only                                           ",
    "-v - disable screen restores                                        ",
    "Non Case Sensitive Command Line Switches                            ",
    "'TALLEX -H' same as 'tallex -h'                                     ",
    "TALLEX is maintained by the TALLEX project team.                    ",
    "Report problems to your system administrator.                       ",
    "'man tallex' describes the keys, the report files and the printer.  ",
    "'tallex --help' lists the options of the Linux port.                ",
    "                                                                    ",
};

constexpr bool all_help_lines_padded() {
  for (const char* line : kHelpLines)
    if (std::char_traits<char>::length(line) != 68) return false;
  return true;
}
static_assert(all_help_lines_padded());

// PC timer channel 2 and system control port B.
constexpr std::uint16_t kTimerCommand = 0x43;
constexpr std::uint16_t kTimerChannel2 = 0x42;
constexpr std::uint16_t kPortB = 0x61;

// The C library's generator: the same pattern in every run.
std::uint16_t next_random(std::uint32_t& state) {
  state = state * 214013u + 2531011u;
  return static_cast<std::uint16_t>((state >> 16) & 0x7FFF);
}

std::uint16_t raised_five_percent(std::uint16_t divisor) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(divisor * 1.05) & 0xFFFF);
}

void load_divisor(console::Speaker& speaker, std::uint16_t divisor) {
  speaker.port_out(kTimerChannel2, static_cast<std::uint8_t>(divisor & 0xFF));
  speaker.port_out(kTimerChannel2, static_cast<std::uint8_t>(divisor >> 8));
}

}  // namespace

void help_screen(Tallex& t) {
  const bool mono = t.win.display_kind == kDisplayMono;
  const std::int16_t window_attr = mono ? 7 : 3;
  const WindowHandle h = win_open_at(t.win, 0, 0, 24, 79, window_attr);
  char title[32];
  std::snprintf(title, sizeof title, " %s %s ", "TALLEX", "2.6");
  win_print(t.win, h, title, mono ? 7 : 14, -1, 2);
  std::int16_t attr = 7;
  for (std::int16_t row = 1; row <= 20; ++row) {
    attr = mono ? 7 : static_cast<std::int16_t>(2 + (row - 1) % 6);
    win_print(t.win, h, kHelpLines[row - 1], attr, row, 2);
  }
  win_print(t.win, h, "Any Key To Continue", static_cast<std::int16_t>(attr + 0x80), 21, 2);
  // The whole key is taken, so the second byte of a function or cursor key
  // cannot reach the viewer as a key of its own.
  kbd_read_key(t.win);
  win_close(t.win, h, window_attr);
  if (t.stats.opts.help_requested != 0 && t.win.display_kind == kDisplayColour) idle_display(t);
}

void idle_display(Tallex& t) {
  console::Speaker& speaker = t.con.speaker();
  speaker.port_out(kTimerCommand, 0xB6);
  const std::uint8_t port_b = speaker.port_in(kPortB);
  const auto speaker_on = static_cast<std::uint8_t>(port_b | 3);
  std::uint16_t a = 1287;
  std::uint16_t b = 829;
  std::uint16_t attr_counter = 0;
  int steps = 0;
  // A terminal draws far faster than the PC did: a short rest every few
  // steps keeps the show at a few thousand steps a second.
  constexpr int kStepsPerRest = 4;
  int since_rest = 0;
  do {
    ++attr_counter;
    if (attr_counter == 7 || attr_counter == 8) attr_counter = 9;
    const auto attr = static_cast<std::uint8_t>(attr_counter & 0xFF);
    const std::uint16_t cell = next_random(t.rand_state);
    if (cell > 0 && cell < 2000) {
      t.con.video.ch(cell / 80, cell % 80) = ' ';
      t.con.video.attr(cell / 80, cell % 80) = attr;
    }
    if (++steps > 100) {
      load_divisor(speaker, a);
      speaker.port_out(kPortB, speaker_on);
      load_divisor(speaker, b);
      speaker.port_out(kPortB, speaker_on);
      a = raised_five_percent(a);
      b = raised_five_percent(b);
      steps = 0;
    }
    if (++since_rest == kStepsPerRest) {
      since_rest = 0;
      t.con.present();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  } while (!t.con.key_waiting());
  kbd_read_key(t.win);
  speaker.port_out(kPortB, port_b);
}
