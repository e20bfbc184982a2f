#include "analyser/error_report.h"

#include <cstdio>

#include "analyser/tallex.h"

namespace {

// A box holds 20 lines of 58 characters; the message texts around a path
// take at most two of them.
constexpr std::size_t kBoxPathChars = 900;
constexpr std::size_t kBoxPathHead = 440;

void write_line(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

void report_line(Tallex& t, const std::string& line) {
  // A report still being written that failed is told before this line, as
  // it was told when it failed. (report_failure comes here before its box.)
  if (t.pending_outputs) t.pending_outputs->settle();
  if (t.batch) {
    // After whatever the exports replayed so far write to standard output.
    t.sinks.drain_relay();
    write_line(line);
  } else {
    t.kept_lines.push_back(line);
  }
}

void report_failure(Tallex& t, const std::string& box_text, const std::string& line, BoxIn box) {
  t.driver.exit_status = 1;
  report_line(t, "tallex: " + line);
  if (box == BoxIn::EveryRun || !t.batch) msg_box(t.win, box_text.c_str());
}

void write_kept_lines(Tallex& t) {
  for (const std::string& line : t.kept_lines) write_line(line);
  // Emptied so that a second call does not repeat the lines.
  t.kept_lines.clear();
}

std::string path_for_box(const std::string& path) {
  if (path.size() <= kBoxPathChars) return path;
  // The dots count towards the limit: 900 - 440 - 3 leaves 457, so a 1000-byte path keeps its
  // first 440 and last 457 bytes.
  const std::size_t tail = kBoxPathChars - kBoxPathHead - 3;
  return path.substr(0, kBoxPathHead) + "..." + path.substr(path.size() - tail);
}
