#pragma once
// The quote rows the snapshot carries, one per security, and its transaction rows. No
// failure.

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/logic/services/workers/snapshot/valuation.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/records.h"
#include "data/repo/read_cache.h"
#include "data/repo/transactions.h"

namespace vek::app::services::snapshot {

// One row per security, quoted or not: the price in the quote's currency (else the
// security's), the day change and its percentage of the previous close.
std::map<std::string, state::QuoteRow> quote_rows(std::span<const core::Security> securities,
                                                  const QuotesById& quotes);

// The time of the newest market quote; the quotes a dated value-only position writes
// ("snapshot") are not market figures. None without one.
std::optional<core::Instant> newest_quote_time(std::span<const core::Quote> quotes);

// The rows of every transaction of the ledger (build_transaction_row): every figure read
// from them covers the whole history. A row whose transaction, and the accounts' names,
// the securities, rates and base currency, are those of the last call is that call's, but for
// shares moved without a price, valued at a close from `bars`; one call's rows are kept
// per process, shared with what it gave (the same ledger and inputs give that very list
// again). With the ledger's origin from the last call's list, its rows are matched by
// place instead of compared.
state::TransactionRows transaction_rows(const std::shared_ptr<const data::repo::Ledger>& ledger,
                                        std::span<const core::Account> accounts,
                                        std::span<const core::Security> securities,
                                        const AccountsById& accounts_by_id,
                                        const SecuritiesById& securities_by_id, const core::FxRates& fx,
                                        core::Currency base, const core::valuation::SeriesMap& bars,
                                        const data::repo::LedgerOrigin* origin = nullptr);

}  // namespace vek::app::services::snapshot
