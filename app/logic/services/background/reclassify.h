#pragma once
// A repair pass over the securities: those recorded as stocks are looked up in Yahoo's
// symbol search, and when the quote type says they are something else (an ETF, a mutual
// fund ...) the stored type is corrected. Imports and brokerage syncs type every
// instrument as a stock.

#include <cstdint>
#include <functional>

#include "app/logic/services/background/market_data.h"
#include "data/repo/repository.h"

namespace vek::app::background {

// How many securities changed type; only a failed listing is an error (search and write
// failures are logged per security and skipped). Once `stopping` holds, the pass leaves the
// securities not looked up yet.
data::repo::RepoResult<uint64_t> reclassify_stock_securities(const data::SqliteRepository& repo,
                                                             MarketData& market,
                                                             const std::function<bool()>& stopping = {});

}  // namespace vek::app::background
