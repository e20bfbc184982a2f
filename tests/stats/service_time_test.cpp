/*
 * Checks that a number of seconds is split into hours, minutes and seconds, and that the time
 * service is recognised by the start of its name.
 */
#include "stats/service_time.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Each part carries the sign, so -3725 becomes -1, -2 and -5. Hours do not wrap at a day, and the
// lowest 64-bit value must split without being negated, which would overflow.
TEST(SplitDuration, TruncatesTowardZero) {
  struct Case {
    std::int64_t seconds;
    long long h, m, s;
  };
  const Case cases[] = {{3725, 1, 2, 5},       {0, 0, 0, 0},          {59, 0, 0, 59},
                        {36000, 10, 0, 0},     {-3725, -1, -2, -5},   {360000, 100, 0, 0},
                        {std::numeric_limits<std::int64_t>::min(), -2562047788015215LL, -30, -8}};
  for (const Case& c : cases) {
    const Duration d = split_duration(c.seconds);
    EXPECT_EQ(d.hours, c.h) << c.seconds;
    EXPECT_EQ(d.minutes, c.m) << c.seconds;
    EXPECT_EQ(d.seconds, c.s) << c.seconds;
  }
}

// Case and leading blanks count. The X is the nineteenth character, so comparing 18 misses it.
TEST(TimeService, KeysOnTheBeginningOfTheName) {
  struct Case {
    const char* name;
    std::size_t compared;
    bool time_service;
  } cases[] = {
      {"USNAVAL OBSERVATORY ", kTimeServiceNameLength, true},
      {"USNAVAL OBSERVATORY TIME", kTimeServiceNameLength, true},
      {"USNAVAL OBSERVATOR", kTimeServiceNameLength, false},
      {"usnaval observatory ", kTimeServiceNameLength, false},
      {" USNAVAL OBSERVATORY", kTimeServiceNameLength, false},
      {"USNAVAL OBSERVATORX ", 18, true},  // a row showing 18 characters keys on those
      {"USNAVAL OBSERVATORX ", kTimeServiceNameLength, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_time_service(c.name, c.compared), c.time_service) << c.name;
}

}  // namespace
