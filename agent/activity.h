#pragma once
// The in-memory record of what agents recently asked of the application: one event per
// finished tool call or fetched prompt, the newest 200 kept. Shared by every session and
// the settings window; never written to disk.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "agent/error.h"
#include "core/datetime.h"

namespace vek::agent {

struct ActivityEvent {
  std::string tool;     // the tool name, or "skill:" + prompt name
  std::string outcome;  // "ok" or "error:" + wire name
  uint64_t duration_ms = 0;
  vek::core::Instant at;  // when the event was recorded (UTC)

  friend bool operator==(const ActivityEvent&, const ActivityEvent&) = default;
};

inline constexpr size_t kActivityCapacity = 200;

class ActivityLog {
 public:
  ActivityLog();
  ActivityLog(const ActivityLog&) = delete;
  ActivityLog& operator=(const ActivityLog&) = delete;

  // Appends, dropping the oldest event when the log is full.
  void push(ActivityEvent event);
  // Every retained event, oldest first.
  std::vector<ActivityEvent> snapshot() const;
  size_t size() const;

 private:
  mutable std::mutex mu_;
  std::deque<ActivityEvent> events_;
};

// "ok", or "error:" followed by the code's wire name.
std::string activity_outcome(const AgentError* error);
// Whole milliseconds from start to end on the monotonic clock; 0 when end comes first.
uint64_t activity_duration_ms(std::chrono::steady_clock::time_point start,
                              std::chrono::steady_clock::time_point end);

}  // namespace vek::agent
