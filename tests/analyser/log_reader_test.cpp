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

// The texts of the pieces, each checked against what the view promises its
// readers: a NUL after a text unless it ends in a line feed or is full.
std::vector<std::string> pieces(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  LogReader reader;
  reader.attach(f);
  std::vector<std::string> out;
  LineView view;
  while (reader.next(view)) {
    const std::string text(view.text, view.length);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(view.has_tab, text.find('\t') != std::string::npos) << text;
    if (view.length < kReadChars && (view.length == 0 || text.back() != '\n')) {
      EXPECT_EQ(view.text[view.length], '\0') << "after " << text;
    }
    out.push_back(text);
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
      {"131 then LF", std::string(131, 'x') + "\nz", {std::string(131, 'x'), "\n", "z"}},
      {"130 then LF", std::string(130, 'x') + "\n", {std::string(130, 'x') + "\n"}},
      {"130 then CR", std::string(130, 'x') + "\rab", {std::string(130, 'x') + "\r", "ab"}},
      {"tabs in the text", "a\tb\r\n\tc\n", {"a\tb\n", "\tc\n"}},
      {"a tab after a NUL", std::string("ab\0\tc\nd\te\n", 10), {"ab", "d\te\n"}},
      {"a tab in the next piece", std::string(131, 'x') + "\t\n", {std::string(131, 'x'), "\t\n"}},
      {"a tab past 16 columns", std::string(40, 'x') + "\ty\n", {std::string(40, 'x') + "\ty\n"}},
      {"NUL after 131", std::string(131, 'x') + std::string("\0b\n", 3), {std::string(131, 'x'), ""}},
      {"NUL before CR LF", std::string("ab\0c\r\nd", 8), {"ab", "d"}},
      {"NUL in a long line", "ab" + std::string(1, '\0') + std::string(200, 'c'), {"ab", std::string(72, 'c')}},
      {"last line without LF", "a\nlast words", {"a\n", "last words"}},
      {"last line a lone CR", "a\r\nb\r", {"a\n", "b\r"}},
  };
  for (const auto& c : cases) EXPECT_EQ(pieces(c.input), c.expected) << c.name;
}

// A NUL and a line feed in every column of a long line against a plain
// model of fgets: the fast search and the slow path agree with it.
TEST(LogReader, NulAndLineFeedAnywhere) {
  for (std::size_t nul = 0; nul <= 134; ++nul) {
    for (std::size_t lf = 0; lf <= 134; ++lf) {
      if (lf == nul) continue;
      std::string bytes(140, 'x');
      if (nul < bytes.size()) bytes[nul] = '\0';
      if (lf < bytes.size()) bytes[lf] = '\n';
      const std::size_t piece = std::min<std::size_t>(lf + 1, kReadChars);
      const std::string first = bytes.substr(0, std::min(piece, nul));
      const Pieces got = pieces(bytes);
      ASSERT_FALSE(got.empty());
      ASSERT_EQ(got[0], first) << "nul " << nul << " lf " << lf;
    }
  }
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

TEST(LogReader, CrAsTheLastByteOfABlock) {
  const std::size_t n = LogReader::kBlockBytes - 1;  // the bytes before it
  // A lone CR there stays in its line.
  const Pieces lone = pieces(std::string(n, 'a') + "\rb\n");
  EXPECT_EQ(lone.back(), std::string(n % 131, 'a') + "\rb\n");
  // A CR LF there, after a full piece of 131: its LF is the next piece.
  const std::size_t first = 12;  // puts the full pieces' end at the CR
  ASSERT_EQ((n - first) % 131, 0u);
  const Pieces split = pieces(std::string(first - 1, 'a') + "\n" + std::string(n - first, 'b') + "\r\nz");
  ASSERT_EQ(split.size(), 1 + (n - first) / 131 + 2);
  EXPECT_EQ(split[split.size() - 3], std::string(131, 'b'));
  EXPECT_EQ(split[split.size() - 2], "\n");
  EXPECT_EQ(split.back(), "z");
}

TEST(LogReader, AReadErrorIsToldApartFromTheEnd) {
  // Reading a directory fails at once: the log ends, and says why.
  std::FILE* dir = std::fopen("/", "rb");
  ASSERT_NE(dir, nullptr);
  LogReader reader;
  reader.attach(dir);
  LineView raw;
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
  LineView raw;
  while (reader.next(raw)) got.emplace_back(raw.text, raw.length);
  writer.join();
  std::fclose(f);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_EQ(got, (Pieces{"first\n", "second\n"}));
  EXPECT_GE(interruptions, 1);
}

}  // namespace
