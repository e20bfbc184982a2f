// XFERCLOK keeps its own copy of the columns TALLEX reads; they must agree.
#include "timer/log_columns.h"

#include <gtest/gtest.h>

#include "stats/log_columns.h"

namespace {

// Pairs column constants from timer_columns with their log_columns counterparts in one table and
// compares them row by row, so a change made on one side alone fails here.
TEST(LogColumns, XferclokWritesWhereTallexReads) {
  struct Pair {
    const char* field;
    int xferclok;
    int tallex;
  };
  // Filled by hand: a new column is compared only once it has a row here. Widths stand beside
  // starts because equal starts alone would not show a differing length.
  const Pair pairs[] = {
      {"message", timer_columns::kMessage, log_columns::kMessage},
      {"file", timer_columns::kFile, log_columns::kFile},
      {"file width", timer_columns::kFileChars, log_columns::kFileChars},
      {"bytes", timer_columns::kBytes, log_columns::kBytes},
      {"abort tag", timer_columns::kAbortTag, log_columns::kAbortTag},
      {"COM-AND reason", timer_columns::kComandReason, log_columns::kComandReason},
      {"hours", timer_columns::kHours, log_columns::kHours},
      {"minutes", timer_columns::kMinutes, log_columns::kMinutes},
      {"seconds", timer_columns::kSeconds, log_columns::kSeconds},
      {"protocol", timer_columns::kProtocol, log_columns::kProtocol},
      {"protocol width", timer_columns::kProtocolChars, log_columns::kProtocolChars},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run names every field that differs.
  for (const Pair& p : pairs) EXPECT_EQ(p.xferclok, p.tallex) << p.field;
}

}  // namespace
