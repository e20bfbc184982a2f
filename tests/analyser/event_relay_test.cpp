// The relay replays every classified event in another thread exactly as it
// was told: the same calls, in order, with the same values and names, even
// though the names it was given are gone once the call returns; a drain
// leaves nothing in flight; a listener's failure comes back to the teller.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "analyser/event_relay.h"

namespace {

// Each call as text, with every field.
struct Recorder : ClassifiedEvents {
  std::vector<std::string> seen;
  static std::string when(const EventStamp& s) { return std::string(s.date) + " " + s.time; }
  static std::string file(const FileEvent& e) {
    return std::string(e.direction == Direction::Upload ? "up " : "down ") + when(e.when) + " [" +
           std::string(e.file) + "] [" + std::string(e.protocol) + "]";
  }
  void connected(const ConnectEvent& e) override {
    seen.push_back("connect " + when(e.when) + " [" + std::string(e.service) + "] [" + std::string(e.number) + "] " +
                   std::to_string(e.rate));
  }
  void rate_changed(std::int64_t rate) override { seen.push_back("rate " + std::to_string(rate)); }
  void disconnected(const DisconnectEvent& e) override {
    seen.push_back("disconnect " + when(e.when) + " " + std::to_string(e.carrier_lost) + " " +
                   std::to_string(e.seconds));
  }
  void transferred(const TransferEvent& e) override {
    seen.push_back("transfer " + file(e) + " " + std::to_string(e.bytes) + " " + std::to_string(e.seconds) + " " +
                   std::to_string(e.cps) + " " + std::to_string(e.rate) + " " + std::to_string(e.errors) + " " +
                   std::to_string(e.efficiency));
  }
  void aborted(const AbortEvent& e) override {
    seen.push_back("abort " + file(e) + " " + std::to_string(e.reason) + " " + std::to_string(e.reason_kind));
  }
  void accessory_run(const AccessoryEvent& e) override {
    seen.push_back("accessory " + when(e.when) + " [" + std::string(e.name) + "] [" + std::string(e.file) + "]");
  }
};

EventStamp stamp(int n) {
  const unsigned u = static_cast<unsigned>(n);
  EventStamp s;
  std::snprintf(s.date, sizeof s.date, "%02u/%02u/91", u % 12 + 1, u % 28 + 1);
  std::snprintf(s.time, sizeof s.time, "%02u:%02u", u % 24, u % 60);
  return s;
}

// Tells `to` event `n` of a varied sequence. The names live in a buffer
// that is overwritten right after the call, as a log line's are.
void tell(ClassifiedEvents& to, int n) {
  char buffer[400];
  const auto name = [&buffer](const std::string& text, std::size_t at) {
    std::memcpy(buffer + at, text.data(), text.size());
    return std::string_view(buffer + at, text.size());
  };
  const std::string index = std::to_string(n);
  // Now and then a name longer than the small blocks below hold.
  const std::string file = n % 17 == 0 ? std::string(150, 'F') + index : "FILE" + index + ".ZIP";
  switch (n % 6) {
    case 0: {
      ConnectEvent e;
      e.when = stamp(n);
      e.service = name("BOARD " + index, 0);
      e.number = name(n % 4 == 0 ? "" : "555-" + index, 100);
      e.rate = n % 5 == 0 ? -1 : 2400 * n;
      to.connected(e);
      break;
    }
    case 1:
      to.rate_changed(9600 + n);
      break;
    case 2: {
      TransferEvent e;
      e.when = stamp(n);
      e.direction = n % 4 == 0 ? Direction::Upload : Direction::Download;
      e.file = name(file, 0);
      e.protocol = name("ZMODEM", 200);
      e.bytes = 1000LL * n;
      e.seconds = n + 1;
      e.cps = e.bytes / e.seconds;
      e.rate = 2400;
      e.errors = n % 3;
      e.efficiency = 0.5f + static_cast<float>(n);
      to.transferred(e);
      break;
    }
    case 3: {
      AbortEvent e;
      e.when = stamp(n);
      e.direction = Direction::Upload;
      e.file = name(file, 0);
      e.protocol = name("", 200);
      e.reason = n;
      e.reason_kind = n % 2;
      to.aborted(e);
      break;
    }
    case 4: {
      AccessoryEvent e;
      e.when = stamp(n);
      e.name = name("Editor", 0);
      e.file = name(file, 100);
      to.accessory_run(e);
      break;
    }
    default:
      to.disconnected(DisconnectEvent{stamp(n), n % 2 == 0, n * 60LL});
      break;
  }
  std::memset(buffer, '#', sizeof buffer);
}

std::vector<std::string> told_directly(int count) {
  Recorder direct;
  for (int n = 0; n < count; ++n) tell(direct, n);
  return direct.seen;
}

TEST(EventRelay, EveryGroupSeesTheEventsAsToldThroughBlocksThatComeRound) {
  constexpr int kEvents = 3000;
  const std::vector<std::string> expected = told_directly(kEvents);
  struct Case {
    std::size_t block_bytes, blocks;
  };
  // Blocks of a few events, so that they fill and come round many times
  // (and some names do not fit one); and the relay's own size.
  for (const Case c : {Case{256, 2}, Case{1024, 3}, Case{EventRelay::kBlockBytes, EventRelay::kBlocks}}) {
    SCOPED_TRACE(c.block_bytes);
    Recorder first, second;
    EventRelay relay({&first, &second}, c.block_bytes, c.blocks);
    relay.start();
    for (int n = 0; n < kEvents; ++n) {
      tell(relay, n);
      // A drain now and then, as a month's end does: nothing stays in flight.
      if (n % 500 == 499) {
        relay.drain();
        ASSERT_EQ(first.seen.size(), static_cast<std::size_t>(n + 1));
        ASSERT_EQ(second.seen.size(), static_cast<std::size_t>(n + 1));
      }
    }
    relay.stop();
    EXPECT_EQ(first.seen, expected);
    EXPECT_EQ(second.seen, expected);
  }
}

TEST(EventRelay, ACallRunsOnItsGroupsThreadAfterTheEventsBeforeIt) {
  // Small blocks: calls land mid-block, at a block's end and alone in one.
  Recorder first, second;
  std::vector<std::function<void()>> calls;
  calls.reserve(40);
  std::vector<std::string> expected_first;
  EventRelay relay({&first, &second}, 256, 3);
  relay.start();
  for (int n = 0; n < 400; ++n) {
    tell(relay, n);
    expected_first.push_back(told_directly(n + 1).back());
    if (n % 10 != 3) continue;
    const std::size_t group = n % 20 == 3 ? 0 : 1;
    calls.push_back([&first, &second, group, n] {
      (group == 0 ? first : second).seen.push_back("call " + std::to_string(n));
    });
    relay.run_in(group, calls.back());
    if (group == 0) expected_first.push_back("call " + std::to_string(n));
    // What came before the call is replayed; what comes after need not be.
    const std::size_t at = relay.position();
    relay.wait_for(at);
    if (group == 0) {
      ASSERT_EQ(first.seen.back(), "call " + std::to_string(n));
    }
  }
  relay.stop();
  EXPECT_EQ(first.seen, expected_first);
  EXPECT_EQ(second.seen.size(), 400u + 20u);
}

TEST(EventRelay, WithoutWorkersEachEventIsToldAtOnce) {
  Recorder to;
  {
    EventRelay relay({&to}, 256, 2);
    for (int n = 0; n < 12; ++n) {
      tell(relay, n);
      ASSERT_EQ(to.seen.size(), static_cast<std::size_t>(n + 1));
    }
    // Stopped, the same.
    relay.start();
    relay.stop();
    tell(relay, 12);
    EXPECT_EQ(to.seen.size(), 13u);
  }
  EXPECT_EQ(to.seen, told_directly(13));
}

TEST(EventRelay, WhatIsStillQueuedReachesTheListenersWhenTheRelayGoes) {
  // As when a run unwinds past every drain: no event is lost.
  Recorder to;
  {
    EventRelay relay({&to}, 512, 4);
    relay.start();
    for (int n = 0; n < 1000; ++n) tell(relay, n);
  }
  EXPECT_EQ(to.seen, told_directly(1000));
}

// Throws at its `fail_at`th transfer.
struct Failing : Recorder {
  int transfers = 0;
  int fail_at;
  explicit Failing(int at) : fail_at(at) {}
  void transferred(const TransferEvent& e) override {
    if (++transfers == fail_at) throw std::runtime_error("listener failed");
    Recorder::transferred(e);
  }
};

TEST(EventRelay, AListenersFailureIsThrownOnceToTheTellerAndSparesTheOtherGroups) {
  Failing failing(3);
  Recorder other;
  EventRelay relay({&failing, &other}, 256, 2);
  relay.start();
  int thrown = 0;
  int told = 0;  // the event that meets the failure is not taken
  try {
    for (int n = 0; n < 400; ++n) {
      tell(relay, n);
      told = n + 1;
    }
    relay.drain();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "listener failed");
    ++thrown;
  }
  EXPECT_EQ(thrown, 1);
  // Later drains and the stop do not throw it again, and do not hang.
  relay.drain();
  relay.stop();
  // The other group saw every event taken, once; the failing one those
  // before its failure (the third transfer is event 14), and nothing after.
  const std::vector<std::string> all = told_directly(told);
  EXPECT_EQ(other.seen, all);
  EXPECT_EQ(failing.seen, std::vector<std::string>(all.begin(), all.begin() + 14));
}

}  // namespace
