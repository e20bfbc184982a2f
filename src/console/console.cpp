#include "console/console.h"

#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

namespace console {

VideoState::VideoState() { set_mode(3); }

void VideoState::set_mode(std::uint8_t new_mode) {
  mode = new_mode;
  for (int i = 0; i < kCells; ++i) {
    memory[static_cast<std::size_t>(i * 2)] = 0x20;
    memory[static_cast<std::size_t>(i * 2 + 1)] = 0x07;
  }
}

std::int64_t SystemClock::now() {
  // The precise time of day, as the waits for the next second use it: time()
  // reads a coarser clock that may still show the second that just ended.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec);
}

std::tm SystemClock::local(std::int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm out{};
  localtime_r(&tt, &out);
  return out;
}

void SystemClock::wait_next_second() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Exactly on a boundary the rest is a whole second, which tv_nsec cannot hold.
  timespec rest = ts.tv_nsec == 0 ? timespec{1, 0} : timespec{0, 1000000000L - ts.tv_nsec};
  nanosleep(&rest, nullptr);  // a signal may cut it short; callers loop
}

std::tm FakeClock::local(std::int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm out{};
  gmtime_r(&tt, &out);
  return out;
}

void ToneSpeaker::port_out(std::uint16_t port, std::uint8_t value) {
  const bool was = sounding();
  const std::uint16_t old_divisor = divisor_;
  if (port == 0x43) {
    want_high_ = false;  // a new command restarts the low-then-high load
  } else if (port == 0x42) {
    if (!want_high_) {
      latch_ = value;
      want_high_ = true;
    } else {
      divisor_ = static_cast<std::uint16_t>(latch_ | (value << 8));
      want_high_ = false;
    }
  } else if (port == 0x61) {
    port_b_ = value;
  }
  if (was != sounding() || (sounding() && old_divisor != divisor_))
    tone(sounding() && divisor_ != 0 ? 1193182u / divisor_ : 0u);
}

std::uint8_t ToneSpeaker::port_in(std::uint16_t port) { return port == 0x61 ? port_b_ : 0xFF; }

void RecordingSpeaker::port_out(std::uint16_t port, std::uint8_t value) {
  writes.push_back({port, value});
  ToneSpeaker::port_out(port, value);
}

ConsoleSpeaker::ConsoleSpeaker() {
  // Only a Linux virtual console has the tone ioctl; anything else stays silent.
  int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && ::ioctl(fd, KIOCSOUND, 0) == 0)
    fd_ = fd;
  else if (fd >= 0)
    ::close(fd);
}

ConsoleSpeaker::~ConsoleSpeaker() {
  if (fd_ >= 0) {
    ::ioctl(fd_, KIOCSOUND, 0);
    ::close(fd_);
  }
}

void ConsoleSpeaker::tone(std::uint32_t hz) {
  if (fd_ >= 0) ::ioctl(fd_, KIOCSOUND, hz ? 1193182u / hz : 0u);
}

void Backend::wait_next_second(Console& con) { con.clock().wait_next_second(); }

Console::Console(Backend& backend, Clock& clock, Speaker& speaker, Printer& printer)
    : backend_(backend), clock_(clock), speaker_(speaker), printer_(printer) {
  video.mode = backend.start_mode();
}

void Console::type_key(std::int16_t code) {
  if (code >= 0x100) {
    keyboard.push_back(0);
    keyboard.push_back(static_cast<std::uint8_t>(code - 0x100));
  } else {
    keyboard.push_back(static_cast<std::uint8_t>(code));
  }
}

std::uint8_t Console::read_byte() {
  check_interrupt();
  while (keyboard.empty()) {
    backend_.pump(*this);
    if (!keyboard.empty()) break;
    present(true);
    backend_.wait(*this);
    check_interrupt();
  }
  if (!in_extended_key_) flush_held_writes();
  return take_typed_byte();
}

// Nothing looks at the screen at an unobserved read: what is held stays held.
std::uint8_t Console::take_typed_byte() {
  if (!in_extended_key_) backend_.before_key_read(video);
  const std::uint8_t b = keyboard.front();
  keyboard.pop_front();
  in_extended_key_ = !in_extended_key_ && b == 0;
  return b;
}

void Console::wait_for_event() {
  check_interrupt();
  if (!keyboard.empty()) return;
  backend_.pump(*this);
  if (!keyboard.empty()) return;
  present(true);
  backend_.wait(*this);
  check_interrupt();
}

void Console::check_interrupt() {
  if (handling_interrupt_) {
    // A further request while the exit path waits (a box of its own) is the
    // key that box waits for: the run ends either way.
    if (take_interrupt_request() != 0) type_key(0x1B);
    return;
  }
  const int signal_number = take_interrupt_request();
  if (signal_number == 0) return;
  interrupt_signal_ = signal_number;
  handling_interrupt_ = true;  // the exit path itself must not be interrupted again
  if (interrupt_handler_) interrupt_handler_();
  handling_interrupt_ = false;
}

namespace {
// The one piece of process-wide state: a signal handler can reach nothing else.
volatile std::sig_atomic_t interrupt_flag = 0;

// The three signals are blocked while the handler runs, so this test and set
// is not cut by another of them.
extern "C" void on_interrupt_signal(int signal_number) {
  if (interrupt_flag == 0) interrupt_flag = signal_number;
}
}  // namespace

void install_interrupt_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_interrupt_signal;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGTERM);
  sigaddset(&sa.sa_mask, SIGHUP);
  sa.sa_flags = 0;  // no SA_RESTART: a blocking wait returns and sees the request
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

void request_interrupt(int signal_number) {
  if (interrupt_flag == 0) interrupt_flag = signal_number;
}

bool interrupt_pending() { return interrupt_flag != 0; }

int take_interrupt_request() {
  const int signal_number = interrupt_flag;
  interrupt_flag = 0;
  return signal_number;
}

bool dos_write(std::FILE* stream, const char* text) {
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == '\n' || *p == '\0') {
      const std::size_t n = static_cast<std::size_t>(p - start);
      if (n && std::fwrite(start, 1, n, stream) != n) return false;
      if (*p == '\0') break;
      if (std::fwrite("\r\n", 1, 2, stream) != 2) return false;
      start = p + 1;
    }
  }
  return !std::ferror(stream);
}

bool dos_printf(std::FILE* stream, const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return false;
  if (static_cast<std::size_t>(n) < sizeof buffer) return dos_write(stream, buffer);
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  return dos_write(stream, big.c_str());
}

}  // namespace console
