#pragma once
// When the range moves back past the start of the shown history, the page asks the
// window's history queue for the older part. Requests wait 180 ms on a timer of the shared
// runtime and only the newest one still waiting goes out, so a quick run of range changes
// asks once; the request itself is handed to the window's thread through the mailbox, so
// nothing reaches the window after shutdown (a stopped runtime drops its timers).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/pages/performance/page_state.h"
#include "app/logic/window/state/app_state.h"
#include "core/chart/time_range.h"
#include "core/datetime.h"
#include "data/runtime.h"

namespace vek::app::performance {

inline constexpr std::chrono::milliseconds kHistoryRequestDelay{180};
inline constexpr int64_t kMaxLookbackDays = 5475;

using HistoryItems = std::vector<std::pair<std::string, std::string>>;  // (security id, ticker)
using HistoryFetch = std::function<void(HistoryItems, core::Instant, core::Instant)>;

// Where requests go. Without a valid runtime or a fetch nothing is ever asked.
struct HistoryRequester {
  data::RuntimeHandle runtime;  // its clock and timers
  std::shared_ptr<std::atomic<uint64_t>> generation;
  std::shared_ptr<const HistoryFetch> fetch;
  // Runs the fetch on the window's thread; empty: on the timer's thread.
  std::function<void(std::function<void()>)> on_window;
};
// The window's as they are now: its runtime, the history queue's slot and the mailbox.
HistoryRequester window_history_requester(const state::AppState& s,
                                          std::shared_ptr<std::atomic<uint64_t>> generation);

// The distinct securities of the rows with a ticker (value-only holdings left out), first
// row first; with `account`, only that account's.
HistoryItems held_securities(std::span<const state::HoldingRow> rows,
                             std::optional<std::string_view> account);

// Sends after the delay unless a newer request was made meanwhile; nothing without a fetch,
// a runtime or a generation counter.
void send_history_request(const HistoryRequester& requester, HistoryItems securities, core::Instant start);

// The wanted start: the range's look-back from `now`; for MAX the history's first day (the
// snapshot's), 5,475 days back when none is known.
core::Instant wanted_start(const core::TimeRange& range, core::Instant now,
                           std::optional<core::Date> history_start = std::nullopt);

// Asks for the securities' history from the wanted start (MAX from the snapshot's first day)
// when the range is MAX, or when
// the snapshot's series `series_name` starts after it (a series that is missing or empty
// asks nothing). Nothing without securities.
void request_history_if_short(const state::PortfolioSnapshot& snapshot, const core::TimeRange& range,
                              std::string_view series_name, HistoryItems securities,
                              const HistoryRequester& requester);

// The effect: the first run only notes the preset; each later change of it asks, for the
// whole portfolio ("total") or for one account, never for several accounts.
// `requester` is asked at each request, so slots installed after the page are used.
void request_history_for_range(const PerformancePageState& page, const state::AppState& s,
                               std::function<HistoryRequester()> requester);

}  // namespace vek::app::performance
