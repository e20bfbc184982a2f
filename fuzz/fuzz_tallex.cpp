// libFuzzer target: one whole batch run of TALLEX per input, in-process, on
// the headless back end with a fake clock, in a scratch directory.
//
// Input layout (every part may be cut short; what is missing is empty):
//   byte 0   switches: 1 -A, 2 -D, 4 -U, 8 -B, 16 -S mono, 32 -E, 64 -P,
//            128 an ftp.cfg follows
//   byte 1   keys typed in the viewer: the low 3 bits are a count, then
//            that many bytes each choose one key (then Esc forever)
//   -E value, then -P value: each up to a line feed, at most 40 bytes
//   ftp.cfg: a length byte, then that many bytes
//   the rest is the log.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analyser/tallex.h"
#include "console/headless.h"

namespace {

constexpr const char* kKeys[] = {"Esc",  "Enter", "F1",   "F2",   "F3",   "F4", "F5", "F6", "F7", "F8", "F9", "F10",
                                 "Home", "End",   "PgUp", "PgDn", "Up",   "Down", "Left", "Right", "1", "2", "3",
                                 "4",    "5",     "6",    "7",    "D",    "F",  "T",  "A",  "N",  "C",  "R",  "H",
                                 "Q",    "X",     "q",    "x",    "0x144"};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;

  bool at_end() const { return pos >= size; }
  std::uint8_t byte() { return at_end() ? 0 : data[pos++]; }
  std::string bytes(std::size_t n) {
    if (n > size - pos) n = size - pos;
    std::string s(reinterpret_cast<const char*>(data + pos), n);
    pos += n;
    return s;
  }
  std::string value() {
    std::string s;
    while (!at_end() && s.size() < 40) {
      const char c = static_cast<char>(data[pos++]);
      if (c == '\n') break;
      s.push_back(c);
    }
    return s;
  }
};

// The scratch directory, made once per process; every run works inside it.
const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tallex-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::filesystem::current_path(pattern);  // ftp.cfg is read from the current directory
    return std::filesystem::path(pattern);
  }();
  return dir;
}

void write_file(const std::filesystem::path& path, const std::string& content) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = scratch();
  Input in{data, size};
  const std::uint8_t flags = in.byte();
  const std::uint8_t key_count = in.byte() & 7;
  std::string script;
  for (int i = 0; i < key_count; ++i) {
    if (!script.empty()) script += ' ';
    script += kKeys[in.byte() % kKeyCount];
  }
  std::vector<std::string> args = {"-I", (dir / "in.log").string(), "-O", (dir / "out").string()};
  if (flags & 1) args.push_back("-A");
  if (flags & 2) args.push_back("-D");
  if (flags & 4) args.push_back("-U");
  if (flags & 8) args.push_back("-B");
  if (flags & 16) args.insert(args.end(), {"-S", "mono"});
  if (flags & 32) args.insert(args.end(), {"-E", in.value()});
  if (flags & 64) args.insert(args.end(), {"-P", in.value()});
  std::error_code ec;
  std::filesystem::remove(dir / "ftp.cfg", ec);
  if (flags & 128) write_file(dir / "ftp.cfg", in.bytes(in.byte()));
  write_file(dir / "in.log", in.bytes(in.size - in.pos));
  std::filesystem::remove_all(dir / "out", ec);
  std::filesystem::create_directory(dir / "out");
  std::filesystem::remove(dir / "printer.prn", ec);

  std::string error;
  auto keys = console::parse_key_script(script, &error);
  if (!keys) std::abort();  // every token of the table is valid
  console::FakeClock clock{662688000};
  console::ToneSpeaker speaker;
  console::FilePrinter printer((dir / "printer.prn").string());
  console::HeadlessBackend backend(*keys);
  console::Console con(backend, clock, speaker, printer);
  auto t = std::make_unique<Tallex>(con);
  t->batch = true;
  try {
    tallex_run(*t, args);
  } catch (const console::ProgramExit&) {
  }
  return 0;
}
