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
#include "core/num_fmt.h"
#include "core/perf_flows.h"
#include "core/perf_window.h"
#include "core/theme/theme.h"

namespace vek::app::performance {

using charts::PointList;

// The history cache with the counter that numbers the chart frames built from it.
struct CacheHandle {
  state::SeriesCache cache;
  std::shared_ptr<std::atomic<uint64_t>> frame_ids = std::make_shared<std::atomic<uint64_t>>(0);
};

// The window's figures are the core's (core/perf_window.h, core/perf_flows.h), which the
// agent's performance tool reads too.
using core::performance::AccountScope;
using core::performance::FirstActivityDates;
using core::performance::kShortestAnnualDays;
using core::performance::PerformanceMetrics;
using core::performance::RiskSettings;

// The value mode's headline over a window that starts with the history: the change from the
// first day's value.
inline constexpr std::string_view kValueChangeSinceFirstDeposit = "Value Change Since First Deposit";

struct PerformanceHeadline {
  std::string text = std::string(core::num_fmt::kNoFigure);
  std::string_view label = "Value Change";  // or kValueChangeSinceFirstDeposit, or "Time-weighted return"
  int sign = 0;  // of the figure as written: a change that reads zero is neither gain nor loss
  friend bool operator==(const PerformanceHeadline&, const PerformanceHeadline&) = default;
};

struct PerformanceReport {
  // Why the scope has no figures: nothing of it converts into the base currency (see
  // window::rates_wait). Then no line, no metric and a "—" headline.
  std::optional<std::string> rates_wait;
  PerformanceMetrics metrics;
  std::vector<charts::ChartSeries> series;  // the scope's lines, then the benchmark's
  PerformanceHeadline headline;
  std::string_view range_label;  // "1D" … "MAX", "Custom"
  // The days the range asks for, from its start's midnight (the midnight of the close it
  // opens at, when that stands on an earlier day) to the midnight after now (a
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
};

using core::performance::first_activity_time;
using core::performance::scope_first_activity_time;

// With `clip`, the points at or after `start`; else a copy.
PointList clip_points_from(std::span<const charts::Point> points, bool clip, double start);
PointList clip_cached_points_from(const state::PackedPoints& points, bool clip, double start);

// The earliest time of the account's growth index in the cache.
std::optional<double> cached_earliest_time(const state::SeriesCache& cache, std::string_view account_id);

// Whether the account has any history to draw or count: it is in the series' legend. A
// scope of accounts none of which has any (a new account, one with a balance alone) has no
// line, no metric and a "—" headline, never the whole portfolio's.
bool has_series(const state::PortfolioSnapshot& snapshot, std::string_view account_id);
bool scope_has_history(const state::PortfolioSnapshot& snapshot, const AccountScope& scope);

// The scope's reason to wait for an exchange rate: the whole portfolio's for every account,
// else its accounts'.
std::optional<std::string> scope_rates_wait(const state::PortfolioSnapshot& snapshot,
                                            const AccountScope& scope);

// Colours come from the theme's chart palette (its accent when the palette is empty);
// `now` anchors the ranges that count back from today. With the rows the flows read, the
// metrics carry the window's money too (core::performance::window_figures); without, the
// money figures are left absent.
PerformanceReport compute_report(const state::PortfolioSnapshot& snapshot, const CacheHandle& history,
                                 const ReportOptions& options, const FirstActivityDates& first,
                                 const core::theme::Theme& theme, core::Instant now,
                                 const std::vector<core::performance::FlowRow>* flow_rows = nullptr);

}  // namespace vek::app::performance
