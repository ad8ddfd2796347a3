#pragma once
// The stored rows the security page's loaders start from: a symbol's fundamental periods
// in one dated list, its stored daily history, live quote and splits, and the page's prices
// rebound to them after another program's commit; overviews with the page's multiples;
// and the subject of a ticker the database does not know. The reads never fail: what cannot
// be read is left out.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/state/market_data.h"
#include "core/fundamentals/period.h"
#include "core/overview.h"
#include "core/records.h"
#include "core/split_adjust.h"
#include "data/repo/repository.h"

namespace vek::app::services {

// Annual and quarterly periods by period end; an annual row stays ahead of a quarterly row
// of the same end. A failed read of one frequency is logged (debug) and counts as empty.
std::vector<core::FundamentalPeriod> read_fundamental_periods(const data::SqliteRepository& repo,
                                                              std::string_view symbol);

inline constexpr uint32_t kPriceHistoryLimit = 4200;

// The newest 4200 bars of the first stored security whose ticker matches (ASCII case
// ignored; the benchmark's own row only when no security has the ticker), oldest first;
// none without a match. Each bar carries its time, close and
// adjusted close (where it differs from the close), all the page reads of the history.
std::vector<core::PriceBar> read_price_history(const data::SqliteRepository& repo, std::string_view symbol);
// The stored live quote of that same security; none without a match, a quote or a read.
std::optional<core::Quote> read_live_quote(const data::SqliteRepository& repo, std::string_view symbol);
// The ledger's splits of that same security, which its history's returns and chart read
// across; none without a match or a read.
core::split_adjust::Splits read_splits(const data::SqliteRepository& repo, std::string_view symbol);

// What the store holds now of the prices the security page shows, read again after another
// program's commit.
struct StoredPrices {
  std::string symbol;  // upper case, as the research names it
  std::optional<core::Quote> quote;
  std::vector<core::PriceBar> bars;  // oldest first
};
StoredPrices read_stored_prices(const data::SqliteRepository& repo, std::string_view symbol);
// The research shown, rebound to those prices: the stored quote, and the stored bars from the
// day of its last bar on (that day's taking its place, later ones added; fetched history
// before it stays). None when it is another security's, or nothing it holds moved.
std::optional<state::SecurityResearch> rebind_stored_prices(const state::SecurityResearch& shown,
                                                            const StoredPrices& now);

// Each overview with the multiples the security page's key statistics show for it
// (core::fundamentals::with_current_multiples), so Holdings, tags and peers read its P/E as
// that page and the agent do: a multiple the provider states none of comes from the stored
// statements at the symbol's newest stored bar. An overview without a stored security, bar
// or statement stays as it is.
void fill_current_multiples(const data::SqliteRepository& repo, std::span<core::CompanyOverview> overviews);

// The security a page is asked to show.
struct SecuritySubject {
  std::string ticker;
  std::string display_name;
  std::optional<std::string> security_id;  // the stored security's
  friend bool operator==(const SecuritySubject&, const SecuritySubject&) = default;
};

}  // namespace vek::app::services
