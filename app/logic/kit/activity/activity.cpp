/*
 * Builds activity entries, mirrors them to the log and keeps a bounded list of the newest ones.
 * ActivityList::push logs the line, appends a finished entry under the mutex, counts it as unread
 * and then wakes the window, which can collect the news with take_unread or copy the whole list
 * with snapshot. The free functions build and trim entries for callers that keep a list of their
 * own.
 */
#include "app/logic/kit/activity/activity.h"

#include <algorithm>
#include <atomic>

#include "log/log.h"

namespace vek::app::activity {
namespace {

std::atomic<uint64_t> g_sequence{1};

ActivityEntry make_entry(ActivityKind kind, uint8_t outcome, uint8_t state, std::string message,
                         const data::Clock& clock) {
  // The counter is shared by all lists and threads. push draws from it while holding its mutex, so
  // numbers rise in list order but may have gaps.
  const uint64_t sequence = g_sequence.fetch_add(1);
  return {std::move(message), local_time_text(clock.wall()), sequence, outcome, state, kind};
}

struct LogRoute {
  log::Level level;
  std::string_view target;
};

// Failed syncs and fetches move to the ui target at Error level. Imports and resets keep one level
// and target whatever the outcome.
LogRoute route(ActivityKind kind, bool failed) {
  switch (kind) {
    case ActivityKind::Sync:
      return failed ? LogRoute{log::Level::Error, "vek::ui"} : LogRoute{log::Level::Info, "vek::sync"};
    case ActivityKind::Fetch:
      return failed ? LogRoute{log::Level::Error, "vek::ui"} : LogRoute{log::Level::Info, "vek::fetch"};
    case ActivityKind::Import: return {log::Level::Info, "vek::import"};
    case ActivityKind::Reset: return {log::Level::Warn, "vek::reset"};
    case ActivityKind::Ui: break;
  }
  return {failed ? log::Level::Error : log::Level::Info, "vek::ui"};
}

}  // namespace

ActivityEntry activity_entry(ActivityKind kind, std::string message, const data::Clock& clock) {
  return make_entry(kind, kSucceeded, kRunning, std::move(message), clock);
}

ActivityEntry activity_entry_with_outcome(ActivityKind kind, uint8_t outcome, std::string message,
                                          const data::Clock& clock) {
  return make_entry(kind, outcome, kFinished, std::move(message), clock);
}

std::string time_text(const std::tm& local) {
  char buf[16];
  const size_t n = std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
  return std::string(buf, n);
}

std::string local_time_text(std::chrono::system_clock::time_point wall) {
  const std::time_t t = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  // Fills the caller's own struct, so threads formatting times at once do not share a buffer as
  // they could with localtime.
  localtime_r(&t, &local);
  return time_text(local);
}

void log_activity(ActivityKind kind, bool failed, std::string_view message) {
  const LogRoute r = route(kind, failed);
  log::write(r.level, r.target, message);
}

void append_trimmed(std::vector<ActivityEntry>& list, ActivityEntry entry) {
  list.push_back(std::move(entry));
  // With 51 entries this erases exactly the first, the oldest.
  if (list.size() > kMaxEntries) list.erase(list.begin(), list.end() - kMaxEntries);
}

ActivityList::ActivityList(std::shared_ptr<platform::UiWaker> waker, std::shared_ptr<const data::Clock> clock)
    : waker_(std::move(waker)), clock_(clock ? std::move(clock) : data::SystemClock::shared()) {}

void ActivityList::push(ActivityKind kind, uint8_t outcome, std::string message) {
  // Logging comes first because the message is moved into the entry below.
  log_activity(kind, outcome != kSucceeded, message);
  {
    std::lock_guard lock(mu_);
    append_trimmed(entries_, activity_entry_with_outcome(kind, outcome, std::move(message), *clock_));
    // Capped at the list's size: after 60 pushes without a take it is 50, so take_unread never
    // steps back past the first entry.
    unread_ = std::min(unread_ + 1, entries_.size());
  }
  // Wakes after the lock is released, so a woken reader does not have to wait for this thread to
  // let go of it.
  if (waker_) waker_->wake();
}

std::vector<ActivityEntry> ActivityList::snapshot() const {
  std::lock_guard lock(mu_);
  return entries_;
}

std::vector<ActivityEntry> ActivityList::take_unread() {
  std::lock_guard lock(mu_);
  std::vector<ActivityEntry> out(entries_.end() - static_cast<std::ptrdiff_t>(unread_), entries_.end());
  unread_ = 0;
  return out;
}

}  // namespace vek::app::activity
