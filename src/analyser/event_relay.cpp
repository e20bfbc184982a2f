#include "analyser/event_relay.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "console/worker_thread.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Bounded busy waits before a side sleeps: a few microseconds.
constexpr int kSpins = 200;

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// A record in a block: this head, the event's fixed bytes, the bytes of its
// names in the order put, padded to a multiple of 8.
struct RecordHead {
  std::uint32_t kind;
  std::uint32_t size;  // of the whole record
};
constexpr std::size_t kRecordAlign = 8;

static_assert(std::is_trivially_copyable_v<ConnectEvent> && std::is_trivially_copyable_v<DisconnectEvent> &&
              std::is_trivially_copyable_v<TransferEvent> && std::is_trivially_copyable_v<AbortEvent> &&
              std::is_trivially_copyable_v<AccessoryEvent>);

// The next `size` bytes of a record's names, as a name.
std::string_view take(const char*& text, std::size_t size) {
  const std::string_view view(text, size);
  text += size;
  return view;
}

template <class Event>
Event event_at(const unsigned char* fixed) {
  Event e;
  std::memcpy(&e, fixed, sizeof e);
  return e;
}

// The blocks are filled here and read by the workers on other processors.
// Written the usual way, every line of a block that comes round again would
// first be claimed back from the processors that read it, which cost the
// analysis more than the copying itself; streaming stores write around the
// cache instead. A record is put together on the stack and streamed out.
#if defined(__x86_64__)
constexpr bool kStreamedRecords = true;
constexpr std::size_t kMaxStreamedRecord = 512;
void stream_out(unsigned char* to, const unsigned char* from, std::size_t size) {
  for (std::size_t i = 0; i < size; i += 8) {
    long long word;
    std::memcpy(&word, from + i, 8);
    _mm_stream_si64(reinterpret_cast<long long*>(to + i), word);
  }
}
// Streaming stores are not ordered with the others: done before a block is handed over.
void streamed_stores_done() { _mm_sfence(); }
#else
constexpr bool kStreamedRecords = false;
constexpr std::size_t kMaxStreamedRecord = 8;
void stream_out(unsigned char* to, const unsigned char* from, std::size_t size) { std::memcpy(to, from, size); }
void streamed_stores_done() {}
#endif

// Puts a record together at `at`.
void compose(unsigned char* at, const RecordHead& head, const void* fixed, std::size_t fixed_size,
             std::initializer_list<std::string_view> texts) {
  std::memcpy(at, &head, sizeof head);
  std::memcpy(at + sizeof head, fixed, fixed_size);
  unsigned char* text = at + sizeof head + fixed_size;
  for (std::string_view t : texts) {
    if (!t.empty()) std::memcpy(text, t.data(), t.size());
    text += t.size();
  }
}

// A call run by one group's worker.
struct CallRecord {
  std::size_t group;
  const std::function<void()>* work;
};

const char* text_after(const unsigned char* fixed, std::size_t fixed_size) {
  return reinterpret_cast<const char*>(fixed + fixed_size);
}

// A transfer or an abort with its file and protocol names, which follow it.
template <class Event>
Event file_event_at(const unsigned char* fixed) {
  auto e = event_at<Event>(fixed);
  const char* text = text_after(fixed, sizeof e);
  e.file = take(text, e.file.size());
  e.protocol = take(text, e.protocol.size());
  return e;
}

}  // namespace

EventRelay::EventRelay(std::vector<ClassifiedEvents*> groups, std::size_t block_bytes, std::size_t blocks)
    : groups_(std::move(groups)), block_bytes_(block_bytes), blocks_(std::max<std::size_t>(blocks, 2)) {
  for (Block& b : blocks_) b.bytes = std::make_unique<unsigned char[]>(block_bytes_);
  filling_ = &blocks_[0];
}

EventRelay::~EventRelay() {
  try {
    stop();
  } catch (...) {
    // Unwinding already: the run ends with the failure that caused it.
  }
}

void EventRelay::start() {
  states_ = std::make_unique<WorkerState[]>(groups_.size());
  // The listeners write the exports: a file size limit acts on them as in line.
  for (std::size_t w = 0; w < groups_.size(); ++w)
    workers_.push_back(console::start_file_writer([this, w] { replay_blocks(w); }));
}

void EventRelay::stop() {
  if (workers_.empty()) return;
  std::exception_ptr thrown;
  try {
    drain();
  } catch (...) {
    thrown = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  to_workers_.notify_all();
  for (std::thread& w : workers_) w.join();
  workers_.clear();
  if (thrown) std::rethrow_exception(thrown);
}

std::size_t EventRelay::least_done() const {
  std::size_t least = states_[0].done.load();
  for (std::size_t w = 1; w < groups_.size(); ++w) least = std::min(least, states_[w].done.load());
  return least;
}

void EventRelay::rethrow_failure() {
  if (!failed_.load()) return;
  std::exception_ptr failure;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failure = std::exchange(failure_, nullptr);
    failed_.store(false);
  }
  if (failure) std::rethrow_exception(failure);
}

void EventRelay::wake_workers() {
  // A worker counts itself before it looks at `filled_` a last time: when
  // none is counted here, each will see the block handed over.
  const std::size_t sleeping = sleeping_.load();
  if (sleeping == 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // One wakes, and wakes the others: the analysis pays for one.
    wake_others_ = sleeping > 1;
  }
  to_workers_.notify_one();
}

template <class Ready>
void EventRelay::wait_until(Ready ready) {
  for (int spin = 0; spin < kSpins; ++spin) {
    if (ready()) return;
    cpu_relax();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  main_sleeping_.store(true);
  to_main_.wait(lock, ready);
  main_sleeping_.store(false);
}

void EventRelay::hand_over(bool wait_for_room) {
  const std::size_t filled = filled_.load(std::memory_order_relaxed) + 1;
  streamed_stores_done();
  filled_.store(filled);
  wake_workers();
  // Every worker must be past the block that comes round again.
  if (wait_for_room)
    wait_until([&] { return least_done() + blocks_.size() > filled; });
  else
    wait_until([&] { return least_done() == filled; });
  filling_ = &blocks_[filled % blocks_.size()];
  filling_->used = 0;
}

void EventRelay::drain() {
  if (settled_ || workers_.empty()) return;
  if (filling_->used > 0) {
    hand_over(false);
  } else {
    const std::size_t filled = filled_.load(std::memory_order_relaxed);
    wait_until([&] { return least_done() == filled; });
  }
  settled_ = true;
  rethrow_failure();
}

std::size_t EventRelay::position() const {
  // Only this thread moves `filled_`.
  return filled_.load(std::memory_order_relaxed) + (filling_->used > 0 ? 1 : 0);
}

void EventRelay::wait_for(std::size_t position) {
  if (workers_.empty()) return;
  // What the position covers may still be in the filling block.
  if (position > filled_.load(std::memory_order_relaxed) && filling_->used > 0) hand_over(true);
  wait_until([&] { return least_done() >= position; });
  if (least_done() == filled_.load(std::memory_order_relaxed) && filling_->used == 0) settled_ = true;
  rethrow_failure();
}

void EventRelay::run_in(std::size_t group, const std::function<void()>& work) {
  const CallRecord call{group, &work};
  if (!workers_.empty() && put(Kind::Call, &call, sizeof call, {})) return;
  drain();
  work();
}

bool EventRelay::put(Kind kind, const void* fixed, std::size_t fixed_size,
                     std::initializer_list<std::string_view> texts) {
  std::size_t size = sizeof(RecordHead) + fixed_size;
  for (std::string_view t : texts) size += t.size();
  size = (size + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
  if (size > block_bytes_) return false;
  if (filling_->used + size > block_bytes_) {
    hand_over(true);
    rethrow_failure();
  }
  unsigned char* at = filling_->bytes.get() + filling_->used;
  const RecordHead head{static_cast<std::uint32_t>(kind), static_cast<std::uint32_t>(size)};
  if constexpr (kStreamedRecords) {
    if (size <= kMaxStreamedRecord) {
      alignas(8) unsigned char record[kMaxStreamedRecord];
      std::memset(record + size - kRecordAlign, 0, kRecordAlign);  // the padding too
      compose(record, head, fixed, fixed_size, texts);
      stream_out(at, record, size);
    } else {
      compose(at, head, fixed, fixed_size, texts);
    }
  } else {
    compose(at, head, fixed, fixed_size, texts);
  }
  filling_->used += size;
  settled_ = false;
  return true;
}

template <class Event, class Tell>
void EventRelay::relay(Kind kind, const Event& e, std::initializer_list<std::string_view> texts, Tell tell) {
  // Without workers (never started, or stopped), or too large for a block
  // (names come from one log line: only a tiny block refuses one), the
  // event is told at once, after everything queued before it.
  if (!workers_.empty() && put(kind, &e, sizeof e, texts)) return;
  drain();
  for (ClassifiedEvents* group : groups_) tell(*group);
}

void EventRelay::connected(const ConnectEvent& e) {
  relay(Kind::Connect, e, {e.service, e.number}, [&](ClassifiedEvents& to) { to.connected(e); });
}
void EventRelay::rate_changed(std::int64_t rate) {
  relay(Kind::Rate, rate, {}, [&](ClassifiedEvents& to) { to.rate_changed(rate); });
}
void EventRelay::disconnected(const DisconnectEvent& e) {
  relay(Kind::Disconnect, e, {}, [&](ClassifiedEvents& to) { to.disconnected(e); });
}
void EventRelay::transferred(const TransferEvent& e) {
  relay(Kind::Transfer, e, {e.file, e.protocol}, [&](ClassifiedEvents& to) { to.transferred(e); });
}
void EventRelay::aborted(const AbortEvent& e) {
  relay(Kind::Abort, e, {e.file, e.protocol}, [&](ClassifiedEvents& to) { to.aborted(e); });
}
void EventRelay::accessory_run(const AccessoryEvent& e) {
  relay(Kind::Accessory, e, {e.name, e.file}, [&](ClassifiedEvents& to) { to.accessory_run(e); });
}

void EventRelay::replay(const Block& block, std::size_t worker) {
  ClassifiedEvents& to = *groups_[worker];
  const unsigned char* at = block.bytes.get();
  const unsigned char* const end = at + block.used;
  while (at < end) {
    RecordHead head;
    std::memcpy(&head, at, sizeof head);
    const unsigned char* fixed = at + sizeof head;
    switch (static_cast<Kind>(head.kind)) {
      case Kind::Connect: {
        auto e = event_at<ConnectEvent>(fixed);
        const char* text = text_after(fixed, sizeof e);
        e.service = take(text, e.service.size());
        e.number = take(text, e.number.size());
        to.connected(e);
        break;
      }
      case Kind::Rate:
        to.rate_changed(event_at<std::int64_t>(fixed));
        break;
      case Kind::Disconnect:
        to.disconnected(event_at<DisconnectEvent>(fixed));
        break;
      case Kind::Transfer:
        to.transferred(file_event_at<TransferEvent>(fixed));
        break;
      case Kind::Abort:
        to.aborted(file_event_at<AbortEvent>(fixed));
        break;
      case Kind::Accessory: {
        auto e = event_at<AccessoryEvent>(fixed);
        const char* text = text_after(fixed, sizeof e);
        e.name = take(text, e.name.size());
        e.file = take(text, e.file.size());
        to.accessory_run(e);
        break;
      }
      case Kind::Call: {
        const auto call = event_at<CallRecord>(fixed);
        if (call.group == worker) (*call.work)();
        break;
      }
    }
    at += head.size;
  }
}

bool EventRelay::await_block(std::size_t seq) {
  // The next block often comes within a few microseconds: sleeping and
  // being woken would cost the analysis a system call.
  for (int spin = 0; spin < kSpins; ++spin) {
    if (filled_.load() > seq) return true;
    cpu_relax();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  sleeping_.fetch_add(1);
  to_workers_.wait(lock, [&] { return filled_.load() > seq || closing_; });
  sleeping_.fetch_sub(1);
  if (wake_others_) {
    wake_others_ = false;
    to_workers_.notify_all();
  }
  return filled_.load() > seq;  // else closing, and everything replayed
}

void EventRelay::replay_blocks(std::size_t worker) {
  WorkerState& state = states_[worker];
  for (std::size_t seq = 0; await_block(seq);) {
    if (!state.broken) {
      try {
        replay(blocks_[seq % blocks_.size()], worker);
      } catch (...) {
        state.broken = true;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        failed_.store(true);
      }
    }
    state.done.store(++seq);
    // The main thread says it sleeps before it looks a last time.
    if (main_sleeping_.load()) {
      { std::lock_guard<std::mutex> lock(mutex_); }
      to_main_.notify_one();
    }
  }
}
