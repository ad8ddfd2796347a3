#pragma once
// The window state of the results of the loaders the pages start.

#include <memory>
#include <optional>
#include <string>

#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/position_detail.h"
#include "app/logic/window/state/signals.h"
#include "app/logic/window/state/transactions_page.h"

namespace vek::app::state {

// Results of the loaders the pages start.
struct LoadedState {
  Signal<std::optional<PositionDetail>> position_detail;            // one account
  Signal<std::optional<PositionDetail>> position_detail_all;        // across accounts
  Signal<std::optional<TransactionsPageResult>> transactions_page;  // the newest query's
  Signal<bool> transactions_loading;
  Signal<std::shared_ptr<const SecurityResearch>> security_research;
  // The upper-case symbol of the open security while its research is on its way (asked for,
  // not come yet); none once it has come, whatever it found.
  Signal<std::optional<std::string>> security_research_awaited;
  Signal<OverviewCache> overviews;  // by symbol
  Signal<std::optional<TagInsights>> tag_insights;
  Signal<std::optional<HolderSnapshots>> holders;  // the last symbol asked for
  Signal<std::optional<PriceBars>> price_bars;     // the newest request's
  Signal<MarketEventMap> market_events;
  Signal<MarketSnapshotMap> market_snapshots;
  Signal<PeriodsCache> fundamentals_periods;
  Signal<FilingsCache> fundamentals_filings;
};

}  // namespace vek::app::state
