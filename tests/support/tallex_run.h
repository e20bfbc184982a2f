// A whole TALLEX run in-process on the test console, with a scratch
// directory as the current directory.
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
#include <stdexcept>
#include <string>
#include <vector>

#include "analyser/tallex.h"
#include "support/files.h"
#include "support/machine.h"

namespace test_support {

class TallexRun {
 public:
  explicit TallexRun(const std::string& keys = "", std::uint8_t start_mode = 3)
      : dir(make_scratch_dir()),
        machine(Setup{.keys = keys, .mode = start_mode, .time = 1700000000, .printer = (dir / "printer.prn").string()}),
        t(std::make_unique<Tallex>(machine.con)) {
    t->batch = true;
  }
  ~TallexRun() {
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
    return read_file(dir / name);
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
    draw_processing_screen(t->stats);
    build_sinks(*t);
    store_reset(t->stats);
  }
  // Classifies one line as if the driver had just read it.
  void feed(const std::string& line) {
    // As the reader hands it out: the text up to a NUL, zeros after it.
    std::fill(std::begin(fed), std::end(fed), '\0');
    std::memcpy(fed, line.data(), std::min<std::size_t>(line.size(), kReadChars));
    const std::size_t length = std::strlen(fed);
    t->driver.raw = {fed, length, std::memchr(fed, '\t', length) != nullptr};
    classify_line(*t);
  }
  int key_reads() const { return backend.key_reads(); }
  // How many key reads showed `text` somewhere on the screen.
  int screens_showing(const std::string& text) const {
    int n = 0;
    for (const auto& v : screens) n += shows(v, text) ? 1 : 0;
    return n;
  }

  // The screen now (held counter cells written first).
  const console::VideoState& video() {
    machine.con.flush_held_writes();
    return machine.con.video;
  }
  // Text of `len` cells from (row, col) of a screen.
  static std::string text(const console::VideoState& v, int row, int col, int len) {
    return test_support::text(v, row, col, len);
  }
  static int attr(const console::VideoState& v, int row, int col) { return test_support::attr(v, row, col); }

  std::filesystem::path dir;
  Machine machine;
  std::unique_ptr<Tallex> t;
  char fed[kLineColumns + 1] = {};  // the line feed() hands to the classifier
  TestBackend& backend = machine.be;
  std::vector<console::VideoState>& screens = backend.screens;
  int status = -1;

 private:
  static std::filesystem::path make_scratch_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tallex-run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
  }
};

}  // namespace test_support
