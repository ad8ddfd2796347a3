#pragma once
// The cash of some accounts on each day of their value history, so that a value series
// ends at the portfolio's value as the totals state it, cash included: today's cash (a
// positive balance and the cash-like holdings at cost, as the totals count them) less the
// cash every later transaction moved, never more than the ledger brought in by that day.

#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/logic/services/workers/value_series.h"
#include "core/fx_rates.h"
#include "core/records.h"
#include "core/valuation.h"

namespace vek::app::main {

// True when the transaction changes the amount of cash held: not a split, not shares moved
// in or out, not a trade of a cash-like security (cash changing its form).
bool moves_cash(const core::Transaction& t, const core::valuation::SecurityMap& securities);

// The accounts among `accounts` whose cash the record does not follow: no cash on hand today
// (no balance, no cash-like holding) and no deposit or withdrawal in their transactions. What
// their trades, income and fees move is money from and to elsewhere: their value holds no
// cash, and those moves are the person's contributions and withdrawals.
std::set<std::string> cash_untracked_accounts(std::span<const core::Account* const> accounts,
                                              std::span<const core::Holding> holdings,
                                              std::span<const core::Transaction* const> transactions,
                                              const core::valuation::SecurityMap& securities);

// The accounts with the cash their own rows leave, for each ledger account kept by hand or
// by statements whose cash no balance states: no balance, no cash-like holding, not linked
// to a brokerage, and a deposit or withdrawal among its rows (without one, its trades are
// funded from elsewhere). Its cash is the sum of the rows that move cash in its cash
// currency (money in positive), kept when above zero. Every other account is as stored,
// so a stated balance is never counted twice.
std::vector<core::Account> with_ledger_cash(std::span<const core::Account> accounts,
                                            std::span<const core::Holding> holdings,
                                            std::span<const core::Transaction> transactions,
                                            const core::valuation::SecurityMap& securities);

// `values` (ascending, at the axis' instants) with the accounts' cash added, in `base` at
// each day's rate, none for an account whose cash is untracked. The days of the axis from the accounts' first
// transaction up to the first point, on which only cash was held, get points of their own.
std::vector<SeriesPoint> with_cash(std::span<const SeriesPoint> values,
                                   std::span<const core::Account* const> accounts,
                                   std::span<const core::Holding> holdings,
                                   std::span<const core::Transaction* const> transactions,
                                   const core::valuation::SecurityMap& securities,
                                   const core::valuation::DateAxis& axis, const core::FxRates& fx,
                                   core::Currency base);

}  // namespace vek::app::main
