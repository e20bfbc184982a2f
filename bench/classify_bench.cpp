// The per-line path: classify_line on a prepared run, over the lines of one
// generated month (about 690 transfers among 8,300 lines), in ns per line.
// The store is reset between passes over the month, outside the timing, so
// no list ever fills up.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "analyser/tallex.h"
#include "console/headless.h"

namespace {

// The first month of the benchmark log's parameters (one year of 100,000
// lines: about 8,333 lines a month), each line as the reader hands it over.
std::vector<std::string> january_lines() {
  const std::string command = std::string(LOGGEN_PATH) +
                              " --seed 42 --lines 100000 --start-year 1989 --years 1 --transfer-share 0.2";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run loggen");
  std::vector<std::string> lines;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe)) {
    std::string line(buf);
    if (line.size() >= 2 && line[line.size() - 2] == '\r') line.erase(line.size() - 2, 1);  // text mode
    const bool january = line.compare(0, 3, "01/") == 0 || line.compare(0, 3, " 1/") == 0;
    if (!january) break;
    if (line.size() > kReadChars) line.resize(kReadChars);
    lines.push_back(line);
  }
  pclose(pipe);
  if (lines.empty()) throw std::runtime_error("loggen gave no lines");
  return lines;
}

std::vector<std::string> only_kind(const std::vector<std::string>& lines, const char* keyword, bool keep_connects) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    const bool match = l.size() > 17 && l.compare(17, std::strlen(keyword), keyword) == 0;
    const bool connect = l.size() > 17 && l.compare(17, 9, "CONNECT: ") == 0;
    if (match || (keep_connects && connect)) out.push_back(l);
  }
  return out;
}

// A run prepared as the driver leaves it before its read loop.
struct PreparedRun {
  PreparedRun() : printer("/dev/null"), con(backend, clock, speaker, printer) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tallex-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    t = std::make_unique<Tallex>(con);
    t->batch = true;
    screen_startup(t->win);
    std::snprintf(t->stats.opts.output_dir, sizeof t->stats.opts.output_dir, "%s", dir.c_str());
    draw_processing_screen(t->stats);
    build_sinks(*t);
    store_reset(t->stats);
  }
  ~PreparedRun() {
    t.reset();  // the open month's temporary is removed with its sink
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  console::FakeClock clock{662688000};
  console::ToneSpeaker speaker;
  console::HeadlessBackend backend;
  console::FilePrinter printer;
  console::Console con;
  std::unique_ptr<Tallex> t;
  std::filesystem::path dir;
};

void run_lines(benchmark::State& state, const std::vector<std::string>& lines) {
  PreparedRun run;
  Tallex& t = *run.t;
  // The lines as the reader hands them out: zeros after each text.
  std::vector<std::array<char, kLineColumns + 1>> texts(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) std::memcpy(texts[k].data(), lines[k].data(), lines[k].size());
  std::size_t i = 0;
  for (auto _ : state) {
    t.driver.raw = {texts[i].data(), lines[i].size()};
    classify_line(t);
    if (++i == lines.size()) {
      i = 0;
      state.PauseTiming();
      store_reset(t.stats);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

const std::vector<std::string>& month() {
  static const std::vector<std::string> lines = january_lines();
  return lines;
}

void BM_ClassifyLineMix(benchmark::State& state) { run_lines(state, month()); }

// The dearest lines: transfers (each updates a dozen counter cells).
void BM_ClassifyLineDownloads(benchmark::State& state) {
  static const std::vector<std::string> lines = only_kind(month(), "Dnl ", true);
  run_lines(state, lines);
}

// The commonest lines: those that only clear the status field.
void BM_ClassifyLineOther(benchmark::State& state) {
  static const std::vector<std::string> lines = only_kind(month(), "NO CARRIER", false);
  run_lines(state, lines);
}

}  // namespace

BENCHMARK(BM_ClassifyLineMix);
BENCHMARK(BM_ClassifyLineDownloads);
BENCHMARK(BM_ClassifyLineOther);
BENCHMARK_MAIN();
