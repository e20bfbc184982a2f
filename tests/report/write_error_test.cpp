// Flushes and write failures, seen through a stream that records every
// block the C library hands on and can refuse them from some point on.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/month_fixture.h"
#include "support/report_rig.h"

namespace report_test {
using namespace test_support;
using Rig = ReportRig;
namespace {

struct Sink {
  std::vector<std::string> blocks;  // what reached the "disk", one entry per write
  std::size_t accept = static_cast<std::size_t>(-1);  // blocks taken before failing
  int refused = 0;
};

ssize_t sink_write(void* cookie, const char* data, size_t size) {
  auto* sink = static_cast<Sink*>(cookie);
  if (sink->blocks.size() >= sink->accept) {
    ++sink->refused;
    return -1;
  }
  sink->blocks.emplace_back(data, size);
  return static_cast<ssize_t>(size);
}

// A stream whose buffer holds a whole report, so that only flushes hand data on.
std::FILE* open_sink(Sink& sink) {
  cookie_io_functions_t io{};
  io.write = sink_write;
  std::FILE* f = fopencookie(&sink, "w", io);
  if (f) std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
  return f;
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST(ReportFlushes, EverySectionReachesTheDiskWhole) {
  Rig r;
  fill_full_month(r.s);
  Sink sink;
  std::FILE* f = open_sink(sink);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(report_write(r.s, f));
  std::fclose(f);

  ASSERT_EQ(sink.blocks.size(), 7u);
  EXPECT_TRUE(starts_with(sink.blocks[0], "\r\nTALLEX 2.6 "));
  EXPECT_TRUE(starts_with(sink.blocks[1], "\r\nCon Service Name       No. "));
  EXPECT_TRUE(starts_with(sink.blocks[2], "01    = WXMODEM\r\n"));
  // The aborts are flushed before their closing empty line.
  EXPECT_TRUE(starts_with(sink.blocks[3], "Transfer Aborts\r\n"));
  EXPECT_TRUE(sink.blocks[3].ends_with("11 Unknown\r\n"));
  EXPECT_TRUE(starts_with(sink.blocks[4], "\r\nAccessories Used\r\n"));
  EXPECT_TRUE(starts_with(sink.blocks[5], "Con Service Name         Nbr Cxrd"));
  EXPECT_TRUE(starts_with(sink.blocks[6], "\r\nCalls %Total Conns %Total Connect Rate\r\n"));
}

TEST(ReportWriteErrors, StopAtTheFirstFailureAndKeepWhatWasWritten) {
  for (std::size_t accepted = 0; accepted < 7; ++accepted) {
    Rig r;
    fill_full_month(r.s);
    Sink whole;
    std::FILE* reference = open_sink(whole);
    ASSERT_TRUE(report_write(r.s, reference));
    std::fclose(reference);

    Sink sink;
    sink.accept = accepted;
    std::FILE* f = open_sink(sink);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(report_write(r.s, f)) << accepted;
    // Nothing is tried after the refused section; the sections before it are whole.
    EXPECT_EQ(sink.refused, 1) << accepted;
    EXPECT_EQ(sink.blocks.size(), accepted);
    for (std::size_t i = 0; i < accepted; ++i) EXPECT_EQ(sink.blocks[i], whole.blocks[i]) << i;
    std::fclose(f);
  }
}

TEST(ReportWriteErrors, FullDiskIsReported) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full";
  Rig r;
  fill_connections_only(r.s.store);
  EXPECT_FALSE(report_write(r.s, full));
  std::fclose(full);
}

}  // namespace
}  // namespace report_test
