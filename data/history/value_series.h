#pragma once
// The dated value and time-weighted return series of the whole portfolio and of each
// account, as the window's charts draw them. Pure functions of borrowed inputs: the
// snapshot rebuild runs one per thread and joins them.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/money.h"
#include "core/records.h"
#include "core/valuation.h"

namespace vek::data::history {

// x: the point's wall-clock date and time as seconds since 1970-01-01 00:00, with no time
// zone applied; y: the decimal value as a double.
struct SeriesPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const SeriesPoint&, const SeriesPoint&) = default;
};

struct TwrSeries {
  std::vector<SeriesPoint> value_points;   // value in the base currency
  std::vector<SeriesPoint> return_points;  // growth index, 1 at the first point
  friend bool operator==(const TwrSeries&, const TwrSeries&) = default;
};

struct AccountTwrSeries {
  std::string account_id;
  std::string display_name;
  std::vector<SeriesPoint> value_points;  // the holdings' value, without cash
  std::vector<SeriesPoint> return_points;
  // Each point's step base (core::twr_step_bases): with the values, what lets several
  // accounts' growth be linked together.
  std::vector<SeriesPoint> base_points;
  friend bool operator==(const AccountTwrSeries&, const AccountTwrSeries&) = default;
};

// Positions sold out by today count while they were held. Buys and sells of cash-like
// securities are never flows; a holding whose security is
// unknown counts as not cash-like. `axis`, when given, is the bars' date axis found
// before (core::valuation::date_axis), shared by several series.
TwrSeries total_twr_series(std::span<const core::Holding> holdings,
                           std::span<const core::Transaction> transactions,
                           const core::valuation::SecurityMap& securities,
                           const core::valuation::SeriesMap& bars, const core::FxRates& fx,
                           core::Currency base, const core::valuation::DateAxis* axis = nullptr);

// The walk behind those series over the rows given: the value history, the flows of its
// trades and of the shares moved in or out (at their value), and its growth index, one
// entry a value. One security's own history is this over its rows.
struct ValueWalk {
  std::vector<core::ValuePoint> values;
  std::vector<core::DatedFlow> flows;
  std::vector<core::Decimal> index;
  friend bool operator==(const ValueWalk&, const ValueWalk&) = default;
};
ValueWalk value_walk(std::span<const core::Holding> holdings, std::span<const core::Transaction> transactions,
                     const core::valuation::SecurityMap& securities, const core::valuation::SeriesMap& bars,
                     const core::FxRates& fx, core::Currency base);

// The same over the account's own holdings and transactions; none when the account holds
// and traded nothing or nothing of it could be valued. Positions sold out by today count
// while they were held.
std::optional<AccountTwrSeries> account_twr_series(
    std::span<const core::Holding> holdings, const core::AccountId& account_id,
    std::span<const core::Transaction> transactions, const core::valuation::SecurityMap& securities,
    const core::valuation::SeriesMap& bars, const core::Account& account, const core::FxRates& fx,
    core::Currency base, const core::valuation::DateAxis* axis = nullptr);

// account_twr_series of each account listed, in its order: the same series, with the
// accounts' histories found in one walk over the days (core::valuation::portfolio_value_histories).
std::vector<std::optional<AccountTwrSeries>> account_twr_series_each(
    std::span<const core::Holding> holdings, std::span<const core::Account* const> accounts,
    std::span<const core::Transaction> transactions, const core::valuation::SecurityMap& securities,
    const core::valuation::SeriesMap& bars, const core::valuation::DateAxis& axis, const core::FxRates& fx,
    core::Currency base);

}  // namespace vek::data::history
