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
#include "core/ledger_cash.h"
#include "core/records.h"
#include "core/valuation.h"

namespace vek::app::services {

// Whose cash the record follows and an account's cash from its rows are the core's
// (`core/ledger_cash.h`), shared with the agent.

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

}  // namespace vek::app::services
