#pragma once
// The source badges of the research modules without a display: where a module's data comes
// from and how old the last fetch of the company overview is. Every lookup takes the
// upper-cased symbol; the age is computed when the value is, and does not tick.

#include <optional>
#include <string>

#include "app/logic/window/state/market_data.h"
#include "core/datetime.h"
#include "data/clock.h"

namespace vek::app::security::badges {

// "SEC EDGAR + Yahoo · as of {}" when one stored period of the symbol came from EDGAR, else
// the age alone; none without a selection or an overview in the map.
std::optional<std::string> edgar_badge_text(const std::optional<std::string>& symbol,
                                            const state::OverviewCache& overviews,
                                            const state::PeriodsCache& periods, const data::Clock& clock);
// The page's overview's fetch time while it is the selection's.
std::optional<core::Instant> page_overview_fetched_at(const std::optional<std::string>& symbol,
                                                      const state::SecurityResearch* research);
// The fetch time of the selection's overview in the map.
std::optional<core::Instant> overview_map_fetched_at(const std::optional<std::string>& symbol,
                                                     const state::OverviewCache& overviews);

// "Yahoo · as of {}" and the age alone; none for no time.
std::optional<std::string> yahoo_badge_text(std::optional<core::Instant> fetched_at,
                                            const data::Clock& clock);
std::optional<std::string> as_of_badge_text(std::optional<core::Instant> fetched_at,
                                            const data::Clock& clock);

inline constexpr std::string_view kBadgeTooltip = "Data source and age of the last fetch";

}  // namespace vek::app::security::badges
