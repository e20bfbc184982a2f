// The run's outputs as one list of sinks, built once from the options: the
// driver and the month code call the list and never name an output kind.
// To add an output: write a MonthSink and add one line to build_sinks.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analyser/event_relay.h"
#include "stats/month_sink.h"

struct Tallex;

// Fans each classified event out to the sinks that take events: told
// directly, or (with another processor to run it) replayed by a relay.
class MonthSinks {
 public:
  // `option`: how the user asked for it ("--json"), for messages that name
  // its files; `on_standard_output`: it writes to standard output ("-");
  // `shares_events`: what it keeps of the events with other sinks that name
  // the same (a shared ledger), so that one thread tells them all.
  void add(std::unique_ptr<MonthSink> sink, std::string option = "an output", bool on_standard_output = false,
           const void* shares_events = nullptr);
  const std::vector<std::unique_ptr<MonthSink>>& sinks() const { return sinks_; }
  const std::string& option_of(std::size_t sink) const { return options_[sink]; }
  bool on_standard_output(std::size_t sink) const { return on_standard_output_[sink]; }
  // Some sink labels its rows by year.
  bool keeps_years_apart() const { return keeps_years_apart_; }
  // Some sink takes the classified events (else the handlers tell nobody).
  bool takes_events() const { return !listeners_.empty(); }
  // A whole-run output failed: none of them is written any more.
  bool whole_run_failed = false;
  // Month calls that can wait are done on the relay (else in line, as on
  // one processor).
  bool month_calls_beside = true;

  // What the handlers tell while no relay runs: every sink that takes events.
  ClassifiedEvents* every_listener() { return &every_listener_; }

  // The listener the handlers tell from now on: a relay whose worker tells
  // this list's listeners.
  ClassifiedEvents* start_relay();
  // Every event told so far has reached the sinks: due before any other
  // call of a sink (see EventRelay). The month calls done later are then
  // told (`tell_later`).
  void drain_relay() {
    if (!relay_) return;
    relay_->drain();
    if (!later_.empty() && tell_later) tell_later();
  }
  // Drains and ends the relay: the handlers must tell the list directly again.
  void stop_relay();
  bool relay_running() const { return relay_ != nullptr; }

  // A month call of sink `sink` done later, by the thread that replays the
  // sink's events, after those told before it; and what came of it.
  struct LaterCall {
    std::size_t sink = 0;
    LaterMonthCall call;
    std::function<void()> run;  // on the relay's thread
    bool ok = true;
    SinkError error;
  };
  // Only while the relay runs; an empty call is dropped.
  void queue_later(std::size_t sink, LaterMonthCall call);
  bool has_later_calls() const { return !later_.empty(); }
  // Waits until the calls queued so far are done (not for the events told
  // after them) and hands the oldest over, in order; empty when none is left.
  std::optional<LaterCall> take_later();
  // Tells what the later calls came to, in order, on the main thread.
  std::function<void()> tell_later;
  bool telling_later = false;  // tell_later is telling: not again from within

 private:
  std::vector<std::unique_ptr<MonthSink>> sinks_;
  std::vector<std::string> options_;
  std::vector<bool> on_standard_output_;
  std::vector<MonthSink*> listeners_;
  EventFan every_listener_;
  std::vector<const void*> listeners_share_;  // per listener, its shares_events
  std::vector<std::size_t> listeners_sink_;   // per listener, its place in sinks_
  std::vector<std::size_t> group_of_;         // per sink, its relay group (listeners only)
  bool keeps_years_apart_ = false;
  // The listeners that share what they keep of the events, for the relay.
  std::vector<std::unique_ptr<EventFan>> groups_;
  // Before the relay, which may still run them as it goes.
  std::deque<LaterCall> later_;
  std::size_t later_position_ = 0;  // the relay's position after the last one
  // After the sinks, so that it goes first: what it still holds reaches them.
  std::unique_ptr<EventRelay> relay_;
};

// The report and whatever --csv, --json and --html ask for.
void build_sinks(Tallex& t);
// Adds a sink to the run's list; the handlers tell the list their events
// once a sink takes them.
void add_sink(Tallex& t, std::unique_ptr<MonthSink> sink, std::string option = "an output",
              bool on_standard_output = false, const void* shares_events = nullptr);
// Before anything is shown or written: the sinks' files, standard output,
// the screen trace and the printer file, none of them another's file, a
// log, or where a report could go. False once the refusal was told (the
// run cannot start: bad usage).
bool resolve_outputs(Tallex& t);
// Opens the sinks before the log is read, making their folders first;
// false once a problem was told (the run cannot start).
bool open_sinks(Tallex& t);
// The driver's month in hand starts its figures; false once a problem was
// told (the run cannot go on).
bool begin_month(Tallex& t);
// Hands the month's figures to every sink; nothing when no month is open. A
// failure is told and the run goes on.
void finish_month(Tallex& t);
// With -A: the month in hand has passed and `next` starts, while the
// figures go on; told as a finished month's failures are.
void pass_month(Tallex& t, const LogMonth& next);
// While the log keeps the run waiting: what became of the months finished
// so far is told now (their report first), not when the next month ends.
void settle_finished_months(Tallex& t);
// At the end of the run: every sink finishes (or, after a failure, is abandoned).
void finish_sinks(Tallex& t);
// Whether a sink found its reader gone (a closed pipe): the run stops quietly.
bool reader_gone(Tallex& t);
