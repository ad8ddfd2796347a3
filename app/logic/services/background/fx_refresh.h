#pragma once
// The exchange-rate refresh of every cycle: daily closes of each currency's Yahoo pair,
// today's rate completed from the live quote, all rows stored in one transaction. It runs
// at most once an hour unless forced or a currency is new to the portfolio.

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/logic/services/background/sync_loop.h"
#include "core/fx_rates.h"

namespace vek::app::background {

inline constexpr std::chrono::seconds kFxThrottle{3600};
inline constexpr int kFxHistoryDays = 3650;
inline constexpr int kFxOverlapDays = 7;
inline constexpr size_t kFxPairsInFlight = 2;

// The currencies that need rates: the active securities', the accounts' cash currencies
// and the base currency, USD left out, GBX as GBP, in enumeration order.
std::vector<core::Currency> fx_currency_set(LoopState& loop, const Cycle& cycle);

bool fx_refresh_due(std::span<const core::Currency> set, std::span<const core::Currency> previous,
                    std::optional<data::Clock::TimePoint> last, data::Clock::TimePoint now, bool forced);

// "{C}USD=X" quotes dollars per unit; "USD{C}=X" units per dollar, so it is inverted.
struct FxPair {
  std::string symbol;
  bool inverted = false;
};
std::array<FxPair, 2> fx_pairs(core::Currency currency);

// One row per bar whose close gives a rate, dated by the bar's time but never after today.
std::vector<core::FxRateRow> fx_rows_from_bars(core::Currency currency, std::span<const core::PriceBar> bars,
                                               bool inverted, core::Date today, core::Instant fetched_at);

// The first day to ask for: ten years back when some currency has no stored rate (or
// none was read), else a week before the oldest of the latest stored dates.
core::Date fx_start_date(std::span<const std::optional<core::Date>> latest, core::Date today);

void refresh_fx(LoopState& loop, Cycle& cycle);

}  // namespace vek::app::background
