#pragma once
// The transactions table's display row of one transaction, shared by the snapshot, the
// paged table and its CSV export. Pure; no failure.

#include <map>
#include <string>
#include <unordered_map>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/fx_rates.h"
#include "core/records.h"
#include "core/valuation.h"

namespace vek::app::window {

using AccountsById = std::map<std::string, const core::Account*>;
using SecuritiesById = std::unordered_map<std::string, const core::Security*>;

// Account label (the display name, else the account id), kind label ("Sweep" for an Other
// whose subtype holds "SWEEP" in any case), security label (name, else "Cash" for a
// cash-like security, else the ticker, else the id) and detail (the trimmed ticker unless
// it repeats the label), the table's symbol and name, texts, and the amount in the base
// currency on the trade date. The amount text's sign and `direction` are the cash effect,
// money in positive: a transfer or other amount counts negated, as stored amounts are
// positive when cash leaves. Shares moved carry their value that day, the close read from
// `bars` where the row has no price.
state::TransactionRow build_transaction_row(const core::Transaction& t, const AccountsById& accounts,
                                            const SecuritiesById& securities, const core::FxRates& fx,
                                            core::Currency base,
                                            const core::valuation::SeriesMap* bars = nullptr);

}  // namespace vek::app::window
