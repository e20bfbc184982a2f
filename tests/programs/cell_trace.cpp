// Runs TALLEX in batch (Esc for every key) and writes every cell of the
// screen, character and attribute bytes, before each key read and once more
// after the run ends, as 4000-byte frames: the screen trace shows only the
// characters, this shows the colours too. SIGINT, SIGTERM and SIGHUP end the
// run as they end TALLEX's. Driven by tests/e2e/sameness.sh.
//   cell_trace FRAMES_FILE TALLEX_SWITCHES...
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analyser/tallex.h"
#include "console/console.h"

namespace {

class FrameBackend final : public console::Backend {
 public:
  explicit FrameBackend(std::FILE* out) : out_(out) {}
  void pump(console::Console& con) override {
    if (con.keyboard.empty()) con.type_key(0x1B);
  }
  void wait(console::Console& con) override { pump(con); }
  void present(const console::VideoState&, bool) override {}
  void before_key_read(const console::VideoState& video) override { write(video); }
  bool shows_clock() const override { return false; }
  void write(const console::VideoState& video) { std::fwrite(video.memory.data(), 1, video.memory.size(), out_); }

 private:
  std::FILE* out_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: cell_trace FRAMES_FILE TALLEX_SWITCHES...\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  console::install_interrupt_signals();
  FrameBackend backend(out);
  console::FakeClock clock;
  console::ToneSpeaker speaker;
  console::FilePrinter printer("/dev/null");
  console::Console con(backend, clock, speaker, printer);
  auto t = std::make_unique<Tallex>(con);
  t->batch = true;
  const int status = tallex_run(*t, std::vector<std::string>(argv + 2, argv + argc));
  backend.write(con.video);
  return std::fclose(out) == 0 ? status : 1;
}
