#pragma once
// Value series of the accounts known only through dated positions (holding snapshot
// rows), and their part of the portfolio's value series. Pure; sums and products are
// decimal, and only the points written are floating point.

#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/dated_series.h"
#include "core/fx_rates.h"
#include "core/ledger_cash.h"
#include "core/records.h"
#include "core/valuation.h"
#include "data/repo/holding_snapshots.h"

namespace vek::data::history {

using Legend = std::vector<std::pair<std::string, std::string>>;  // (account id, display name)
using BarsBySecurity = core::valuation::SeriesMap;                // each series ascending

struct CombinedSeries {
  core::DatedSeries total;
  Legend legend;  // the accounts valued here, in account order
  friend bool operator==(const CombinedSeries&, const CombinedSeries&) = default;
};

// The portfolio series with the accounts' values added. The date grid is the UTC dates
// of the portfolio's points, each account point at the time of that date's last one, or,
// when it has none, the rows' dates and `today` at midnight. On each
// date an account's value is the sum, per security, of its latest row on or before the
// date: the row's stored value, else quantity × the close of the newest bar dated on or
// before the date; converted at that date's rate (no bar or no rate: nothing). Writes
// "__val__<id>" and "__held__<id>" (every grid date, alike), "__base__<id>" (each the value
// before it, or its own value where it appears from nothing) and, once the account has a value above 0,
// "<id>" (values over the first one above 0) into `series`, and adds each account to `shared` unless an entry
// has its id. Accounts without rows, and rows of unknown accounts, are skipped; with no account or no row the
// portfolio series comes back as it is.
CombinedSeries combine_total_series(const core::DatedSeries& portfolio,
                                    std::span<const core::Account> accounts,
                                    std::span<const data::repo::HoldingSnapshot> rows,
                                    const BarsBySecurity& bars, const core::FxRates& fx, core::Currency base,
                                    core::Date today, std::map<std::string, core::DatedSeries>& series,
                                    Legend& shared);

// The days the snapshot-kept accounts' dated positions show each of them from nothing, with
// its value that day as combine_total_series values it: the money put in that its series
// takes as its own base, for the performance flows. Accounts and rows as there; in account
// id order, then by day.
std::vector<core::ledger_cash::Appearance> appearances(std::span<const core::Account> accounts,
                                                       std::span<const data::repo::HoldingSnapshot> rows,
                                                       const BarsBySecurity& bars, const core::FxRates& fx,
                                                       core::Currency base);

}  // namespace vek::data::history
