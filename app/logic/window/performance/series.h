#pragma once
// The Performance page's series and window metrics: from the portfolio snapshot and the
// history cache, for one account scope, time range and display mode, the chart lines (the
// scope's and the benchmark's), the headline above the chart and the window's return and
// risk figures. Pure: no I/O; the snapshot and the cache are only read, and the only
// shared state touched is the frame-id counter, once per framed line.
//
// Where each line comes from in the history cache (state::SeriesKey), with the names the
// pages give these histories:
//   portfolio value (PortfolioValue, Portfolio)    SeriesKind::Total
//   portfolio growth index (PortfolioGrowth)       SeriesKind::Investment ("__investment__")
//   an account's growth index (Account)            SeriesKind::Named, the account id
//   a named series (Named)                         SeriesKind::Named, the name
//   the benchmark                                  SeriesKind::Benchmark, benchmark_series_id(symbol)
//   a ticker's price history (Symbol, Ticker)      SeriesKind::Security, the security id
// The snapshot's own table holds "total", "__investment__", each account's growth index
// under its id, its value under "__val__" + id, and its holdings' value and step bases,
// which link several accounts' growth together, under "__held__" and "__base__" + id.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/series_cache.h"
#include "core/chart/time_range.h"
#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/theme/theme.h"

namespace vek::app::performance {

using charts::PointList;

// The history cache with the counter that numbers the chart frames built from it.
struct CacheHandle {
  state::SeriesCache cache;
  std::shared_ptr<std::atomic<uint64_t>> frame_ids = std::make_shared<std::atomic<uint64_t>>(0);
};

// Which accounts are shown. One takes `ids[0]`; an empty list of All is every account.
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
using FirstActivityDates = std::map<std::string, core::Date>;

// Absent fields could not be computed. Returns are fractions; the maximum drawdown alone
// is in percent (0 or negative). The four money figures come from the window's flows.
// The shortest window, in days, whose return is also given as a yearly rate.
inline constexpr double kShortestAnnualDays = 90;

struct PerformanceMetrics {
  std::optional<double> start_time;  // the window's first stored point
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
  // the history (from nothing: every flow is the window's).
  std::optional<double> flows_from;
  // Where a range of set length ends (today, or a custom range's last day), also when the
  // stored points stop before it: its yearly rates run to here. None under MAX.
  std::optional<double> range_end;
  std::optional<double> total_return;
  std::optional<double> period_change;  // end_value − start_value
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
  std::optional<core::Decimal> net_contributions;
  std::optional<core::Decimal> market_gain;
  std::optional<core::Decimal> dividends;
  std::optional<core::Decimal> xirr;
  friend bool operator==(const PerformanceMetrics&, const PerformanceMetrics&) = default;
};

struct PerformanceHeadline {
  std::string text = "--";
  std::string_view label = "Value Change";  // or "Time-weighted return"
  int sign = 0;  // of the figure as written: a change that reads zero is neither gain nor loss
  friend bool operator==(const PerformanceHeadline&, const PerformanceHeadline&) = default;
};

struct PerformanceReport {
  PerformanceMetrics metrics;
  std::vector<charts::ChartSeries> series;  // the scope's lines, then the benchmark's
  PerformanceHeadline headline;
  std::string_view range_label;  // "1D" … "MAX", "Custom"
  // The days the range asks for, from its start's midnight to the midnight after now (a
  // custom range's last day), which the chart's time axis covers even where the stored
  // points end sooner; none for MAX, whose axis fits the points.
  std::optional<charts::Range> time_span;
};

// What the page chooses. Growth mode (percent from the window's first point, the
// time-weighted headline) is on with `percent` or `show_benchmark`.
struct ReportOptions {
  bool percent = false;
  bool area = false;  // the scope's lines as filled areas
  core::TimeRange range{core::TimeRange::Kind::All};
  AccountScope scope{};
  bool show_benchmark = false;
  double chart_width = 800;  // pixels: the thinning budget
  RiskSettings risk{};
  core::Currency base = core::Currency::USD;
};

// 00:00 UTC of the account's first transaction, in Unix seconds.
std::optional<double> first_activity_time(const FirstActivityDates& first, std::string_view account_id);

// With `clip`, the points at or after `start`; else a copy.
PointList clip_points_from(std::span<const charts::Point> points, bool clip, double start);
PointList clip_cached_points_from(const state::PackedPoints& points, bool clip, double start);

// The snapshot table's key of an account's series.
using AccountKey = std::string (*)(std::string_view account_id);
std::string value_key(std::string_view account_id);   // "__val__" + id
std::string growth_key(std::string_view account_id);  // the id
AccountKey mode_key(bool growth);
std::string held_key(std::string_view account_id);  // "__held__" + id
std::string base_key(std::string_view account_id);  // "__base__" + id

// The accounts' series under `key` summed per whole second (rounded half away from zero),
// each from its account's first activity on; accounts without the series add nothing.
PointList sum_series_by_time(const state::PortfolioSnapshot& snapshot, const FirstActivityDates& first,
                             std::span<const std::string> account_ids, AccountKey key);

// The accounts' growth together, as one portfolio of them: each step the sum of their
// holdings' values over the sum of their step bases, linked from the first point
// (core::linked_growth), each account from its first activity on. With every account it
// is the portfolio's own index, with one that account's.
PointList linked_growth_of(const state::PortfolioSnapshot& snapshot, const FirstActivityDates& first,
                           std::span<const std::string> account_ids);

// The earliest time of the account's growth index in the cache.
std::optional<double> cached_earliest_time(const state::SeriesCache& cache, std::string_view account_id);

// The earliest first activity among the scope's accounts (every snapshot account for All).
std::optional<double> scope_first_activity_time(const AccountScope& scope,
                                                std::span<const std::pair<std::string, std::string>> accounts,
                                                const FirstActivityDates& first);

// Colours come from the theme's chart palette (its accent when the palette is empty);
// `now` anchors the ranges that count back from today.
PerformanceReport compute_report(const state::PortfolioSnapshot& snapshot, const CacheHandle& history,
                                 const ReportOptions& options, const FirstActivityDates& first,
                                 const core::theme::Theme& theme, core::Instant now);

}  // namespace vek::app::performance
