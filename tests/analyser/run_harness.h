// A whole TALLEX run in-process: headless console, fake clock, a scratch
// directory as the current directory, and the screen at every key read.
//
//   TallexRun run("F2 Esc");            // keys, then Esc forever
//   run.write("COM-AND.LOG", log);
//   int status = run.run({"-O", "out"});
//   run.screens.back() ...  run.read("STATS.011") ...  run.t->stats.store ...
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analyser/tallex.h"
#include "console/headless.h"

namespace tallex_test {

// The headless back end, keeping a copy of the screen before every key read.
class RecordingBackend final : public console::Backend {
 public:
  explicit RecordingBackend(std::vector<std::int16_t> keys) : inner(std::move(keys)) {}

  void pump(console::Console& c) override { inner.pump(c); }
  void wait(console::Console& c) override { inner.wait(c); }
  void present(const console::VideoState& v, bool force) override { inner.present(v, force); }
  void before_key_read(const console::VideoState& v) override {
    screens.push_back(v);
    inner.before_key_read(v);
    if (on_key_read) on_key_read(static_cast<int>(screens.size()));
  }
  std::uint8_t start_mode() const override { return inner.start_mode(); }
  bool shows_clock() const override { return inner.shows_clock(); }
  void beep() override { inner.beep(); }

  console::HeadlessBackend inner;
  std::vector<console::VideoState> screens;
  // Called after the screen of the n-th key read (from 1) was kept.
  std::function<void(int)> on_key_read;
};

inline std::vector<std::int16_t> parse_keys(const std::string& script) {
  std::string error;
  auto keys = console::parse_key_script(script, &error);
  if (!keys) throw std::invalid_argument(error);
  return *keys;
}

class TallexRun {
 public:
  explicit TallexRun(const std::string& keys = "", std::uint8_t start_mode = 3)
      : backend(parse_keys(keys)), dir(make_scratch_dir()) {
    backend.inner.set_start_mode(start_mode);
    printer = std::make_unique<console::FilePrinter>((dir / "printer.prn").string());
    con = std::make_unique<console::Console>(backend, clock, speaker, *printer);
    t = std::make_unique<Tallex>(*con);
    t->batch = true;
  }
  ~TallexRun() {
    // A run cut short by a test may leave its files open.
    if (t->driver.report) std::fclose(t->driver.report);
    if (t->driver.input) std::fclose(t->driver.input);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  TallexRun(const TallexRun&) = delete;
  TallexRun& operator=(const TallexRun&) = delete;

  // Files relative to the scratch directory.
  void write(const std::string& name, const std::string& content) const {
    const auto path = dir / name;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
  // The file names in the scratch directory (or a subdirectory), sorted.
  std::vector<std::string> files(const std::string& sub = "") const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir / sub)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Runs tallex_run in the scratch directory; returns the exit status.
  int run(const std::vector<std::string>& args) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    try {
      status = tallex_run(*t, args);
    } catch (const console::ProgramExit& e) {
      status = e.status;
    } catch (...) {
      std::filesystem::current_path(previous);
      throw;
    }
    std::filesystem::current_path(previous);
    return status;
  }

  // The start-up of a run without a log, for feeding lines one by one:
  // screen saved and cleared, processing screen drawn, store reset, and
  // reports going to the scratch directory.
  void prepare() {
    screen_startup(t->win);
    std::snprintf(t->stats.opts.output_dir, sizeof t->stats.opts.output_dir, "%s", dir.c_str());
    draw_processing_screen(*t);
    store_reset(t->stats);
  }
  // Classifies one line as if the driver had just read it.
  void feed(const std::string& line) {
    std::memset(t->driver.raw, 0, sizeof t->driver.raw);
    std::memcpy(t->driver.raw, line.data(), std::min<std::size_t>(line.size(), kReadChars));
    classify_line(*t);
  }
  int key_reads() const { return backend.inner.key_reads(); }
  // How many key reads showed `text` somewhere on the screen.
  int screens_showing(const std::string& text) const {
    int n = 0;
    for (const auto& v : screens)
      for (int row = 0; row < 25; ++row)
        if (TallexRun::text(v, row, 0, 80).find(text) != std::string::npos) {
          ++n;
          break;
        }
    return n;
  }

  // Text of `len` cells from (row, col) of a screen.
  static std::string text(const console::VideoState& v, int row, int col, int len) {
    std::string s;
    for (int i = 0; i < len; ++i) s.push_back(static_cast<char>(v.memory[static_cast<std::size_t>((row * 80 + col + i) * 2)]));
    return s;
  }
  static int attr(const console::VideoState& v, int row, int col) {
    return v.memory[static_cast<std::size_t>((row * 80 + col) * 2 + 1)];
  }

  console::FakeClock clock{1700000000};
  console::RecordingSpeaker speaker;
  RecordingBackend backend;
  std::filesystem::path dir;
  std::unique_ptr<console::FilePrinter> printer;
  std::unique_ptr<console::Console> con;
  std::unique_ptr<Tallex> t;
  std::vector<console::VideoState>& screens = backend.screens;
  int status = -1;

 private:
  static std::filesystem::path make_scratch_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tallex-run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
  }
};

}  // namespace tallex_test
