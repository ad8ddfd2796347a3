#pragma once
// The agent's reads of stored market data and the ledger: filings, fundamental periods,
// price bars, live quotes, transactions and the cached company overview. Same rules as
// the reference reads: the repository's statements and row rules on the read-only pool,
// every value bound, each call blocking its thread; the quotes and the whole ledger come
// from the repository's read cache while nothing has committed.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agent/readonly/access.h"
#include "core/fundamentals/period.h"
#include "core/overview.h"
#include "core/records.h"
#include "core/split_adjust.h"
#include "data/repo/fundamentals.h"
#include "data/repo/transactions.h"

namespace vek::agent::readonly {

using vek::data::repo::Filing;

// The symbol's filings (ASCII upper-cased), newest first, then by accession descending.
ReadResult<std::vector<Filing>> list_filings(const ReadOnlyPool& pool, std::string_view symbol);
// The symbol's periods of that frequency (the stored text compared exactly), oldest first.
ReadResult<std::vector<vek::core::FundamentalPeriod>> fundamental_periods(const ReadOnlyPool& pool,
                                                                          std::string_view symbol,
                                                                          vek::core::PeriodFreq freq);
// The annual periods, then the quarterly ones; either failing fails both.
ReadResult<std::vector<vek::core::FundamentalPeriod>> all_fundamental_periods(const ReadOnlyPool& pool,
                                                                              std::string_view symbol);
// The newest `limit` bars of the security id exactly as given, newest first. Rows that do
// not decode are left out (they count against the limit) with one warning per call.
ReadResult<std::vector<vek::core::PriceBar>> price_bars(const ReadOnlyPool& pool,
                                                        std::string_view security_id, uint32_t limit);
// The same bars oldest first, kept by the read cache while nothing commits.
ReadResult<std::shared_ptr<const std::vector<vek::core::PriceBar>>> kept_price_bars(
    const ReadOnlyPool& pool, std::string_view security_id, uint32_t limit);
// Every stored quote, its day change across a split on its day measured as the window
// measures it (data/repo/quotes.h); placeholders without a time are not quotes.
ReadResult<std::vector<vek::core::Quote>> list_live_quotes(const ReadOnlyPool& pool);
// The security's live quote (its id exactly as given), measured the same way; none without one.
ReadResult<std::optional<vek::core::Quote>> live_quote(const ReadOnlyPool& pool,
                                                       std::string_view security_id);
// The ledger's splits of the security id exactly as given, by day: what its stored bars
// are read across (core/split_adjust.h); empty without any.
ReadResult<vek::core::split_adjust::Splits> security_splits(const ReadOnlyPool& pool,
                                                            std::string_view security_id);
// The newest `limit` transactions by trade date, then id, both descending.
ReadResult<std::vector<vek::core::Transaction>> list_transactions(const ReadOnlyPool& pool, uint64_t limit);
// A walk of the ledger in that order, one stretch a call: of the `window` transactions
// within the filter's dates after the one `after` names (trade date and id as stored;
// from the newest without one), the first `most` that `filter` keeps, the filter applied
// by the database with every value bound; and, when transactions follow the stretch, its
// last one, where the walk goes on.
struct LedgerStretch {
  std::vector<vek::core::Transaction> kept;
  std::optional<std::pair<std::string, std::string>> walked_to;
};
ReadResult<LedgerStretch> ledger_stretch(const ReadOnlyPool& pool, const vek::core::TransactionFilter& filter,
                                         const std::optional<std::pair<std::string, std::string>>& after,
                                         uint64_t most, uint64_t window);
// Whether a transaction of that trade date and id is stored.
ReadResult<bool> transaction_stored(const ReadOnlyPool& pool, std::string_view trade_date,
                                    std::string_view id);
// Every transaction in that order: what lots, positions, value history, flows and returns
// are computed from.
ReadResult<std::shared_ptr<const vek::data::repo::Ledger>> whole_ledger(const ReadOnlyPool& pool);
// Each listed security's transactions in that order, the securities one after another.
ReadResult<std::vector<vek::core::Transaction>> transactions_of_securities(
    const ReadOnlyPool& pool, std::span<const vek::core::SecurityId> security_ids);
// The cached overview of the symbol, however old; none when none is cached.
ReadResult<std::optional<vek::core::CompanyOverview>> get_overview(const ReadOnlyPool& pool,
                                                                   std::string_view symbol);

}  // namespace vek::agent::readonly
