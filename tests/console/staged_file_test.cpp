/*
 * Pins down how an output file is replaced: text goes to a temporary beside the target, and commit
 * puts it under the real name, so a run that stops early leaves the old file as it was. Nodes that
 * are not ordinary files are either written in place (FIFO, device) or refused (directory,
 * socket). The later tests cover the sweep of leftover temporaries and the file identities that
 * tell a link from its target. Each StagedFile test works in a ScratchDir of its own and compares
 * the directory's full listing to show that no temporary stays behind.
 */
#include "console/staged_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using console::StagedFile;

// The process id and test name keep parallel runs apart. It can only be built while a test is
// running, because current_test_info() is null otherwise.
struct ScratchDir {
  fs::path path = fs::temp_directory_path() / ("tallex-staged-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  ScratchDir() { fs::create_directories(path); }
  ~ScratchDir() { fs::remove_all(path); }
  std::string at(const std::string& name) const { return (path / name).string(); }
  std::string read(const std::string& name) const { return test_support::read_file(path / name); }
  void write(const std::string& name, const std::string& text) const { std::ofstream(path / name) << text; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(path)) out.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare with a literal
    // list.
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(StagedFile, TheNameKeepsItsFileUntilTheNewOneIsWhole) {
  ScratchDir dir;
  dir.write("out.txt", "old");
  {
    StagedFile file;
    ASSERT_TRUE(file.open(dir.at("out.txt")));
    std::fputs("half", file.stream());
    // Without the flush "half" could still sit in the stdio buffer, and the check below would
    // prove nothing about where it is written.
    std::fflush(file.stream());
    EXPECT_EQ(dir.read("out.txt"), "old");
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"out.txt"});  // the temporary went with it
  StagedFile moved;
  {
    StagedFile file;
    // With mask 022 an ordinary 0666 file becomes 0644, the mode checked below. The mask belongs
    // to the whole process, so it is put back straight after the open.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(file.open(dir.at("out.txt")));
    ::umask(mask);
    std::fputs("whole", file.stream());
    // The temporary now belongs to moved; the end of this scope destroys the emptied file, which
    // must not delete it.
    moved = std::move(file);
  }
  ASSERT_TRUE(moved.commit());
  EXPECT_EQ(dir.read("out.txt"), "whole");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"out.txt"});
  // Not a temporary's private mode: the output is an ordinary file.
  EXPECT_EQ(fs::status(dir.at("out.txt")).permissions() & fs::perms::all, fs::perms(0644));
  errno = 0;
  EXPECT_FALSE(moved.commit());  // nothing open any more
  EXPECT_EQ(errno, EBADF);
}

TEST(StagedFile, ALinkAtTheNameIsReplacedAndNotWrittenThrough) {
  ScratchDir dir;
  dir.write("target", "keep me");
  fs::create_symlink(dir.at("target"), dir.at("out.txt"));
  StagedFile file;
  ASSERT_TRUE(file.open(dir.at("out.txt")));
  std::fputs("new", file.stream());
  ASSERT_TRUE(file.commit());
  EXPECT_FALSE(fs::is_symlink(dir.at("out.txt")));
  EXPECT_EQ(dir.read("out.txt"), "new");
  EXPECT_EQ(dir.read("target"), "keep me");
}

TEST(StagedFile, KeepingTheExistingFileStartsFromACopy) {
  ScratchDir dir;
  dir.write("report", "first month\n");
  StagedFile file;
  // The second argument asks to keep what is there: the old text is copied in first and new writes
  // follow it.
  ASSERT_TRUE(file.open(dir.at("report"), true));
  std::fputs("second month\n", file.stream());
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(dir.read("report"), "first month\nsecond month\n");
  ASSERT_TRUE(file.open(dir.at("absent"), true));  // none there: an empty start
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(dir.read("absent"), "");
}

TEST(StagedFile, ADirectoryOrAMissingFolderIsRefused) {
  ScratchDir dir;
  fs::create_directory(dir.path / "sub");
  StagedFile file;
  EXPECT_FALSE(file.open(dir.at("sub")));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_FALSE(file.open(dir.at("missing/out.txt")));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(file.stream(), nullptr);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"sub"});
}

// A FIFO or a device is written as it stands, as `cat >` would: no
// temporary beside it, the node itself still there afterwards.
TEST(StagedFile, AFifoOrADeviceIsWrittenInPlace) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.at("pipe").c_str(), 0600), 0);
  std::string heard;
  // Opening a FIFO for writing waits for a reader, so one must run in another thread. It reads
  // until the writer closes, which commit does, hence the join comes after it.
  std::thread reader([&] {
    std::ifstream in(dir.at("pipe"), std::ios::binary);
    heard.assign(std::istreambuf_iterator<char>(in), {});
  });
  StagedFile file;
  ASSERT_TRUE(file.open(dir.at("pipe"), true));  // nothing read back from it
  std::fputs("through the pipe", file.stream());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"pipe"});
  ASSERT_TRUE(file.commit());
  reader.join();
  EXPECT_EQ(heard, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir.at("pipe"))));

  ASSERT_TRUE(file.open("/dev/full"));
  std::fputs("no room", file.stream());
  // /dev/full fails each write with ENOSPC, but the short text stays in the stdio buffer until
  // commit flushes it, so the error appears there and not at fputs.
  errno = 0;
  EXPECT_FALSE(file.commit());
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/full")));
}

TEST(StagedFile, ASocketIsNotReplaced) {
  ScratchDir dir;
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", dir.at("sock").c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  StagedFile file;
  EXPECT_FALSE(file.open(dir.at("sock")));
  EXPECT_EQ(errno, ENXIO);
  ::close(listener);
  EXPECT_TRUE(fs::is_socket(fs::symlink_status(dir.at("sock"))));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"sock"});
}

// A sweep removes a killed run's temporaries, never one that is open here or
// in another program, nor a file of another naming.
TEST(StagedFile, TheSweepTakesOnlyAbandonedTemporaries) {
  ScratchDir dir;
  dir.write(".tallex-out.txt.Ab3xY9", "left by a killed run");
  dir.write(".tallex-out.txt.held00", "another program's");
  dir.write(".tallex-notes", "not of our naming");
  dir.write("out.txt.tmp-Ab3xY9", "not of our naming");
  // A flock belongs to the open file description, so this separate open conflicts with the sweep's
  // own attempt even within one process, just as another program's lock would.
  const int held = ::open(dir.at(".tallex-out.txt.held00").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  StagedFile open_here;
  ASSERT_TRUE(open_here.open(dir.at("out.txt")));
  console::remove_stale_temporaries(dir.path.string() + "/");
  ::close(held);
  ASSERT_TRUE(open_here.commit());  // its temporary was still there
  // Only the unlocked .tallex-out.txt.Ab3xY9 is gone. .tallex-notes has the prefix but no
  // six-character ending, and the last name has the ending without the prefix.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{".tallex-notes", ".tallex-out.txt.held00", "out.txt",
                                                    "out.txt.tmp-Ab3xY9"}));
}

TEST(FileId, TellsANameFromTheFileItsLinkLeadsTo) {
  ScratchDir dir;
  dir.write("file", "x");
  fs::create_symlink(dir.at("file"), dir.at("link"));
  const int fd = ::open(dir.at("file").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The flag says whether to follow a link: with true the link has the identity of its file, with
  // false its own.
  EXPECT_EQ(console::file_id(fd), console::file_id(dir.at("link"), true));
  EXPECT_FALSE(console::file_id(fd) == console::file_id(dir.at("link"), false));
  // A missing file equals nothing, not even itself, so two absent names are never taken for the
  // same file.
  EXPECT_FALSE(console::file_id(dir.at("absent"), true) == console::file_id(dir.at("absent"), true));
  ::close(fd);
  // The slash stays on, so a file name can be appended directly; a bare name gives an empty
  // prefix.
  EXPECT_EQ(console::directory_of("a/b/STATS.011"), "a/b/");
  EXPECT_EQ(console::directory_of("STATS.011"), "");
}

}  // namespace
