#pragma once
// The fundamentals refresh of every cycle that is online: the reported periods and
// filings of at most 8 quoted symbols, those never synced first (alphabetically), then
// those whose data aged (oldest first). Data ages after 7 days, or after 3 when the last
// sync found no statements at all, so funds are not asked every cycle.

#include <chrono>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "app/logic/services/background/sync_loop.h"
#include "data/repo/fundamentals.h"

namespace vek::app::background {

inline constexpr std::chrono::days kFundamentalsAge{7};
inline constexpr std::chrono::days kNoFundamentalsAge{3};
inline constexpr size_t kFundamentalsPerCycle = 8;

// The symbols to sync now, in order; `symbols` are upper case.
std::vector<std::string> due_fundamentals(const std::set<std::string>& symbols,
                                          const std::vector<data::repo::FundamentalsMeta>& meta,
                                          core::Instant now);

void refresh_fundamentals(LoopState& loop, Cycle& cycle);

}  // namespace vek::app::background
