#pragma once
// Activity lines: what background work and window actions report in the status bar and
// the activity log, each mirrored into the structured log under its domain's target.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/platform/ui_waker.h"
#include "data/clock.h"

namespace vek::app::activity {

// Values above Ui are read as Ui.
enum class ActivityKind : uint8_t { Sync, Fetch, Import, Reset, Ui };

inline constexpr uint8_t kSucceeded = 0;
inline constexpr uint8_t kFailed = 1;

// Entry states; the mailbox's updates may also set the last two.
inline constexpr uint8_t kRunning = 0;
inline constexpr uint8_t kFinished = 1;
inline constexpr uint8_t kFinishedWithWarning = 2;
inline constexpr uint8_t kStateFailed = 3;

inline constexpr size_t kMaxEntries = 50;

struct ActivityEntry {
  std::string message;
  std::string time;       // local "%H:%M:%S" at creation
  uint64_t sequence = 0;  // process-wide, first 1, strictly increasing
  uint8_t outcome = kSucceeded;
  uint8_t state = kRunning;
  ActivityKind kind = ActivityKind::Ui;
  friend bool operator==(const ActivityEntry&, const ActivityEntry&) = default;
};

// A running entry (outcome 0).
ActivityEntry activity_entry(ActivityKind kind, std::string message, const data::Clock& clock);
// A finished entry with the outcome.
ActivityEntry activity_entry_with_outcome(ActivityKind kind, uint8_t outcome, std::string message,
                                          const data::Clock& clock);

// "%H:%M:%S" of a broken-down time (00 at midnight, never 24).
std::string time_text(const std::tm& local);
// The wall time in the system's time zone, as above.
std::string local_time_text(std::chrono::system_clock::time_point wall);

// One log event with the level and target the kind and the failure choose.
void log_activity(ActivityKind kind, bool failed, std::string_view message);

// Appends and keeps the newest 50, oldest first (the window's list as the mailbox keeps it).
void append_trimmed(std::vector<ActivityEntry>& list, ActivityEntry entry);

// The list producers off the UI thread append to; each append wakes the window.
class ActivityList {
 public:
  explicit ActivityList(std::shared_ptr<platform::UiWaker> waker = nullptr,
                        std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());
  // Logs the line and appends a finished entry with the outcome.
  void push(ActivityKind kind, uint8_t outcome, std::string message);
  std::vector<ActivityEntry> snapshot() const;
  // The entries pushed since the last take, oldest first; those trimmed away before they
  // were taken are lost, as they are from the list.
  std::vector<ActivityEntry> take_unread();

 private:
  std::shared_ptr<platform::UiWaker> waker_;
  std::shared_ptr<const data::Clock> clock_;
  mutable std::mutex mu_;
  std::vector<ActivityEntry> entries_;
  size_t unread_ = 0;  // the newest this many entries
};

inline void push_activity(ActivityList& list, ActivityKind kind, uint8_t outcome, std::string message) {
  list.push(kind, outcome, std::move(message));
}

}  // namespace vek::app::activity
