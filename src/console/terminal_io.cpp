/*
 * Thin wrappers over terminfo, the clock and write; the look-ups read curses' current terminal, so
 * setupterm must have succeeded before them.
 */
#include "console/terminal_io.h"

#include <cerrno>
#include <time.h>
#include <unistd.h>

// Last: it defines the capability names (lines, columns, bell ...) as macros.
#include <ncursesw/term.h>

namespace console::terminal_io {

std::int64_t monotonic_coarse_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::string capability(const char* name) {
  const char* s = tigetstr(name);
  // Null means the entry lacks the string, -1 that the name is no string capability; both come
  // back empty.
  if (!s || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

bool flag(const char* name) { return tigetflag(name) > 0; }

int number(const char* name, int absent) {
  const int n = tigetnum(name);
  return n > 0 ? n : absent;
}

void write_all(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t size = text.size();
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // After a short write, say 60 bytes of 100, the loop goes on with the other 40.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace console::terminal_io
