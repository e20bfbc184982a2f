// Whole runs on logs that no COM-AND wrote: nothing may crash, overrun or
// stop the reading (the sanitizer build makes this test bite).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "log_lines.h"
#include "support/tallex_run.h"

namespace {

using test_support::TallexRun;
namespace L = tallex_test;

// A fixed seed gives the same draws in each run, so a failure can be repeated from the seed in its
// trace. The state wraps at 32 bits.
struct Lcg {
  std::uint32_t state;
  std::uint32_t below(std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after a few steps, so they are dropped. n must not
    // be 0.
    return (state >> 8) % n;
  }
};

std::string random_bytes(Lcg& r, std::size_t n) {
  static const char kChars[] = "\t\r\n\0 /:(),;%0123456789ABCOMNDEclrsx*\xff\x80";
  std::string s;
  // sizeof counts past the zero inside the list, so zero bytes are drawn too; the - 1 leaves out
  // only the final terminator.
  for (std::size_t i = 0; i < n; ++i) s.push_back(kChars[r.below(sizeof kChars - 1)]);
  return s;
}

std::string hostile_log(std::uint32_t seed, int lines) {
  Lcg r{seed};
  const char* dates[] = {"01/05/91", "12/31/99", "13/01/91", " 2/02/9", "  /  /  ", "99999999", "-5/01/91", "\t3/01/91"};
  const char* words[] = {"COM-AND loaded", "CONNECT: ", "DISCONNECT", "CARRIER dropped", "Upl ", "Dnl ",
                         "ACCESSORY", "* BBS script loaded", "CONNECT 2400", "CONNECT 115200", "UNKNOWN"};
  std::string log;
  for (int i = 0; i < lines; ++i) {
    const std::string date = dates[r.below(8)];
    switch (r.below(6)) {
      case 0: log += L::connect(date, random_bytes(r, 20), std::to_string(r.below(200000)), random_bytes(r, 40)); break;
      case 1: log += L::transfer(date, r.below(2) ? "Upl" : "Dnl", random_bytes(r, 13), r.below(1u << 31), "99:99:99", random_bytes(r, 13)); break;
      case 2: log += L::aborted(date, "Dnl", r.below(2) ? "COM-AND error" : "DOS error", random_bytes(r, 13)); break;
      // After a date of eight characters, nine random bytes put the word at column 17, where
      // keywords are looked for, unless a tab or line break among them moves it.
      case 3: log += date + random_bytes(r, 9) + words[r.below(11)] + random_bytes(r, r.below(300)); break;
      case 4: log += random_bytes(r, r.below(400)); break;
      default: log += L::disconnect(date, random_bytes(r, 8)); break;
    }
  }
  return log;
}

TEST(HostileInput, WholeRunsEndNormally) {
  // Filters on, so that their comparisons meet the odd texts too.
  const std::vector<std::string> filters = {"-E", "C", "-P", ""};
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    for (const char* accumulate : {"-b", "-a"}) {
      SCOPED_TRACE(std::to_string(seed) + accumulate);
      TallexRun run;
      run.write("COM-AND.LOG", hostile_log(seed, 3000));
      std::vector<std::string> args = {accumulate};
      // Only seed 2 runs with filters; the others let more of the odd lines through to the lists.
      if (seed == 2) args.insert(args.end(), filters.begin(), filters.end());
      EXPECT_EQ(run.run(args), 0);
      EXPECT_FALSE(run.t->driver.stop_reading);
    }
  }
}

}  // namespace
