/*
 * Holds price-history requests between many senders and one consumer, and builds the ones the
 * window asks for. A send appends under the queue's mutex and, if the consumer was idle, runs the
 * schedule callback once the lock is released. The consumer calls take_waiting_or_idle until a
 * batch comes back empty, which marks it idle again. The enqueue functions fill in the requests
 * and hand them to the queue.
 */
#include "app/logic/services/workers/history_queue.h"

#include <vector>

#include "app/logic/window/state/app_state.h"
#include "data/repo/quotes.h"
#include "log/log.h"

namespace vek::app::services {

namespace {
constexpr std::string_view kLogTarget = "vek";

// A sweep longer than the queue's bound waits its turn; only a closed queue (the window
// is going) refuses, and that is said once for the call.
void send_or_warn(HistoryQueue& queue, HistoryRequest request, std::string_view message, bool& warned) {
  auto sent = queue.send(std::move(request));
  if (!sent && !warned) {
    warned = true;
    log::warn(kLogTarget, message, {{"error", std::string(send_error_text(sent.error()))}});
  }
}

core::Instant queue_now_utc(const data::Clock& clock) {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.wall());
}

// A duplicate is a key sent less than 200 ms ago, or stamped after now.
bool fresh(data::Clock::TimePoint stamped, data::Clock::TimePoint now) {
  // The second case can arise between threads: another caller may stamp a key after this one read
  // its clock. A key sent 150 ms ago is still a duplicate, one sent exactly 200 ms ago is not.
  return stamped > now || now - stamped < kDuplicateWindow;
}
}  // namespace

std::string_view send_error_text(SendError e) { return e == SendError::Full ? "full" : "closed"; }

int64_t unix_seconds(core::Instant t) {
  // Floor, not truncation, so instants before 1970 round down too: -0.5 s gives -1. Starts of 10.2
  // s and 10.9 s both give 10 and so look equal in a de-duplication key.
  return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

Result<Unit, SendError> HistoryQueue::try_send(HistoryRequest request) {
  std::function<void()> schedule;
  {
    std::lock_guard lock(mu_);
    if (closed_) return Err(SendError::Closed);
    if (items_.size() >= capacity_) return Err(SendError::Full);
    items_.push_back(std::move(request));
    if (idle_ && schedule_) {
      idle_ = false;
      schedule = schedule_;
    }
  }
  // Called without the lock: mu_ is not recursive, so a callback that came back into the queue
  // while it was held would deadlock.
  if (schedule) schedule();
  return Unit{};
}

Result<Unit, SendError> HistoryQueue::send(HistoryRequest request) {
  std::vector<HistoryRequest> one;
  one.push_back(std::move(request));
  return send_all(std::move(one));
}

Result<Unit, SendError> HistoryQueue::send_all(std::vector<HistoryRequest> requests) {
  std::function<void()> schedule;
  HeldArrival arrival;
  std::vector<HistoryRequest> seen;
  {
    std::lock_guard lock(mu_);
    if (closed_) return Err(SendError::Closed);
    for (HistoryRequest& request : requests) {
      if (held_ && held_arrival_ && request.generation) seen.push_back(request);
      // Once anything has overflowed, later requests must follow it there, or they would overtake
      // it. With 64 places and an empty queue, a send of 70 puts 64 in items_ and 6 in overflow_.
      if (items_.size() >= capacity_ || !overflow_.empty())
        overflow_.push_back(std::move(request));
      else
        items_.push_back(std::move(request));
    }
    if (!seen.empty()) arrival = held_arrival_;
    // The loop moved from the elements but left the vector's size alone, so this still tells
    // whether anything was sent.
    if (idle_ && schedule_ && !requests.empty()) {
      idle_ = false;
      schedule = schedule_;
    }
  }
  if (schedule) schedule();
  if (arrival) arrival(std::move(seen));
  return Unit{};
}

void HistoryQueue::hold(bool held) {
  HeldArrival arrival;
  std::vector<HistoryRequest> waiting;
  {
    std::lock_guard lock(mu_);
    // A request the window sent just before the hold began waits behind the held batch for
    // the source to come back; it is shown its stored data now, as a later one would be.
    if (held && !held_ && held_arrival_) {
      // Reached only when the hold begins, so the hold(true) after each failed try does not hand
      // the same requests over again. Copies go out; the originals stay queued.
      for (const auto* line : {&items_, &overflow_})
        for (const HistoryRequest& r : *line)
          if (r.generation && !r.background) waiting.push_back(r);
      if (!waiting.empty()) arrival = held_arrival_;
    }
    held_ = held;
  }
  if (arrival) arrival(std::move(waiting));
}

void HistoryQueue::set_held_arrival(HeldArrival arrival) {
  std::lock_guard lock(mu_);
  held_arrival_ = std::move(arrival);
}

void HistoryQueue::put_back(std::vector<HistoryRequest> requests) {
  std::lock_guard lock(mu_);
  // Walking backwards keeps the order: a, b, c are pushed as c, b, a, leaving a first. The bound
  // is not applied here.
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) items_.push_front(std::move(*it));
  // Keeps new sends from scheduling a pass while the consumer waits out its back-off.
  idle_ = false;
}

Result<Unit, SendError> HistoryQueue::send_backlog(std::vector<HistoryRequest> requests) {
  std::function<void()> schedule;
  {
    std::lock_guard lock(mu_);
    if (closed_) return Err(SendError::Closed);
    for (HistoryRequest& r : requests) backlog_.push_back(std::move(r));
    if (idle_ && schedule_ && !backlog_.empty()) {
      idle_ = false;
      schedule = schedule_;
    }
  }
  if (schedule) schedule();
  return Unit{};
}

void HistoryQueue::set_consumer(std::function<void()> schedule) {
  std::function<void()> now;
  {
    std::lock_guard lock(mu_);
    schedule_ = std::move(schedule);
    if (idle_ && (!items_.empty() || !backlog_.empty()) && schedule_) {
      idle_ = false;
      now = schedule_;
    }
  }
  if (now) now();
}

std::vector<HistoryRequest> HistoryQueue::take_waiting_or_idle() {
  std::lock_guard lock(mu_);
  std::vector<HistoryRequest> out(std::make_move_iterator(items_.begin()),
                                  std::make_move_iterator(items_.end()));
  items_.clear();
  // Refilled after the take, so overflowed requests come with the next batch, still in order: with
  // 64 and 6 waiting, one call returns 64, the next 6.
  while (items_.size() < capacity_ && !overflow_.empty()) {
    items_.push_back(std::move(overflow_.front()));
    overflow_.pop_front();
  }
  // The backlog is touched only when the batch would be empty; ten requests there leave as 4, 4
  // and 2 if nothing else arrives.
  if (out.empty()) {
    while (out.size() < kBacklogBatch && !backlog_.empty()) {
      out.push_back(std::move(backlog_.front()));
      backlog_.pop_front();
    }
  }
  // Set under the same lock that found nothing waiting, so a send is either seen by this call or
  // finds idle_ true and schedules a new pass.
  if (out.empty()) idle_ = true;
  return out;
}

void HistoryQueue::close() {
  std::lock_guard lock(mu_);
  closed_ = true;
}

size_t HistoryQueue::waiting() const {
  std::lock_guard lock(mu_);
  return items_.size() + overflow_.size() + backlog_.size();
}

void enqueue_history_fetch(const HistoryEnqueueContext& ctx, const state::AppState& s, HistoryItems items,
                           core::Instant from, core::Instant to) {
  const auto hint = [&s](const std::string& security_id) {
    return s.history.first_dates.with_untracked(
        [&](const state::FirstHistoryDates& starts) -> std::optional<core::Instant> {
          auto it = starts->find(security_id);
          if (it == starts->end()) return std::nullopt;
          return std::chrono::floor<std::chrono::seconds>(it->second);
        });
  };
  enqueue_history_fetch(ctx, HistoryStartHint(hint), std::move(items), from, to);
}

void enqueue_history_fetch(const HistoryEnqueueContext& ctx, const HistoryStartHint& start_hint,
                           HistoryItems items, core::Instant from, core::Instant to) {
  // Read once for the call, so its requests all carry one generation; the worker discards fetched
  // bars when the counter has since risen above it.
  const uint64_t generation = ctx.generation ? ctx.generation->load(std::memory_order_acquire) : 0;
  const auto now = ctx.clock->now();
  const uint64_t voided = ctx.voided ? ctx.voided->load() : 0;
  {
    std::lock_guard lock(ctx.recent->mu);
    std::erase_if(ctx.recent->value, [&](const auto& entry) { return !fresh(entry.second.sent, now); });
  }
  std::vector<HistoryRequest> requests;
  requests.reserve(items.size());
  for (auto& [security_id, ticker] : items) {
    RecentRequestKey key{security_id, unix_seconds(from), unix_seconds(to)};
    uint64_t ask = 0;
    {
      std::lock_guard lock(ctx.recent->mu);
      auto found = ctx.recent->value.find(key);
      // A recent send is a duplicate only if its answer still stands: with voided at 7, an entry
      // numbered 5 is asked again even after 50 ms, one numbered 8 is not. Unnumbered entries go
      // by time alone.
      if (found != ctx.recent->value.end() && fresh(found->second.sent, now) &&
          (found->second.ask == 0 || found->second.ask > voided))
        continue;
      if (ctx.asks) ask = ctx.asks->fetch_add(1) + 1;
      // Recorded under the same lock as the lookup, so two threads asking at once do not both miss
      // it.
      ctx.recent->value.insert_or_assign(std::move(key), RecentRequest{now, ask});
    }
    std::optional<core::Instant> hint = start_hint ? start_hint(security_id) : std::nullopt;
    HistoryRequest request{
        std::move(security_id), std::move(ticker), ctx.generation, generation, from, to, hint, false,
        kModeOrdinary};
    request.ask = ask;
    requests.push_back(std::move(request));
  }
  if (requests.empty()) return;
  // One send: offline, the stored series of all of them reach the window in one write.
  auto sent = ctx.queue->send_all(std::move(requests));
  if (!sent)
    log::warn(kLogTarget, "history fetch queue full or closed",
              {{"error", std::string(send_error_text(sent.error()))}});
}

void enqueue_stale_history_refresh(const HistoryEnqueueContext& ctx, HistoryItems items, core::Instant from,
                                   core::Instant to) {
  bool warned = false;
  for (auto& [security_id, ticker] : items) {
    // Without a generation the worker does not drop the answer as superseded, and a held queue
    // does not hand the request on for stored data.
    HistoryRequest request{
        std::move(security_id), std::move(ticker), nullptr, 0, from, to, std::nullopt, true, kModeOrdinary};
    send_or_warn(*ctx.queue, std::move(request), "stale-history refresh queue full or closed", warned);
  }
}

void enqueue_forced_history_fetch(const HistoryEnqueueContext& ctx, const state::AppState& s,
                                  HistoryItems items) {
  if (items.empty()) return;
  s.history.unavailable.update([&](auto& set) {
    for (const auto& item : items) set.erase(item.first);
  });
  if (ctx.unavailable_markers) {
    std::lock_guard lock(ctx.unavailable_markers->mu);
    for (const auto& item : items) ctx.unavailable_markers->value.erase(item.first);
  }
  const core::Instant to = queue_now_utc(*ctx.clock);
  const core::Instant from = to - kForcedWindow;
  bool warned = false;
  for (auto& [security_id, ticker] : items) {
    if (ctx.repo && ctx.runtime.valid()) {
      // The id is copied into the task because the string itself is moved into the request below.
      ctx.runtime.spawn([repo = ctx.repo, id = security_id] {
        auto cleared = data::repo::clear_quote_unavailable(*repo, core::SecurityId(id));
        if (!cleared)
          log::warn(kLogTarget, "clear_unavailable failed for " + id + ": " + cleared.error().fmt());
      });
    }
    // Forced mode passes over the worker's checks for stored coverage and a recent fetch, so
    // stored bars do not stop the request.
    HistoryRequest request{
        std::move(security_id), std::move(ticker), nullptr, 0, from, to, std::nullopt, true, kModeForced};
    send_or_warn(*ctx.queue, std::move(request), "forced history fetch queue full or closed", warned);
  }
}

HistoryEnqueue make_history_enqueue(HistoryEnqueueContext ctx, state::AppState s) {
  // One context behind all three closures: they share the queue, the recent-request map and the
  // counters, and keep them alive.
  auto shared = std::make_shared<const HistoryEnqueueContext>(std::move(ctx));
  return {
      [shared, s](HistoryItems items, core::Instant from, core::Instant to) {
        enqueue_history_fetch(*shared, s, std::move(items), from, to);
      },
      [shared](HistoryItems items, core::Instant from, core::Instant to) {
        enqueue_stale_history_refresh(*shared, std::move(items), from, to);
      },
      [shared, s](HistoryItems items) { enqueue_forced_history_fetch(*shared, s, std::move(items)); },
  };
}

}  // namespace vek::app::services
