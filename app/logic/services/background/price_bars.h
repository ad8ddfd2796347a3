#pragma once
// The price-bar refresh of every cycle: the daily bars each quoted security misses since
// its newest stored bar, asked at most once an hour per security and never while that
// bar is less than 12 hours old. Securities whose history grew are offered to the chart
// republish queue, so open charts reload them; the summary lines come after the split
// sync.

#include <chrono>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/services/background/sync_loop.h"

namespace vek::app::background {

inline constexpr std::chrono::seconds kBarsCooldown{3600};
inline constexpr std::chrono::hours kBarsFresh{12};
inline constexpr std::chrono::days kFirstBarsWindow{365};
inline constexpr std::chrono::days kRepublishRange{7};

using RepublishList = std::vector<std::pair<std::string, std::string>>;  // (security id, ticker)

// Fills the cycle's bar counts and hands the securities that gained bars to the queue.
void refresh_price_bars(LoopState& loop, Cycle& cycle);

// One request per pair, in order, until the queue refuses one; never waits.
void republish_charts(LoopState& loop, const RepublishList& refreshed);

// "Could not update price history …" and "Refreshed bars …", as the counts call for.
void price_bar_summary(LoopState& loop, const Cycle& cycle);

}  // namespace vek::app::background
