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
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analyser/descriptor_source.h"
#include "analyser/read_ahead.h"
#include "gzip_data.h"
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
// A Waiting step is "~" among them; the last step ends them ("=End" or
// "=Failed").
template <class Reader>
std::vector<std::string> steps_of(Reader& reader) {
  std::vector<std::string> out;
  LineView view;
  ReadStep step;
  while ((step = reader.next(view)) != ReadStep::End && step != ReadStep::Failed) {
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
  out.push_back(step == ReadStep::End ? "=End" : "=Failed");
  return out;
}

std::vector<std::string> pieces(LogSource& source) {
  LogReader reader;
  reader.attach(&source);
  std::vector<std::string> out = steps_of(reader);
  out.pop_back();
  return out;
}

std::vector<std::string> pieces(const std::string& bytes) {
  ScriptedSource source({data(bytes)});
  return pieces(source);
}

using Pieces = std::vector<std::string>;

struct FgetsCase {
  const char* name;
  std::string input;
  Pieces expected;
};

std::vector<FgetsCase> fgets_cases() {
  return {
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
}

TEST(LogReader, ReadsAsDosTextModeFgets) {
  for (const auto& c : fgets_cases()) EXPECT_EQ(pieces(c.input), c.expected) << c.name;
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

namespace {

// Several blocks of lines of every length, ends and byte that a piece cares
// about, so that pieces, CR LF pairs and NULs fall across the blocks' ends.
std::string mixed_log(std::size_t bytes, unsigned seed) {
  std::string log;
  while (log.size() < bytes) {
    seed = seed * 1103515245u + 12345u;
    const unsigned r = seed >> 8;
    std::string line(r % 300, static_cast<char>('a' + r % 26));
    if (!line.empty() && r % 7 == 0) line[r % line.size()] = '\t';
    if (!line.empty() && r % 11 == 0) line[(r / 3) % line.size()] = '\0';
    if (!line.empty() && r % 13 == 0) line[(r / 5) % line.size()] = '\r';
    log += line + (r % 3 == 0 ? "\n" : "\r\n");
  }
  return log + "no line feed";
}

// Chunks of the log as a source hands them out, with waits between some.
std::deque<ScriptedSource::Answer> chunked(const std::string& log, std::size_t chunk) {
  std::deque<ScriptedSource::Answer> script;
  for (std::size_t at = 0, n = 0; at < log.size(); at += chunk, ++n) {
    script.push_back(data(log.substr(at, chunk)));
    if (n % 3 == 2) script.push_back(kWaiting);
  }
  return script;
}

Pieces ahead_steps(LogSource& source) {
  ReadAhead ahead(source, {}, 1000);
  return without_waits(steps_of(ahead));
}

Pieces direct_steps(LogSource& source) {
  LogReader reader;
  reader.attach(&source);
  return without_waits(steps_of(reader));
}

}  // namespace

// Read ahead in a thread, a source makes the same steps, piece by piece, as
// read in line: the texts, the tabs, the view's promises, the end or the
// failure after the pieces before it.
TEST(ReadAhead, StepsAsTheReaderDoes) {
  std::vector<std::pair<std::string, std::deque<ScriptedSource::Answer>>> scripts;
  for (const FgetsCase& c : fgets_cases()) scripts.emplace_back(c.name, std::deque<ScriptedSource::Answer>{data(c.input)});
  const std::size_t block = LogReader::kBlockBytes;
  scripts.emplace_back("CR LF across the block's end", chunked(std::string(block - 1, 'a') + "\r\nlast\r\n", block));
  scripts.emplace_back("a piece of 131 cut at the block's end",
                       chunked(std::string(11, 'a') + "\n" + std::string(block - 13, 'b') + "\r\nz", block));
  const std::string mixed = mixed_log(4 * block + 999, 7);
  for (const std::size_t chunk : {std::size_t{4096}, block - 1, block, 3 * block + 17, mixed.size()})
    scripts.emplace_back("mixed in reads of " + std::to_string(chunk), chunked(mixed, chunk));
  auto failing = chunked(mixed, 70001);
  failing.push_back({SourceState::Failed, "unexpected end of gzip data"});
  scripts.emplace_back("a failure after blocks", failing);
  scripts.emplace_back("a failure first", std::deque<ScriptedSource::Answer>{{SourceState::Failed, "Is a directory"}});
  for (const auto& [name, script] : scripts) {
    ScriptedSource direct(script), threaded(script);
    const Pieces want = direct_steps(direct);
    EXPECT_EQ(ahead_steps(threaded), want) << name;
    EXPECT_EQ(threaded.failure(), direct.failure()) << name;
  }
}

// After its last step the reader stays there; leaving early stops its thread.
TEST(ReadAhead, StaysAtItsEndAndStopsWhenLeft) {
  ScriptedSource failing({data("a\r\nb"), {SourceState::Failed, "why it failed"}});
  ReadAhead ahead(failing, {}, 1000);
  EXPECT_EQ(steps_of(ahead), (Pieces{"a\n", "b", "=Failed"}));
  LineView view;
  EXPECT_EQ(ahead.next(view), ReadStep::Failed);
  const std::string log = mixed_log(20 * LogReader::kBlockBytes, 3);
  ScriptedSource big({data(log)});
  {
    ReadAhead left(big, {}, 1000);
    ASSERT_EQ(left.next(view), ReadStep::Line);
  }  // the thread waits for a block to be given back: it is stopped instead
  EXPECT_LT(big.reads, 20);
}

// The logs' tally, read ahead, is shown as the reader in line would have
// left it at every piece, across logs, blocks and a gzip log.
TEST(ReadAhead, ShowsTheTallyAsTheReaderInLineLeavesIt) {
  char dir_template[] = "/tmp/read_ahead_XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  const std::string first = mixed_log(3 * LogReader::kBlockBytes + 5, 11), second = mixed_log(100000, 12);
  const std::vector<std::string> paths = {dir + "/first.log", dir + "/second.log.gz"};
  auto write = [](const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  write(paths[0], first);
  write(paths[1], tallex_test::gzip(second));
  LogSequence direct(paths, -1, open_log(paths[0], -1).source), threaded(paths, -1, open_log(paths[0], -1).source);
  LogReader reader;
  reader.attach(&direct);
  ReadAhead ahead(threaded, threaded.hold_tally(), 1000);
  const std::shared_ptr<const LogTally> want = direct.tally(), got = threaded.tally();
  LineView a, b;
  std::size_t steps = 0;
  for (ReadStep step = ReadStep::Line; step == ReadStep::Line; ++steps) {
    step = reader.next(a);
    ReadStep other;
    while ((other = ahead.next(b)) == ReadStep::Waiting) {}
    ASSERT_EQ(other, step) << steps;
    if (step == ReadStep::Line) {
      ASSERT_EQ(std::string(b.text, b.length), std::string(a.text, a.length)) << steps;
    }
    ASSERT_EQ(got->size, want->size) << steps;
    ASSERT_EQ(got->line_feeds, want->line_feeds) << steps;
    ASSERT_EQ(got->ends_in_line_feed, want->ends_in_line_feed) << steps;
    ASSERT_EQ(got->head, want->head) << steps;
    ASSERT_EQ(got->first_line, want->first_line) << steps;
    ASSERT_EQ(got->first_line_whole, want->first_line_whole) << steps;
  }
  EXPECT_EQ(want->size, static_cast<std::int64_t>(first.size() + second.size()));
  std::filesystem::remove_all(dir);
}
