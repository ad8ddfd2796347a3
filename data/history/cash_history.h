#pragma once
// The cash of some accounts on each day of their value history, so that a value series
// ends at the portfolio's value as the totals state it, cash included: today's cash (a
// positive balance and the cash-like holdings at cost, as the totals count them) less the
// cash every later transaction moved, never more than the ledger brought in by that day.

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/fx_rates.h"
#include "core/ledger_cash.h"
#include "core/records.h"
#include "core/valuation.h"
#include "data/history/value_series.h"

namespace vek::data::history {

// Whose cash the record follows and an account's cash from its rows are the core's
// (`core/ledger_cash.h`), shared with the agent.

// One account's cash as the value series count it: today's cash in each currency and the
// cash its rows moved, walked oldest first; what several accounts' series add up.
struct AccountCash {
  struct Move {
    core::Date day;
    core::Decimal amount;  // money in positive
  };
  struct Held {
    core::Currency currency = core::Currency::USD;
    core::Decimal today;
    std::vector<Move> moves;
  };
  std::vector<Held> held;           // by currency
  std::optional<core::Date> first;  // of its first row that is not a split
  bool any = false;                 // a move or cash today
  friend bool operator==(const AccountCash&, const AccountCash&) = default;
};
// None for an account in `outside.accounts`. `holdings` may hold other accounts'; `rows` are
// the account's own, in ledger order.
std::optional<AccountCash> account_cash(const core::Account& account,
                                        const core::ledger_cash::OutsideMoney& outside,
                                        std::span<const core::Holding> holdings,
                                        std::span<const core::Transaction* const> rows,
                                        const core::valuation::SecurityMap& securities);

// The days of the axis on which cash is counted: from the earlier of the accounts' first
// row and the first value.
using CashDays = std::vector<std::pair<core::Date, core::Instant>>;
CashDays cash_days(std::span<const SeriesPoint> values, std::optional<core::Date> first,
                   const core::valuation::DateAxis& axis);

// Each currency's cash (in `held` order) on each of the days, in `base` at the day's rate;
// 0 where none is held or no rate is known.
std::vector<std::vector<double>> cash_on_days(const AccountCash& cash, const CashDays& days,
                                              const core::FxRates& fx, core::Currency base);

// `values` with the cash added, the parts summed in the order given: the days before the
// first value, on which only cash was held, get points of their own.
std::vector<SeriesPoint> add_cash(std::span<const SeriesPoint> values, const CashDays& days,
                                  std::span<const std::vector<double>* const> parts);

// `values` (ascending, at the axis' instants) with the accounts' cash added, in `base` at
// each day's rate, none for an account in `outside.accounts`; a row in `outside.rows` moves
// its cash effect less what came from or went to elsewhere. The days of the axis from the
// accounts' first transaction up to the first point, on which only cash was held, get points
// of their own.
std::vector<SeriesPoint> with_cash(
    std::span<const SeriesPoint> values, std::span<const core::Account* const> accounts,
    const core::ledger_cash::OutsideMoney& outside, std::span<const core::Holding> holdings,
    std::span<const core::Transaction* const> transactions, const core::valuation::SecurityMap& securities,
    const core::valuation::DateAxis& axis, const core::FxRates& fx, core::Currency base);

// The same for accounts whose cash is known, in account id order.
std::vector<SeriesPoint> with_cash(std::span<const SeriesPoint> values,
                                   std::span<const AccountCash* const> accounts,
                                   const core::valuation::DateAxis& axis, const core::FxRates& fx,
                                   core::Currency base);

}  // namespace vek::data::history
