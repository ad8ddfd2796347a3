#pragma once
// Valuing the portfolio for the snapshot: every holding and account cash balance in the
// base currency, turned into position rows, account summaries, totals and their texts.
// Pure: works on the loaded lists. An amount without an exchange rate is left out of the
// totals it would join, never dropped from the rows.

#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/window/display/transaction_row.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/cost_basis.h"
#include "core/fx_rates.h"
#include "core/records.h"

namespace vek::app::services::snapshot {

using window::AccountsById;
using window::SecuritiesById;
using QuotesById = std::unordered_map<std::string, const core::Quote*>;  // a later row replaces

struct Valuation {
  std::vector<state::PositionRow> positions;  // largest value first
  std::vector<state::AccountSummary> accounts;
  state::SnapshotTotals totals;
  state::SummaryTexts texts;
  std::set<core::Currency> currencies_in_use;
};

// "+1.25%", "-0.50%", two decimals; one that rounds to zero "0.00%".
std::string signed_percent_text(const core::Decimal& percent);

// 0 cash, 1 stocks and mutual funds, 2 ETFs, 3 bonds, 4 options, others and unknown.
uint8_t asset_class_code(const core::Security* security);

// `lots`: the ledger's positions (core::cost_basis::position_costs), what each holding's
// cost in the base was paid at; a holding without its position there is at today's rate.
Valuation value_portfolio(const AccountsById& accounts, std::span<const core::Holding> holdings,
                          const SecuritiesById& securities, const QuotesById& quotes, const core::FxRates& fx,
                          core::Currency base, const core::cost_basis::PositionCosts& lots = {});

}  // namespace vek::app::services::snapshot
