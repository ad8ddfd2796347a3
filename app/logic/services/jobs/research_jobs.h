#pragma once
// The security page's research data, its holders and the tag pages' insights. The research job
// publishes from local data first (when an overview is stored), then once more after the
// network work; the insights job reads stored prices and the benchmark, or collects
// company overviews, refreshing stale ones at most once per ticker every 30 minutes.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/services/jobs/loader_env.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/records.h"
#include "core/split_day.h"
#include "core/valuation.h"

namespace vek::app::jobs {

inline constexpr std::chrono::seconds kOverviewFresh{86400};
inline constexpr std::chrono::seconds kResearchPriceWindow{347'328'000};  // 4,020 days
inline constexpr uint32_t kTagMemberRows = 400;
// Rows enough for a trend line over the last thirty days.
inline constexpr uint32_t kTagSparklineRows = 40;
inline constexpr std::chrono::seconds kInsightAttemptSpacing{1800};

// Holders by (kind, holder) and the short interest of the upper-cased symbol; both empty
// when either query fails. Rows without a date or a readable figure are skipped.
struct Ownership {
  std::map<state::HolderKey, std::vector<std::pair<core::Date, core::Decimal>>> holders;
  std::vector<std::pair<core::Date, uint64_t>> short_interest;
};
Ownership read_ownership(const data::SqliteRepository& repo, std::string_view symbol);
// The same, with the failure of the connection or either query.
data::stored::Result<Ownership> try_read_ownership(const data::SqliteRepository& repo,
                                                   std::string_view symbol);

// The holders of the request's symbol, published to the window; a failed read is logged.
void holders_job(const LoaderEnv& env, const state::HoldersRequest& request);

// Notes in the mailbox that `symbol`'s research is the one the window waits for: the records
// of an older job, for a security the window has since left, are dropped.
void ask_research(const window::MailboxHandle& mailbox, std::string_view symbol);
// The security's research as the store holds it (also with no overview stored), then, when a
// fetch brought something new, again with it. Its timings run from `asked_at` (when the window
// asked), else from its start.
void security_research_job(const LoaderEnv& env, const std::string& symbol,
                           std::optional<data::Clock::TimePoint> asked_at = std::nullopt);

// One series per member with at least two bars, in member order; a point is a bar's time
// and its price read across the ledger's splits (core/split_adjust.h) as returns read it.
std::vector<std::pair<std::string, state::SharedSeries>> member_price_series(
    const std::vector<std::pair<std::string, std::string>>& members, const core::valuation::SeriesMap& rows,
    const core::split_day::SplitDays& splits);

void tag_insights_job(const LoaderEnv& env, FetchThrottle& attempts,
                      const state::TagInsightsRequest& request);

}  // namespace vek::app::jobs
