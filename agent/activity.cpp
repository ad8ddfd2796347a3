/*
 * Keeps a bounded queue of events behind one mutex, and turns a call's error and its two clock
 * readings into the outcome and duration that an event holds.
 */
#include "agent/activity.h"

namespace vek::agent {

ActivityLog::ActivityLog() = default;

void ActivityLog::push(ActivityEvent event) {
  std::lock_guard lock(mu_);
  if (!events_.empty() && events_.size() >= kActivityCapacity) events_.pop_front();
  events_.push_back(std::move(event));
}

std::vector<ActivityEvent> ActivityLog::snapshot() const {
  std::lock_guard lock(mu_);
  return {events_.begin(), events_.end()};
}

size_t ActivityLog::size() const {
  std::lock_guard lock(mu_);
  return events_.size();
}

std::string activity_outcome(const AgentError* error) {
  if (!error) return "ok";
  return "error:" + std::string(as_str(error->code));
}

uint64_t activity_duration_ms(std::chrono::steady_clock::time_point start,
                              std::chrono::steady_clock::time_point end) {
  // Without this a negative difference would wrap to a huge value in the unsigned cast.
  if (end < start) return 0;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count());
}

}  // namespace vek::agent
