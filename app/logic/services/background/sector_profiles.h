#pragma once
// The sector-profile refresh of every cycle: held securities without a cached profile,
// or whose profile aged (6 hours when Yahoo's answer gave coverage unknown, else 7 days),
// get a new one, at most 20 per cycle. A security with no usable ticker gets the empty
// unknown profile, so it is looked at again later without asking Yahoo now. A country in
// the answer becomes the region of the ticker's securities.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "app/logic/services/background/sync_loop.h"
#include "data/repo/repository.h"

namespace vek::app::background {

inline constexpr std::chrono::hours kUnknownProfileAge{6};
inline constexpr std::chrono::days kProfileAge{7};
inline constexpr size_t kProfilesPerCycle = 20;

// The held securities whose profile is missing or aged at `now`, in the database's order.
data::repo::RepoResult<std::vector<std::string>> stale_sector_profile_ids(const data::SqliteRepository& repo,
                                                                          core::Instant now);

void refresh_sector_profiles(LoopState& loop, Cycle& cycle);

}  // namespace vek::app::background
