// In a batch run, a sink whose month calls can wait has them done by the
// thread that replays its events, after them; what came of each is told
// on the main thread, in order, before anything later could show it late:
// the same stderr lines, status and whole-run drop as in line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analyser/error_report.h"
#include "analyser/month_sinks.h"
#include "analyser/tallex.h"
#include "console/worker_thread.h"
#include "log_lines.h"
#include "support/tallex_run.h"

namespace {

using test_support::TallexRun;
namespace L = tallex_test;

std::string label(const LogMonth& m) { return std::to_string(m.year) + "-" + std::to_string(m.month); }

// A whole-run output over a staged file: what it is called, in order; its
// write of `failing` (a month number) fails.
struct WaitingSink : MonthSink {
  WaitingSink(std::string n, int f) : name(std::move(n)), failing(f) {}
  std::string name;
  int failing;
  std::vector<std::string> log;    // written by whichever thread calls it
  bool wrote_off_main = false;     // some write ran on another thread
  std::thread::id main = std::this_thread::get_id();

  bool takes_events() const override { return true; }
  bool whole_run() const override { return true; }
  bool month_calls_can_wait() const override { return true; }
  void transferred(const TransferEvent& e) override { log.push_back("transfer " + std::string(e.file)); }
  bool begin_month(const MonthStart& m, SinkError&) override { return begin(m.month); }
  bool write_month(const FinishedMonth& m, SinkError& e) override { return write(m.first, e); }
  LaterMonthCall later_begin_month(const MonthStart& m) override {
    return {[this, month = m.month](SinkError&) { return begin(month); }, nullptr};
  }
  LaterMonthCall later_write_month(const FinishedMonth& m) override {
    return {[this, month = m.first](SinkError& e) { return write(month, e); }, nullptr};
  }
  void abandon() override { log.push_back("abandon"); }

  bool begin(const LogMonth& m) {
    log.push_back("begin " + label(m));
    return true;
  }
  bool write(const LogMonth& m, SinkError& e) {
    log.push_back("write " + label(m));
    if (std::this_thread::get_id() != main) wrote_off_main = true;
    if (m.month != failing) return true;
    e = {" Cannot Write Export", name, "cannot write export " + name + ": No space left on device"};
    return false;
  }
};

struct Outcome {
  std::string errors;
  int status = 0;
  std::vector<std::string> first, second;
  bool off_main = false;
};

Outcome run_months(bool beside) {
  TallexRun run;
  run.t->sinks.month_calls_beside = beside;
  run.prepare();
  auto first = std::make_unique<WaitingSink>("first.csv", 1);
  auto second = std::make_unique<WaitingSink>("second.json", 0);
  WaitingSink& a = *first;
  WaitingSink& b = *second;
  add_sink(*run.t, std::move(first), "--csv");
  add_sink(*run.t, std::move(second), "--json");
  EXPECT_TRUE(open_sinks(*run.t));
  testing::internal::CaptureStderr();
  for (const char* mm : {"01", "02", "03"}) {
    const std::string date = std::string(mm) + "/15/91";
    run.feed(L::connect(date, "BOARD"));
    run.feed(L::transfer(date, "Dnl", std::string(mm) + ".ZIP"));
    // January's failure is known by now, however late its write ran.
    if (mm == std::string("02")) report_line(*run.t, "tallex: a later line");
  }
  run.t->driver.exiting = true;
  finish_month(*run.t);
  finish_sinks(*run.t);
  Outcome out;
  out.errors = testing::internal::GetCapturedStderr();
  out.status = run.t->driver.exit_status;
  out.first = a.log;
  out.second = b.log;
  out.off_main = a.wrote_off_main || b.wrote_off_main;
  return out;
}

std::vector<std::string> writes(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& call : log)
    if (call.rfind("write ", 0) == 0) out.push_back(call);
  return out;
}

TEST(LaterMonthCalls, AFailureIsToldInOrderAndDropsTheWholeRunOutputs) {
  const Outcome in_line = run_months(false);
  const Outcome beside = run_months(true);
  EXPECT_FALSE(in_line.off_main);
  if (console::several_processors()) {
    EXPECT_TRUE(beside.off_main);
  }
  for (const Outcome* o : {&in_line, &beside}) {
    SCOPED_TRACE(o == &beside ? "beside" : "in line");
    EXPECT_EQ(o->errors, "tallex: cannot write export first.csv: No space left on device\ntallex: a later line\n");
    EXPECT_EQ(o->status, 1);
    // January failed: no later month is written, and both are dropped once.
    EXPECT_EQ(writes(o->first), std::vector<std::string>{"write 1991-1"});
    for (const auto* log : {&o->first, &o->second})
      EXPECT_EQ(std::count(log->begin(), log->end(), "abandon"), 1);
    // Each write comes after its month's events and before the next month's.
    const std::vector<std::string> head(o->first.begin(), o->first.begin() + 3);
    EXPECT_EQ(head, (std::vector<std::string>{"begin 1991-1", "transfer 01.ZIP", "write 1991-1"}));
  }
  // In line the second is dropped before its January is written; beside it
  // was written meanwhile, into what is dropped.
  EXPECT_TRUE(writes(in_line.second).empty());
  EXPECT_EQ(writes(beside.second).size(), console::several_processors() ? 1u : 0u);
}

}  // namespace
