#pragma once
// A chart pane's price series as drawn: how they share the value axis (as they are, rebased
// to percent changes or on a log scale), their lines and legend rows, a single series' candles,
// columns or baseline, the span they cover and how many points a line keeps.

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/pages/chart/pane_history.h"
#include "app/logic/pages/chart/pane_records.h"
#include "core/chart/workspace.h"

namespace vek::app::chart_pane {

// A first value smaller than this has no percent change.
inline constexpr double kTiny = 1e-9;

// Whether the pane shows prices as they are or percent changes.
struct Mode {
  bool absolute_required = false;  // candles, bars and log scales need the prices themselves
  bool money_subject = false;      // an account or the portfolio: amounts the person may hide
  bool hide_amounts = false;
  bool percent_mode = false;
};

// How the series share the value axis.
struct Scale {
  bool rebase = false;  // each series as its percent change from a common start
  bool log_scale = false;
  double common_start = -kInf;  // the latest first time of the series with two points or more
};

Scale scale_of(const std::vector<SeriesData>& data, const Mode& mode, const core::Pane& pane,
               core::Normalize normalize);

// The price series drawn, their legend, and what rebasing started from.
struct Plot {
  std::vector<charts::ChartSeries> entries;
  std::vector<LegendRow> legend;
  std::shared_ptr<std::map<std::string, charts::SharedPoints>> raw;  // rebased: the values as stored
  std::optional<double> price_base;           // the first unrebased value the display starts from
  std::vector<charts::PointList> plotted_of;  // per series, in order
};

Plot plot_series(const std::vector<SeriesData>& data, const Scale& scale, core::ChartType::Kind chart_type,
                 const std::set<std::string>& marked, const Known& known);

// Compared as percent changes, the portfolio draws its growth, as the Performance page does:
// a line of its value would count deposits as gains. False when none changed.
bool portfolio_growth_lines(std::vector<SeriesData>& data, const state::SeriesCache& cache,
                            const Bounds& bounds);
// The portfolio's and an account's change: the time-weighted return over the range, the one
// derivation the Performance page and the agent read (core::performance::range_return),
// with the growth index it comes from for a narrower window. `legend` is one row per series.
void time_weighted_changes(std::vector<LegendRow>& legend, const std::vector<SeriesData>& data,
                           const state::SeriesCache& cache, const core::TimeRange& range, core::Instant now);

// How the chart type draws prices: candles, hollow candles, bars, columns, else a line.
charts::ChartStyle bar_style(core::ChartType::Kind kind);
// How a pane of one series draws its prices: line, candles or columns, and a baseline.
struct PriceLook {
  charts::ChartStyle style = charts::ChartStyle::Line;
  std::vector<core::ChartBar> bars;  // in the window
  std::optional<double> baseline;
  bool baseline_follows = false;
};

PriceLook price_look(const core::Pane& pane, const std::vector<SeriesData>& data, const Plot& plot,
                     const Bounds& bounds, bool rebase);

// A log scale has no place for zero or less.
void drop_non_positive(std::vector<charts::ChartSeries>& entries);

// The drawn span: from the earliest first point to the latest last point, before thinning.
struct Span {
  double lo = kInf;
  double hi = -kInf;
  bool finite() const { return std::isfinite(lo) && std::isfinite(hi); }
  std::optional<charts::Range> range() const {
    return finite() ? std::optional<charts::Range>(charts::Range{lo, hi}) : std::nullopt;
  }
};

Span drawn_span(const std::vector<charts::ChartSeries>& entries);

// What the money axis is in: the one currency its series share. Series in several currencies
// are each in their own, so the axis and the readout write bare numbers and the legend says
// which is which.
std::optional<core::Currency> shared_currency(const std::vector<SeriesData>& data);

// clamp(2 × width, 800, 2500); 800 without a width.
size_t thinning_limit(std::optional<double> pane_width);

}  // namespace vek::app::chart_pane
