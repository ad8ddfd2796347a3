#pragma once
// The chart's company events and bars, and the overview's market snapshot card. Events come from the
// stored company overview (refetched when missing or older than seven days) and the
// stored filings; the snapshot asks for every symbol's quote at once, then each symbol's
// last 35 days of daily bars. Neither shows a toast.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/services/jobs/loader_env.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/records.h"
#include "data/repo/fundamentals.h"

namespace vek::app::jobs {

inline constexpr std::chrono::seconds kEventsOverviewRefresh{604800};
inline constexpr size_t kCurrentReportLimit = 80;
inline constexpr std::chrono::days kSparklineWindow{35};

// The earnings of the overview's history whose period is a date or a quarter ("2Q2025":
// the quarter's last day), then the next report date unless a history event falls on it.
std::vector<state::ChartEvent> overview_events(const core::CompanyOverview& overview, core::Date today);
// A filing at 00:00 UTC of its filing date, linked to its primary document.
state::ChartEvent filing_event(const data::repo::Filing& filing);

void market_events_job(const LoaderEnv& env, const std::vector<std::string>& symbols);

// The price with exactly two decimals.
std::string two_decimals(const core::Decimal& value);

void market_snapshot_job(const LoaderEnv& env, const std::vector<std::string>& symbols);

// A chart's bars through the market-data client, published with the request's number
// unless a newer request was made meanwhile; a failed fetch is logged.
void price_bars_job(const LoaderEnv& env, const state::PriceBarsRequest& request);

}  // namespace vek::app::jobs
