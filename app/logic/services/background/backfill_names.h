#pragma once
// A repair pass over the securities: one whose name is empty or only repeats its ticker
// gets the display name Yahoo's symbol search gives for exactly that ticker.

#include <cstdint>
#include <functional>
#include <string_view>

#include "app/logic/services/background/market_data.h"
#include "data/repo/repository.h"

namespace vek::app::background {

inline constexpr size_t kNameSearchLimit = 5;

// Equal texts when ASCII case is ignored (different lengths differ).
bool same_ignoring_ascii_case(std::string_view a, std::string_view b);

// How many names were written; only a failed listing is an error. Once `stopping` holds,
// the pass leaves the securities not looked up yet.
data::repo::RepoResult<uint64_t> backfill_security_names(const data::SqliteRepository& repo,
                                                         MarketData& market,
                                                         const std::function<bool()>& stopping = {});

}  // namespace vek::app::background
