#pragma once
// The benchmark's daily history, kept in the prices table under a security row of its own
// whose reserved id can never collide with a real security. The loop refreshes it at most
// once an hour (or on a manual refresh); window jobs call the fetch directly and use the
// history it returns.

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/logic/services/background/market_data.h"
#include "app/logic/services/background/sync_loop.h"
#include "core/records.h"
#include "data/clock.h"
#include "data/repo/repository.h"

namespace vek::app::background {

inline constexpr uint32_t kBenchmarkYears = 5;
inline constexpr uint32_t kBenchmarkBarLimit = 4000;
inline constexpr std::chrono::seconds kBenchmarkCooldown{3600};

struct BenchmarkHistory {
  std::vector<core::PriceBar> bars;  // oldest first, at most kBenchmarkBarLimit
  uint64_t stored = 0;               // bars this call stored
};

// Writes the benchmark's security row, fetches the missing bars and gives the stored
// history. Never fails: every error leaves a shorter (or empty) history and a count of 0.
// The row id is the trimmed upper-cased ticker's; Yahoo and the name are given the
// ticker as it is.
BenchmarkHistory fetch_benchmark_bars(data::SqliteRepository& repo, MarketData& market,
                                      const data::Clock& clock, std::string_view ticker, uint32_t years);

void refresh_benchmark(LoopState& loop, Cycle& cycle);

}  // namespace vek::app::background
