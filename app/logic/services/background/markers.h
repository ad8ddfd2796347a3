#pragma once
// The quote markers start-up hands the window: the securities the price source had no
// data for and where each one's history begins. A held security's unavailable marker is
// forgotten at every start, so the window asks for its history again.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/datetime.h"
#include "data/repo/repository.h"

namespace vek::app::startup {

inline constexpr std::string_view kLogTarget = "vek::startup";

// (security id, ticker) in order, one pair per security.
using TickerList = std::vector<std::pair<std::string, std::string>>;

struct Markers {
  std::set<std::string> unavailable;
  std::map<std::string, int64_t> history_starts;  // security id to Unix seconds
};

// Both marker sets; a failed read is logged and counts as empty.
Markers load_markers(const data::SqliteRepository& repo);

// The snapshot's positions with a ticker, first row of each security. `ticker_of` gives a
// security's stored ticker (none when it has none or is unknown).
TickerList held_list(const std::vector<state::PositionRow>& rows,
                     const std::map<std::string, std::optional<std::string>>& ticker_of);

// Clears the unavailable marker of every held security that has one, in held order, and
// drops it from `markers.unavailable` whether or not the clear succeeded.
void clear_stale_markers(const data::SqliteRepository& repo, const TickerList& held, Markers& markers);

// Unix seconds as a UTC instant (whole seconds); none outside the dates an instant holds.
std::optional<core::Instant> history_start_instant(int64_t seconds);

}  // namespace vek::app::startup
