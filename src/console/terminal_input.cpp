/*
 * Reads a terminal's bytes, hands them to a decoder that fills the keyboard buffer, and times how
 * long an unfinished sequence may wait. Opening comes first, as it fills the key table the decoder
 * works from. A caller shortens its timeout with wait_timeout_ms, sleeps in poll, then calls read
 * and settle_escape. Both delays count from last_input_, which each read that yields bytes sets
 * anew.
 */
#include "console/terminal_input.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <poll.h>
#include <unistd.h>

#include "console/terminal_io.h"

namespace console {
namespace {

using terminal_io::kMillisecond;

// ESC with nothing after it is the Esc key after ESCDELAY milliseconds (as in
// curses programs); a sequence that has begun gets at least kSequenceDelay.
constexpr int kDefaultEscapeDelayMs = 100;
constexpr int kLongestEscapeDelayMs = 10000;
constexpr std::int64_t kSequenceDelay = 150 * kMillisecond;

std::int64_t escape_delay_from_environment() {
  const char* text = std::getenv("ESCDELAY");
  long ms = kDefaultEscapeDelayMs;
  if (text && *text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Only a whole number from 0 up is taken: "50ms" and "-1" leave the default of 100, and 20000
    // is cut to 10000.
    if (*end == '\0' && value >= 0) ms = value < kLongestEscapeDelayMs ? value : kLongestEscapeDelayMs;
  }
  return static_cast<std::int64_t>(ms) * kMillisecond;
}

}  // namespace

void TerminalInput::open(int fd) {
  fd_ = fd;
  escape_delay_ = escape_delay_from_environment();
  learn_terminfo_keys();
}

void TerminalInput::learn_terminfo_keys() {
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
    const std::string s = terminal_io::capability(c.name);
    if (!s.empty()) table_.add(s.c_str(), c.code);
  }
}

TerminalInput::Ready TerminalInput::poll(int signal_fd, int timeout_ms) const {
  pollfd fds[2] = {};
  nfds_t count = 0;
  if (signal_fd >= 0) fds[count++] = {signal_fd, POLLIN, 0};
  const nfds_t input_slot = count;
  // At its end a descriptor reports ready at once, so once closed it is left out and the timeout
  // still passes in sleep.
  if (!closed_) fds[count++] = {fd_, POLLIN, 0};
  Ready ready;
  if (::poll(fds, count, timeout_ms) < 0) {
    ready.failed = true;  // a signal: the caller looks at the interrupt request
    return ready;
  }
  // Any event counts, POLLHUP and POLLERR too, which come unasked: read must run to find the end
  // and set closed_.
  ready.keys = input_slot < count && fds[input_slot].revents;
  ready.signals = signal_fd >= 0 && (fds[0].revents & POLLIN);
  return ready;
}

KeyDecoder::Requests TerminalInput::read(Console& con) {
  std::uint8_t buffer[4096];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    last_input_ = terminal_io::monotonic_coarse_ns();
    return decoder_.feed(buffer, static_cast<std::size_t>(n), con.keyboard);
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return {};
  // The terminal has gone: no key can ever come, so the program must end,
  // as it does when the hang-up signal comes first.
  closed_ = true;
  request_interrupt(SIGHUP);
  return {};
}

KeyDecoder::Requests TerminalInput::settle_escape(Console& con, std::int64_t now) {
  if (!decoder_.pending() || now - last_input_ < pending_delay()) return {};
  return decoder_.flush(con.keyboard);
}

int TerminalInput::wait_timeout_ms(int timeout_ms) const {
  if (!decoder_.pending()) return timeout_ms;
  const std::int64_t left = last_input_ + pending_delay() - terminal_io::monotonic_coarse_ns();
  // One more than the whole milliseconds, so the poll does not end before the delay has: 2.5 ms
  // left gives 3.
  const int left_ms = left > 0 ? static_cast<int>(left / kMillisecond) + 1 : 0;
  return std::min(left_ms, timeout_ms);
}

std::int64_t TerminalInput::pending_delay() const {
  // With ESCDELAY=20 a lone Esc waits 20 ms but a begun sequence 150; with ESCDELAY=300 both wait
  // 300.
  return decoder_.pending_lone_escape() ? escape_delay_ : std::max(escape_delay_, kSequenceDelay);
}

}  // namespace console
