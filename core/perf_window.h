#pragma once
// A performance window over the value history's series (data/history/return_series.h
// writes them): which of the series a scope of accounts reads, and the window's return and
// risk figures over them. The Performance page, the Overview's widgets and the agent's
// performance tool take their figures from here, the money in and out with them
// (core/perf_flows.h).
//
// The series table holds "total" (the portfolio's value, cash and dated positions
// included), "__investment__" (its growth index), each account's growth index under its
// id, its value with its cash under "__val__" + id, and its holdings' value and step bases,
// which link several accounts' growth together, under "__held__" and "__base__" + id.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/chart/time_range.h"
#include "core/currency.h"
#include "core/dated_series.h"
#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::core::performance {

// Which accounts are measured. One takes `ids[0]`; an empty list of All is every account.
struct AccountScope {
  enum class Kind : uint8_t { All, One, Separate, Aggregate };
  Kind kind = Kind::All;
  std::vector<std::string> ids;
  friend bool operator==(const AccountScope&, const AccountScope&) = default;
};

// The effective risk parameters: the confidence already within 0.5..0.999, the Sortino
// target already defaulted to the risk-free rate. Annual fractions.
struct RiskSettings {
  double risk_free_rate = 0.0;
  double var_confidence = 0.95;
  double sortino_target = 0.0;
  friend bool operator==(const RiskSettings&, const RiskSettings&) = default;
};

// Account id to the date of its first transaction.
using FirstActivityDates = std::map<std::string, Date>;

// The shortest window, in days, whose return is also given as a yearly rate.
inline constexpr double kShortestAnnualDays = 90;
// A last point this many days or more before the day a range ends at is stale: longer than
// any weekend and holiday the markets close for.
inline constexpr int64_t kStaleAfterDays = 7;

// Absent fields could not be computed. Returns are fractions; the maximum drawdown alone
// is in percent (0 or negative). The four money figures come from the window's flows.
struct PerformanceMetrics {
  std::optional<double> start_time;  // the window's first stored point, the one it opens at
  std::optional<double> end_time;
  // What the window starts from: its first point's value, or 0 when the window starts with
  // the history, so that start + net contributions + total gain = end and every deposit
  // from the first counts.
  std::optional<double> start_value;
  std::optional<double> end_value;
  // The window's first point's value, which the money-weighted return puts in at start_time.
  std::optional<double> first_value;
  // The time of the point before the window's first (the flows after it and before
  // start_time are held in the start value), or minus infinity when the window starts with
  // the history (from nothing: every flow is the window's). A window that opens at the
  // history's first point standing from before the range's start holds what came before
  // it: start_time then.
  std::optional<double> flows_from;
  // Where a range of set length ends (today, or a custom range's last day), also when the
  // stored points stop before it: the chart spans to here. None under MAX.
  std::optional<double> range_end;
  // The last stored point's time when it is stale and the window carries its value forward
  // to the range's last day: the figures are as of then.
  std::optional<double> stale_from;
  std::optional<double> total_return;
  // end_value − start_value; none unless the window holds two stored values (window_priced)
  std::optional<double> period_change;
  std::optional<double> annualized;
  std::optional<double> max_drawdown;
  std::optional<double> volatility;
  std::optional<double> alpha;
  std::optional<double> sharpe;
  std::optional<double> sortino;
  std::optional<double> beta;
  std::optional<double> info_ratio;
  std::optional<double> var_95;
  std::optional<double> cvar_95;
  std::optional<double> calmar;
  double var_confidence = 0.95;
  std::optional<Decimal> net_contributions;
  std::optional<Decimal> market_gain;
  std::optional<Decimal> dividends;
  std::optional<Decimal> xirr;
  // What the values and the money figures are in: the history's base, which a page showing
  // them during a switch of the configured base has not caught up with yet.
  Currency currency = Currency::USD;
  friend bool operator==(const PerformanceMetrics&, const PerformanceMetrics&) = default;
};

// The series by name, as the value history writes them, and the accounts that have
// series, (account id, display name) in legend order.
using SeriesTable = std::map<std::string, DatedSeries>;
using SeriesAccounts = std::span<const std::pair<std::string, std::string>>;

// 00:00 UTC of the account's first transaction, in Unix seconds.
std::optional<double> first_activity_time(const FirstActivityDates& first, std::string_view account_id);
// The earliest first activity among the scope's accounts (every listed account for All).
std::optional<double> scope_first_activity_time(const AccountScope& scope, SeriesAccounts accounts,
                                                const FirstActivityDates& first);

// The table's key of an account's series.
using AccountKey = std::string (*)(std::string_view account_id);
std::string value_key(std::string_view account_id);   // "__val__" + id
std::string growth_key(std::string_view account_id);  // the id
AccountKey mode_key(bool growth);
std::string held_key(std::string_view account_id);  // "__held__" + id
std::string base_key(std::string_view account_id);  // "__base__" + id

// The accounts' series under `key` summed per whole second (rounded half away from zero),
// each from its account's first activity on; accounts without the series add nothing.
DatedSeries sum_series_by_time(const SeriesTable& table, const FirstActivityDates& first,
                               std::span<const std::string> account_ids, AccountKey key);

// The accounts' growth together, as one portfolio of them: each step the sum of their
// holdings' values over the sum of their step bases, linked from the first point
// (core::linked_growth), each account from its first activity on. With every account it
// is the portfolio's own index, with one that account's.
DatedSeries linked_growth_of(const SeriesTable& table, const FirstActivityDates& first,
                             std::span<const std::string> account_ids);

// The scope's whole value and growth lists: the portfolio's own for All, an account's own
// for One (the portfolio's where the account has none), and for accounts compared their
// values summed and their growth linked, theirs together rather than the portfolio's.
struct ScopeSeries {
  DatedSeries value;
  DatedSeries growth;
};
ScopeSeries scope_series(const SeriesTable& table, const FirstActivityDates& first,
                         const AccountScope& scope);

// Where the scope's figures start: the first activity of the whole portfolio for All and
// for accounts shown side by side, of the account for One, of the earliest for Aggregate.
std::optional<double> metric_start(const AccountScope& scope, SeriesAccounts accounts,
                                   const FirstActivityDates& first);

// A range's window in Unix seconds: from its start (none for MAX), up to the last second
// of a custom range's last day (none for the others). It opens at the last point before
// `opens_before` (time_range::opens_before), the value standing at the close of its first
// day, else at its first point after the start.
struct WindowBounds {
  std::optional<double> start;
  std::optional<double> end;
  std::optional<double> opens_before;
};
WindowBounds window_bounds(const TimeRange& range, Instant now);

// Where a range of set length carries a stale last point at `last_time` to: 00:00 UTC of
// the range's last day (today, or a custom range's last day when that is earlier), when that
// day is kStaleAfterDays or more after it. None under MAX, for 1D and 5D, and for a fresh
// point: the prices last known stand until then.
std::optional<double> carried_to(const TimeRange& range, Instant now, double last_time);
// The list with its last point's value standing again at carried_to, when it is stale.
DatedSeries carried_forward(DatedSeries points, const TimeRange& range, Instant now);
// Whether the range's window, from `from` on, holds two stored points or more (the one it
// opens at counting): what a return needs. The copy of a stale last point carried to the
// range's end is no price, so a window after the prices stopped, or over one price, has no
// return ("—"), never 0 %.
bool window_priced(const DatedSeries& points, std::optional<double> from, const TimeRange& range,
                   Instant now);

// The window's figures over a scope's lists, from `from` (the scope's metric start) on.
// `value` and `growth` are the points they read, a stale last point carried forward to the
// range's last day (carried_forward); `range_end` is where a range of set length ends (none
// under MAX), whether or not a point lies there. The money figures are left absent, and the
// growth figures too unless the growth list is `priced` (window_priced).
struct WindowMetrics {
  PerformanceMetrics metrics;
  DatedSeries value;
  DatedSeries growth;
  std::optional<double> range_end;
  bool priced = false;
};
WindowMetrics window_metrics(const ScopeSeries& whole, std::optional<double> from, const TimeRange& range,
                             Instant now, Currency base, const RiskSettings& risk,
                             const DatedSeries& benchmark);

// The time-weighted return a growth list shows, a fraction: its last point over its first,
// less one. None with fewer than two points or from zero.
std::optional<double> growth_return(const DatedSeries& growth);
// That return over a range's window of a whole growth list, from `from` on: the window
// window_metrics reads, so a figure named for a range is the same wherever it is shown; none
// unless the window is priced.
std::optional<double> range_return(const DatedSeries& growth, std::optional<double> from,
                                   const TimeRange& range, Instant now);

// The change the window's value line shows, from its first point to its last, in whole minor
// units of `base` as the window's ends are: the period change, except for a window that
// starts with the history, whose figures count from nothing while its line starts at the
// first point's value. None without a period change (two stored values in the window).
std::optional<double> line_change(const PerformanceMetrics& m, Currency base);

}  // namespace vek::core::performance
