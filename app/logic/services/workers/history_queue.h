#pragma once
// The one queue of daily price-history requests: 64 at a time, many senders, served by
// the price-history worker one request at a time in arrival order. Sends never wait; the
// window's sends past the bound wait their turn, and only a closed queue refuses them. The start-up backfill,
// far longer than the bound, waits in a backlog of its own behind every other request. The window's three
// ways to ask (ordinary window loads with de-duplication, stale refreshes, forced full fetches) are built
// here once, at start-up.
//
// HistoryRequest is the one request record: the worker's "forced" flag is `mode ==
// kModeForced`, its "origin" is `mode`, and a request with `is_refresh` set never gets a
// forced repair.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/logic/window/mailbox/ui_mailbox.h"
#include "core/datetime.h"
#include "core/result.h"
#include "data/clock.h"
#include "data/repo/repository.h"
#include "data/runtime.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::services {

inline constexpr uint8_t kModeOrdinary = 0;
inline constexpr uint8_t kModeForced = 2;

struct HistoryRequest {
  std::string security_id;
  std::string ticker;
  // The window's request generation and its value when the request was made: a later
  // raise makes the request's bars worthless.
  std::shared_ptr<const std::atomic<uint64_t>> generation;
  uint64_t generation_at_enqueue = 0;
  core::Instant from{};
  core::Instant to{};
  std::optional<core::Instant> history_start_hint;
  bool is_refresh = false;
  uint8_t mode = kModeOrdinary;
  // Sent by the background (the start-up backfill), not for something the person opened:
  // its failures raise no toast.
  bool background = false;
  // The window's requests are numbered as sent (from 1), so a read's answer can be told
  // from an earlier request's; 0: not numbered.
  uint64_t ask = 0;

  bool forced() const { return mode == kModeForced; }
};

enum class SendError : uint8_t { Full, Closed };
std::string_view send_error_text(SendError e);  // "full", "closed"

inline constexpr size_t kHistoryQueueCapacity = 64;
// How many backlog requests one pass of the worker takes.
inline constexpr size_t kBacklogBatch = 4;

// The queue itself; senders and the worker share it. The worker holds no thread while
// the queue is empty: the send that finds it idle schedules the worker's next pass.
class HistoryQueue {
 public:
  explicit HistoryQueue(size_t capacity = kHistoryQueueCapacity) : capacity_(capacity) {}

  Result<Unit, SendError> try_send(HistoryRequest request);
  // Never refused for room: past the bound the request waits its turn behind the others
  // (a sweep over many securities); refused only when closed.
  Result<Unit, SendError> send(HistoryRequest request);
  // The same for many at once: queued in order, and while held their window requests are
  // handed on together.
  Result<Unit, SendError> send_all(std::vector<HistoryRequest> requests);
  // Puts requests back at the head of the queue, in their order, without scheduling the
  // consumer: it holds them while it waits to try again and takes them up itself.
  void put_back(std::vector<HistoryRequest> requests);
  // While held (the consumer waits for the network), a window's requests (those with a
  // generation) are also handed to `arrival` as they are queued, so stored data can be
  // shown; the requests of one send, or those waiting when the hold begins, in one call.
  void hold(bool held);
  using HeldArrival = std::function<void(std::vector<HistoryRequest>)>;
  void set_held_arrival(HeldArrival arrival);
  // Requests sent in bulk (the start-up backfill) are never refused for room: they wait in a
  // backlog of their own, handed out a few at a time and only when nothing else waits, so a
  // long list neither loses its tail nor crowds out the window's own requests.
  Result<Unit, SendError> send_backlog(std::vector<HistoryRequest> requests);
  // Installs the consumer's pass; scheduled at once when requests are already waiting.
  void set_consumer(std::function<void()> schedule);
  // Every request waiting now, or, when none does, the backlog's next few. When neither
  // waits the consumer counts as idle, so the next send schedules it again.
  std::vector<HistoryRequest> take_waiting_or_idle();
  // Refuses later sends.
  void close();
  size_t waiting() const;  // the overflow and the backlog included

 private:
  const size_t capacity_;
  mutable std::mutex mu_;
  std::deque<HistoryRequest> items_;
  std::deque<HistoryRequest> overflow_;  // sent past the bound, next in line
  std::deque<HistoryRequest> backlog_;
  std::function<void()> schedule_;
  bool idle_ = true;
  bool closed_ = false;
  bool held_ = false;
  HeldArrival held_arrival_;
};

// De-duplication of ordinary requests: (security id, from seconds, to seconds) to the
// monotonic instant it was last sent and its ask number (0: not numbered).
using RecentRequestKey = std::tuple<std::string, int64_t, int64_t>;
struct RecentRequest {
  data::Clock::TimePoint sent;
  uint64_t ask = 0;
};
using RecentRequests = window::Locked<std::map<RecentRequestKey, RecentRequest>>;

inline constexpr std::chrono::milliseconds kDuplicateWindow{200};
inline constexpr std::chrono::hours kForcedWindow{24 * 1855};

// Unix seconds of an instant, rounded down.
int64_t unix_seconds(core::Instant t);

using HistoryItems = std::vector<std::pair<std::string, std::string>>;  // (security id, ticker)

// What the three operations need; created once at start-up.
struct HistoryEnqueueContext {
  std::shared_ptr<HistoryQueue> queue;
  std::shared_ptr<std::atomic<uint64_t>> generation;  // starts at 1
  std::shared_ptr<std::atomic<uint64_t>> asks;        // the last ask number given; null: none
  // The newest ask whose answer the window voided (the stored data moved meanwhile): an ask
  // up to it is no duplicate of a new one, which is sent however soon. Null: none voided.
  std::shared_ptr<std::atomic<uint64_t>> voided;
  std::shared_ptr<RecentRequests> recent = std::make_shared<RecentRequests>();
  std::shared_ptr<window::SharedIdSet> unavailable_markers;  // shared with the worker
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();
  data::RuntimeHandle runtime;                   // runs the marker clean-ups
  std::shared_ptr<data::SqliteRepository> repo;  // null: no database
};

// The ordinary request for a window: duplicates within 200 ms dropped, the history start
// as a hint, the generation attached.
void enqueue_history_fetch(const HistoryEnqueueContext& ctx, const state::AppState& s, HistoryItems items,
                           core::Instant from, core::Instant to);
// The same for a caller off the main thread, which cannot read the window's history
// starts: `hint` gives them (empty: no hint).
using HistoryStartHint = std::function<std::optional<core::Instant>(const std::string& security_id)>;
void enqueue_history_fetch(const HistoryEnqueueContext& ctx, const HistoryStartHint& hint, HistoryItems items,
                           core::Instant from, core::Instant to);
// A refresh of series found stale: no de-duplication, no hint, no generation.
void enqueue_stale_history_refresh(const HistoryEnqueueContext& ctx, HistoryItems items, core::Instant from,
                                   core::Instant to);
// A forced fetch of the last 1,855 days that first forgets every unavailable marker of
// the securities.
void enqueue_forced_history_fetch(const HistoryEnqueueContext& ctx, const state::AppState& s,
                                  HistoryItems items);

// The three operations as closures over one context, for the window and its views.
struct HistoryEnqueue {
  std::function<void(HistoryItems, core::Instant, core::Instant)> fetch;
  std::function<void(HistoryItems, core::Instant, core::Instant)> stale_refresh;
  std::function<void(HistoryItems)> forced_fetch;
};
HistoryEnqueue make_history_enqueue(HistoryEnqueueContext ctx, state::AppState s);

}  // namespace vek::app::services
