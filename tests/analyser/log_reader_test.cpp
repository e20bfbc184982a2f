#include "analyser/log_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analyser/descriptor_source.h"
#include "analyser/threaded_source.h"

namespace {

// A source that answers from a script: each entry is a chunk of data (a
// read hands out as much of it as fits), or a state with no data.
class ScriptedSource final : public LogSource {
 public:
  struct Answer {
    SourceState state;
    std::string data;
  };
  explicit ScriptedSource(std::deque<Answer> script) : script_(std::move(script)) {}
  SourceRead read(char* into, std::size_t room) override {
    ++reads;
    if (script_.empty()) return {SourceState::End, 0};
    Answer& a = script_.front();
    if (a.state == SourceState::Failed) return fail(a.data);
    if (a.state != SourceState::Data) {
      const SourceState state = a.state;
      if (state == SourceState::Waiting) script_.pop_front();
      return {state, 0};
    }
    const std::size_t n = std::min(room, a.data.size());
    std::memcpy(into, a.data.data(), n);
    a.data.erase(0, n);
    if (a.data.empty()) script_.pop_front();
    return {SourceState::Data, n};
  }
  int reads = 0;

 private:
  std::deque<Answer> script_;
};

ScriptedSource::Answer data(std::string bytes) { return {SourceState::Data, std::move(bytes)}; }
const ScriptedSource::Answer kWaiting{SourceState::Waiting, ""};

// The texts of the pieces, each checked against what the view promises its
// readers: a NUL after a text unless it ends in a line feed or is full.
// A Waiting step is "~" among them.
std::vector<std::string> pieces(LogSource& source) {
  LogReader reader;
  reader.attach(&source);
  std::vector<std::string> out;
  LineView view;
  for (ReadStep step; (step = reader.next(view)) != ReadStep::End && step != ReadStep::Failed;) {
    if (step == ReadStep::Waiting) {
      out.push_back("~");
      continue;
    }
    const std::string text(view.text, view.length);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(view.has_tab, text.find('\t') != std::string::npos) << text;
    if (view.length < kReadChars && (view.length == 0 || text.back() != '\n')) {
      EXPECT_EQ(view.text[view.length], '\0') << "after " << text;
    }
    out.push_back(text);
  }
  return out;
}

std::vector<std::string> pieces(const std::string& bytes) {
  ScriptedSource source({data(bytes)});
  return pieces(source);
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

// However the bytes come (a pipe hands them out as they are written), the
// pieces are the same, and a line that has come whole is handed out at once:
// the reader answers Waiting only when no whole piece is there.
TEST(LogReader, PiecesDoNotDependOnHowTheBytesCome) {
  const std::string log = "01/05/91 10:00:  COM-AND loaded\r\n" + std::string(200, 'x') + "\n\tshort\r\n" +
                          std::string("a\0b\r\n", 6) + std::string(130, 'y') + "\r\nlast";
  const Pieces whole = pieces(log);
  for (const std::size_t chunk : {1u, 2u, 5u, 131u, 132u, 133u}) {
    std::deque<ScriptedSource::Answer> script;
    for (std::size_t at = 0; at < log.size(); at += chunk) {
      script.push_back(data(log.substr(at, chunk)));
      script.push_back(kWaiting);
    }
    ScriptedSource source(script);
    Pieces got = pieces(source);
    got.erase(std::remove(got.begin(), got.end(), "~"), got.end());
    EXPECT_EQ(got, whole) << "chunks of " << chunk;
  }
  ScriptedSource trickle({data("first\r\n"), kWaiting, data("sec"), kWaiting, data("ond\r"), kWaiting,
                          data("\nth"), kWaiting});
  EXPECT_EQ(pieces(trickle), (Pieces{"first\n", "~", "~", "~", "second\n", "~", "th"}));
}

TEST(LogReader, AFailureComesAfterTheTextBeforeIt) {
  ScriptedSource failing({data("a\r\nb"), {SourceState::Failed, "why it failed"}});
  LogReader reader;
  reader.attach(&failing);
  LineView raw;
  Pieces got;
  ReadStep step;
  while ((step = reader.next(raw)) == ReadStep::Line) got.emplace_back(raw.text, raw.length);
  EXPECT_EQ(got, (Pieces{"a\n", "b"}));
  EXPECT_EQ(step, ReadStep::Failed);
  EXPECT_EQ(failing.failure(), "why it failed");
  EXPECT_EQ(reader.next(raw), ReadStep::Failed);  // and stays so
  // A plain end is no failure, and is not asked again.
  ScriptedSource ending({data("z")});
  reader.attach(&ending);
  EXPECT_EQ(reader.next(raw), ReadStep::Line);
  EXPECT_EQ(reader.next(raw), ReadStep::End);
  const int reads = ending.reads;
  EXPECT_EQ(reader.next(raw), ReadStep::End);
  EXPECT_EQ(ending.reads, reads);
}

TEST(DescriptorSource, AReadErrorIsToldApartFromTheEnd) {
  // Reading a directory fails at once, and says why.
  DescriptorSource dir(::open("/", O_RDONLY));
  char buffer[16];
  EXPECT_EQ(dir.read(buffer, sizeof buffer).state, SourceState::Failed);
  EXPECT_EQ(dir.failure(), "Is a directory");
  // A plain end of file is no error.
  std::FILE* f = std::tmpfile();
  DescriptorSource empty(::dup(fileno(f)));
  std::fclose(f);
  EXPECT_EQ(empty.read(buffer, sizeof buffer).state, SourceState::End);
  EXPECT_EQ(empty.failure(), "");
}

extern "C" void ignore_alarm(int) {}

// Steps of a reader on a pipe until the end; the texts, and how many times
// it was told to wait.
Pieces read_pipe(int fd, int& waits) {
  DescriptorSource pipe_end(fd);
  LogReader reader;
  reader.attach(&pipe_end);
  Pieces got;
  LineView raw;
  for (ReadStep step; (step = reader.next(raw)) != ReadStep::End;) {
    EXPECT_NE(step, ReadStep::Failed) << pipe_end.failure();
    if (step == ReadStep::Failed) break;
    if (step == ReadStep::Waiting)
      ++waits;
    else
      got.emplace_back(raw.text, raw.length);
  }
  return got;
}

TEST(DescriptorSource, APipeThatPausesIsWaitingNotTheEnd) {
  // The writer waits until the reader has been told to wait: a pipe with
  // nothing in it answers Waiting within its patience, never the end.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::atomic<bool> go{false};
  std::thread writer([fd = fds[1], &go] {
    (void)!write(fd, "first\n", 6);
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    (void)!write(fd, "second\n", 7);
    close(fd);
  });
  DescriptorSource pipe_end(fds[0]);
  LogReader reader;
  reader.attach(&pipe_end);
  LineView raw;
  Pieces got;
  int waits = 0;
  for (ReadStep step; (step = reader.next(raw)) != ReadStep::End;) {
    ASSERT_NE(step, ReadStep::Failed);
    if (step == ReadStep::Waiting) {
      ++waits;
      if (got.size() == 1) go = true;
      continue;
    }
    got.emplace_back(raw.text, raw.length);
  }
  writer.join();
  EXPECT_EQ(got, (Pieces{"first\n", "second\n"}));
  EXPECT_GE(waits, 1);
}

TEST(DescriptorSource, ASignalDuringAReadIsNoEndOfTheLog) {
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

  int waits = 0;
  const Pieces got = read_pipe(fds[0], waits);
  writer.join();
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_EQ(got, (Pieces{"first\n", "second\n"}));
  EXPECT_GE(waits, 1);
}

}  // namespace

namespace {

std::vector<std::string> without_waits(std::vector<std::string> got) {
  got.erase(std::remove(got.begin(), got.end(), "~"), got.end());
  return got;
}

}  // namespace

// Read ahead in a thread, a source's bytes make the same pieces, across the
// thread's blocks, and its end or its failure (with its reason) follows them.
TEST(ThreadedSource, HandsOnWhatItsSourceGaveThenItsEndOrFailure) {
  std::string log;
  for (int i = 0; log.size() < 1500 * 1024; ++i) log += "line " + std::to_string(i * 7919 % 100003) + (i % 5 ? "\r\n" : "\t\n");
  const std::string a = log.substr(0, 300000), b = log.substr(300000, 700001), c = log.substr(1000001);
  for (const bool failing : {false, true}) {
    std::deque<ScriptedSource::Answer> script{data(a), kWaiting, data(b), kWaiting, data(c)};
    if (failing) script.push_back({SourceState::Failed, "unexpected end of gzip data"});
    ScriptedSource direct(script);
    ThreadedSource threaded(std::make_unique<ScriptedSource>(script), 1000);
    EXPECT_EQ(without_waits(pieces(threaded)), without_waits(pieces(direct))) << failing;
    EXPECT_EQ(threaded.failure(), failing ? "unexpected end of gzip data" : "");
    char byte;
    EXPECT_EQ(threaded.read(&byte, 1).state, failing ? SourceState::Failed : SourceState::End);
  }
}

// A source that has given nothing yet keeps the reader waiting only its patience.
TEST(ThreadedSource, WaitingWhileItsSourceHasNothing) {
  class Held final : public LogSource {
   public:
    explicit Held(std::atomic<bool>& go) : go_(go) {}
    SourceRead read(char* into, std::size_t) override {
      while (!go_) std::this_thread::yield();
      if (done_) return {SourceState::End, 0};
      done_ = true;
      into[0] = 'x';
      return {SourceState::Data, 1};
    }

   private:
    std::atomic<bool>& go_;
    bool done_ = false;
  };
  std::atomic<bool> go{false};
  ThreadedSource threaded(std::make_unique<Held>(go), 5);
  char byte = 0;
  EXPECT_EQ(threaded.read(&byte, 1).state, SourceState::Waiting);
  go = true;
  SourceRead got;
  while ((got = threaded.read(&byte, 1)).state == SourceState::Waiting) {}
  EXPECT_EQ(got.state, SourceState::Data);
  EXPECT_EQ(byte, 'x');
  while ((got = threaded.read(&byte, 1)).state == SourceState::Waiting) {}
  EXPECT_EQ(got.state, SourceState::End);
}
