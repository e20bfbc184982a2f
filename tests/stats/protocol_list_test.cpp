// Reading ftp.cfg into the protocol slots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "stats/stats.h"

namespace {

// Checks how the lines of a protocol list become names and colours in a ProtocolTable, and what
// the table holds when reading fails or stops early. Contents go through write_cfg into the
// temporary directory, and load_protocol_list reads that path into a freshly built table, so no
// case sees another's slots. Binary mode keeps CR LF and a missing last line feed as the case
// gives them.
std::string write_cfg(const std::string& name, const std::string& content) {
  const std::string path = testing::TempDir() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
  return path;
}

struct Slot {
  int slot;
  const char* name;
  int colour;
};

// Defining lines fill the slots from 1 upwards whatever number they carry; number n sets colour n
// + 1, so a first definition numbered 3 gives slot 1 colour 4. Number 15 gives 0, and 16 leaves
// the slot its built-in colour. The name starts after the last colon and is cut to 13 characters;
// an empty one still uses up a slot.
TEST(LoadProtocolList, LineFormsOfTheFile) {
  const struct {
    const char* file;
    std::string content;
    std::vector<Slot> slots;  // every other slot 1-15 is empty with colour 0
  } cases[] = {
      {"jmodem.cfg", "; my protocols\n3 Jmodem protocol: JMODEM\n", {{1, "JMODEM", 4}}},
      {"empty_name.cfg", "2 Nothing:\n4: NEXT\n", {{1, "", 3}, {2, "NEXT", 5}}},
      {"no_lf.cfg", "1: XMODEM\n4: ZMODEM", {{1, "XMODEM", 2}, {2, "ZMODEM", 5}}},
      {"crlf.cfg", "3: JMODEM\r\n", {{1, "JMODEM", 4}}},
      // Only a ";" in the first column makes a comment.
      {"semicolon.cfg", " ;1: NOT\n2 a;b: SEMI\n", {{1, "SEMI", 3}}},
      {"big_number.cfg", "16: BIG\n15: LAST\n", {{1, "BIG", kBuiltinProtocolColours[1]}, {2, "LAST", 0}}},
      {"long_name.cfg", "5: ABCDEFGHIJKLMNOPQ\n", {{1, "ABCDEFGHIJKLM", 6}}},
      {"no_colon.cfg", "6 NOCOLON\n0: ZERO\n-3: NEG\nabc: X\n 7 a: b: NEXT \n", {{1, "NEXT ", 8}}},
      // The 79 characters of one read end the first piece; the rest is a line of its own.
      {"pieces.cfg", "1" + std::string(78, 'x') + "2: PIECE\n", {{1, "PIECE", 3}}},
  };
  for (const auto& c : cases) {
    ProtocolTable table;
    load_protocol_list(table, write_cfg(c.file, c.content).c_str());
    EXPECT_TRUE(table.protocols_from_file) << c.file;
    EXPECT_STREQ(table.names[0], "Unknown") << c.file;
    EXPECT_EQ(table.colours[0], 8) << c.file;
    for (int slot = 1; slot < kProtocolSlots; ++slot) {
      // Slots the case doesn't list must be empty, which also proves that a successful load clears
      // the built-in names.
      Slot want{slot, "", 0};
      for (const Slot& s : c.slots) {
        if (s.slot == slot) want = s;
      }
      EXPECT_STREQ(table.names[slot], want.name) << c.file << " slot " << slot;
      EXPECT_EQ(table.colours[slot], want.colour) << c.file << " slot " << slot;
    }
  }
}

TEST(LoadProtocolList, TakesOnlyTheFirstFifteenDefiningLines) {
  std::string content;
  // The sixteenth line must be dropped rather than overwrite slot 15, which still holds P15.
  for (int i = 1; i <= 16; ++i) content += std::to_string(i) + ": P" + std::to_string(i) + "\n";
  ProtocolTable table;
  load_protocol_list(table, write_cfg("sixteen.cfg", content).c_str());
  EXPECT_STREQ(table.names[1], "P1");
  EXPECT_STREQ(table.names[15], "P15");
  EXPECT_EQ(table.colours[14], 15);
  EXPECT_EQ(table.colours[15], 0);
}

TEST(LoadProtocolList, MissingOrUnreadableFileKeepsTheBuiltInList) {
  const std::string dir = testing::TempDir() + "/cfg_dir";
  std::filesystem::create_directories(dir);
  // A directory exists but yields no data when read, so it must count as a failure like the
  // missing path, not as an empty list.
  for (const std::string& path : {testing::TempDir() + "/no_such.cfg", dir}) {
    ProtocolTable table;
    load_protocol_list(table, path.c_str());
    EXPECT_FALSE(table.protocols_from_file) << path;
    EXPECT_STREQ(table.names[2], "XMODEM  crc") << path;
    EXPECT_STREQ(table.names[11], "ZMODEM") << path;
    EXPECT_STREQ(table.names[12], "") << path;
    EXPECT_EQ(table.colours[1], 5) << path;
  }
}

// A file that never ends, or never comes, is read no further than its first
// 64 KiB, without waiting, and not past an interrupt request.
TEST(LoadProtocolList, AnEndlessOrBlockingFileIsReadBoundedAndAtOnce) {
  const std::string fifo = testing::TempDir() + "/cfg_fifo";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // With its line feed this fills exactly 65,536 bytes, so "3: LATE" begins just past the bound.
  // The "before" case ends at byte 65,533 (65,526 semicolons and 7 more), so its definition is
  // still read.
  const std::string comments(64 * 1024 - 1, ';');
  const struct {
    const char* name;
    std::string path;
    bool interrupt;
    const char* slot1;
  } cases[] = {
      {"zero bytes for ever", "/dev/zero", false, ""},
      {"a FIFO with no writer", fifo, false, ""},
      {"a definition at the bound", write_cfg("bound.cfg", comments + "\n3: LATE\n"), false, ""},
      {"a definition just before it", write_cfg("before.cfg", std::string(64 * 1024 - 10, ';') + "\n3: IN\n"), false, "IN"},
      {"an interrupt while reading", write_cfg("early.cfg", "3: FIRST\n"), true, ""},
  };
  for (const auto& c : cases) {
    // Raised before the load, so the request is already pending at the first read and "3: FIRST"
    // never reaches slot 1.
    if (c.interrupt) console::request_interrupt(SIGTERM);
    ProtocolTable table;
    load_protocol_list(table, c.path.c_str());
    // The request is left for the program to act on.
    EXPECT_EQ(console::take_interrupt_request(), c.interrupt ? SIGTERM : 0) << c.name;
    // True even where no definition was taken: the flag doesn't promise a filled slot.
    EXPECT_TRUE(table.protocols_from_file) << c.name;
    EXPECT_STREQ(table.names[1], c.slot1) << c.name;
    EXPECT_STREQ(table.names[2], "") << c.name;
  }
  ::unlink(fifo.c_str());
}

}  // namespace
