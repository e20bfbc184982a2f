#include "analyser/log_reader.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> pieces(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  LogReader reader;
  reader.attach(f);
  std::vector<std::string> out;
  char raw[133] = {};
  while (reader.next(raw)) {
    out.emplace_back(raw);
    std::fill(std::begin(raw), std::end(raw), '\0');
  }
  std::fclose(f);
  return out;
}

using Pieces = std::vector<std::string>;

TEST(LogReader, ReadsAsDosTextModeFgets) {
  const struct {
    const char* name;
    std::string input;
    Pieces expected;
  } cases[] = {
      {"CR LF becomes LF", "one\r\ntwo\r\n", {"one\n", "two\n"}},
      {"LF alone", "a\nb", {"a\n", "b"}},
      {"lone CR stays", "a\rb\r\r\n\r", {"a\rb\r\n", "\r"}},
      {"empty lines", "\r\n\n", {"\n", "\n"}},
      {"empty file", "", {}},
      {"NUL ends the piece's text", std::string("ab\0cd\nef\n", 9), {"ab", "ef\n"}},
      {"NUL first", std::string("\0x\n", 3), {""}},
      {"131 then CR LF", std::string(131, 'x') + "\r\n", {std::string(131, 'x'), "\n"}},
      {"130 then CR LF", std::string(130, 'x') + "\r\n", {std::string(130, 'x') + "\n"}},
      {"200 characters in two reads", std::string(200, 'y') + "\r\nz",
       {std::string(131, 'y'), std::string(69, 'y') + "\n", "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(pieces(c.input), c.expected) << c.name;
}

TEST(LogReader, CrLfAcrossABlockBoundary) {
  // The CR is the last byte of the first block, its LF the first of the next.
  const std::size_t n = LogReader::kBlockBytes - 1;
  const Pieces got = pieces(std::string(n, 'a') + "\r\nlast\r\n");
  ASSERT_EQ(got.size(), n / 131 + 2);
  EXPECT_EQ(got[got.size() - 2], std::string(n % 131, 'a') + "\n");
  EXPECT_EQ(got.back(), "last\n");
  for (const std::string& p : got) ASSERT_EQ(p.find('\r'), std::string::npos);
}

TEST(LogReader, AReadErrorIsToldApartFromTheEnd) {
  // Reading a directory fails at once: the log ends, and says why.
  std::FILE* dir = std::fopen("/", "rb");
  ASSERT_NE(dir, nullptr);
  LogReader reader;
  reader.attach(dir);
  char raw[133] = {};
  EXPECT_FALSE(reader.next(raw));
  EXPECT_TRUE(reader.read_failed());
  EXPECT_EQ(reader.read_error(), EISDIR);
  std::fclose(dir);
  // A plain end of file is no error.
  std::FILE* f = std::tmpfile();
  reader.attach(f);
  EXPECT_FALSE(reader.next(raw));
  EXPECT_FALSE(reader.read_failed());
  std::fclose(f);
}

extern "C" void ignore_alarm(int) {}

TEST(LogReader, ASignalDuringAReadIsNoEndOfTheLog) {
  // A pipe whose writer is slow, and a timer signal that cuts the waiting
  // read short (no SA_RESTART, as the interrupt handling installs them).
  struct sigaction sa {}, old {};
  sa.sa_handler = ignore_alarm;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, &old);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  sigset_t alarm_only, previous;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &alarm_only, &previous);  // the writer never takes the signal
  std::thread writer([fd = fds[1]] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const char text[] = "first\r\nsecond\r\n";
    (void)!write(fd, text, sizeof text - 1);
    close(fd);
  });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  itimerval timer{};
  timer.it_value.tv_usec = 50000;
  setitimer(ITIMER_REAL, &timer, nullptr);

  std::FILE* f = fdopen(fds[0], "rb");
  std::setvbuf(f, nullptr, _IONBF, 0);
  LogReader reader;
  int interruptions = 0;
  reader.on_interrupted_read([&interruptions] { ++interruptions; });
  reader.attach(f);
  std::vector<std::string> got;
  char raw[133] = {};
  while (reader.next(raw)) got.emplace_back(raw);
  writer.join();
  std::fclose(f);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_EQ(got, (Pieces{"first\n", "second\n"}));
  EXPECT_GE(interruptions, 1);
}

}  // namespace
