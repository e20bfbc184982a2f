// The classified events on their way to the sinks that take them, replayed
// in a worker thread so that the analysis does not wait on the exports'
// ledgers and rows. Each event is copied (its fields and the bytes of its
// names, which live in the line buffer only for the line) into one of a few
// reusable blocks; a worker per group of listeners replays every block in
// order, with the same calls and values the handlers made. When every block
// is full the analysis waits, so memory stays a few blocks however long the
// log is.
//
// The drain rule: before the main thread calls a sink for anything else (a
// month starts, passes or ends, the run finishes), it drains the relay, so
// that each sink sees its calls in the order of a run without it and every
// failure is decided where it always was. Or the call itself rides in the
// blocks (`run_in`), run by the group's worker after the events before it.
//
//   EventRelay relay({&exports, &archive});  // groups share nothing
//   relay.start();
//   handlers tell `relay` ...; relay.drain(); sink->write_month(...);
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "stats/classified_events.h"

// Tells each of its listeners in turn: a group of listeners that share
// what they keep of the events.
class EventFan final : public ClassifiedEvents {
 public:
  std::vector<ClassifiedEvents*> listeners;
  void connected(const ConnectEvent& e) override {
    for (ClassifiedEvents* l : listeners) l->connected(e);
  }
  void rate_changed(std::int64_t rate) override {
    for (ClassifiedEvents* l : listeners) l->rate_changed(rate);
  }
  void disconnected(const DisconnectEvent& e) override {
    for (ClassifiedEvents* l : listeners) l->disconnected(e);
  }
  void transferred(const TransferEvent& e) override {
    for (ClassifiedEvents* l : listeners) l->transferred(e);
  }
  void aborted(const AbortEvent& e) override {
    for (ClassifiedEvents* l : listeners) l->aborted(e);
  }
  void accessory_run(const AccessoryEvent& e) override {
    for (ClassifiedEvents* l : listeners) l->accessory_run(e);
  }
};

class EventRelay final : public ClassifiedEvents {
 public:
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  static constexpr std::size_t kBlocks = 4;

  // Each group is replayed by a thread of its own, so groups must share no
  // state; a group's listeners see its events in the order told.
  explicit EventRelay(std::vector<ClassifiedEvents*> groups, std::size_t block_bytes = kBlockBytes,
                      std::size_t blocks = kBlocks);
  EventRelay(const EventRelay&) = delete;
  EventRelay& operator=(const EventRelay&) = delete;
  // Replays what is still queued (a listener's failure is then dropped) and
  // ends the threads.
  ~EventRelay();

  // Starts the workers (every signal blocked in them).
  void start();
  // Returns once every event told so far has been replayed. What a listener
  // threw there is thrown here (or from the next event told), once.
  void drain();
  // Drains and ends the workers; later events would be lost, so none may come.
  void stop();

  // Has the worker of `group` run `work` after the events told before it
  // (at once when there are no workers). `work` must live until a drain, or
  // a wait_for a position taken after this, returns. What it throws is
  // thrown as a listener's throw is.
  void run_in(std::size_t group, const std::function<void()>& work);
  // Where the telling stands now: wait_for(p) returns once everything told
  // before p was taken has been replayed, without waiting for what came after.
  std::size_t position() const;
  void wait_for(std::size_t position);

  void connected(const ConnectEvent& e) override;
  void rate_changed(std::int64_t rate) override;
  void disconnected(const DisconnectEvent& e) override;
  void transferred(const TransferEvent& e) override;
  void aborted(const AbortEvent& e) override;
  void accessory_run(const AccessoryEvent& e) override;

 private:
  enum class Kind : std::uint32_t { Connect, Rate, Disconnect, Transfer, Abort, Accessory, Call };
  struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t used = 0;
  };

  // Queues the event, or has `tell` tell it to every group at once.
  template <class Event, class Tell>
  void relay(Kind kind, const Event& e, std::initializer_list<std::string_view> texts, Tell tell);
  // Copies the event's `fixed` bytes and then `texts` into the filling
  // block; false when the record would not fit an empty one.
  bool put(Kind kind, const void* fixed, std::size_t fixed_size, std::initializer_list<std::string_view> texts);
  // Hands the filling block to the workers; with `wait_for_room`, waits
  // until the next one is free.
  void hand_over(bool wait_for_room);
  // Wakes the workers that sleep, if any.
  void wake_workers();
  // Returns once `ready()` holds, sleeping only after a short spin.
  template <class Ready>
  void wait_until(Ready ready);
  // Whether a block past `seq` is handed over, sleeping for one when none
  // comes soon; false once closing with none left.
  bool await_block(std::size_t seq);
  void rethrow_failure();
  std::size_t least_done() const;
  void replay_blocks(std::size_t worker);
  void replay(const Block& block, std::size_t worker);

  // A worker's progress, on a cache line of its own: the main thread reads
  // it while the worker moves it.
  struct alignas(64) WorkerState {
    std::atomic<std::size_t> done{0};  // blocks replayed so far
    bool broken = false;  // the worker's: a listener of the group threw, its later events are skipped
  };

  std::vector<ClassifiedEvents*> groups_;
  std::size_t block_bytes_;
  std::vector<Block> blocks_;
  std::vector<std::thread> workers_;
  std::unique_ptr<WorkerState[]> states_;
  // The main thread's: the block being filled is blocks_[filled_ % size].
  Block* filling_ = nullptr;
  bool settled_ = true;  // nothing told since the last drain
  // The hand-over goes through atomics; the mutex is taken only to sleep
  // or to wake a side that said it sleeps (it says so before it looks a
  // last time, so no wake-up is lost), and for the failure.
  alignas(64) std::atomic<std::size_t> filled_{0};  // blocks handed over so far; moved by the main thread
  std::atomic<std::size_t> sleeping_{0};            // workers asleep or about to be
  std::atomic<bool> main_sleeping_{false};
  std::atomic<bool> failed_{false};  // failure_ is set
  std::mutex mutex_;
  std::condition_variable to_workers_, to_main_;
  // Guarded by mutex_:
  std::exception_ptr failure_;   // the first throw, until it is thrown on the main thread
  bool wake_others_ = false;
  bool closing_ = false;
};
