/*
 * Turns a pane's windowed series into what the chart draws. scale_of decides from all the series
 * together whether they are rebased or on a log scale, plot_series applies that to each one and
 * builds its line and legend row, and price_look adds bars or a baseline when there is a single
 * series. portfolio_growth_lines changes what scale_of reads, while time_weighted_changes
 * overwrites figures in finished legend rows. In a Plot, legend and plotted_of have one item per
 * series in input order, but entries leaves out series with fewer than two plotted points, so its
 * indices can differ.
 */
#include "app/logic/pages/chart/pane_plot.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/window/charts/chart_pane.h"
#include "core/perf_window.h"

namespace vek::app::chart_pane {

size_t thinning_limit(std::optional<double> pane_width) {
  double w = pane_width.value_or(0.0);
  // The negated test also catches NaN, which would pass through the clamp and make the cast to
  // size_t undefined. A width of 600 keeps 1200 points, 300 gets the floor of 800 and 2000 the
  // ceiling of 2500.
  if (!(w > 0)) w = 0;
  return static_cast<size_t>(std::clamp(2.0 * w, 800.0, 2500.0));
}

namespace {
// One series as the pane plots it.
struct Line {
  charts::PointList plotted;
  charts::PointList unrebased;  // rebased only: the window from the common start, as stored
  std::optional<double> start;  // rebased only: the first of `unrebased`
  double last = 0;              // the last value in the window
  double change = 0;            // percent, over what is plotted
};

// When rebasing, cuts the window at the common start and measures from the first value left.
// Values 50, 55, 60 with the common start at the time of 55 give a start of 55 and a change of
// about 9.09.
Line plot_line(const SeriesData& sd, const Scale& scale) {
  Line line;
  // Taken before any rebasing, so the legend shows the stored value even when the line is in
  // percent.
  line.last = sd.window.empty() ? 0 : sd.window.back().y;
  if (!scale.rebase) {
    line.plotted = sd.window;
    const double first = sd.window.empty() ? 0 : sd.window.front().y;
    if (!sd.window.empty() && std::abs(first) >= kTiny) line.change = 100.0 * (line.last - first) / first;
    return line;
  }
  auto from = std::lower_bound(sd.window.begin(), sd.window.end(), scale.common_start,
                               [](const Point& p, double v) { return p.x < v; });
  // A series that ends before the common start has no line and no start, though last still holds
  // its final value.
  if (from == sd.window.end()) return line;
  line.unrebased = charts::PointList(from, sd.window.end());
  const double first = line.unrebased.front().y;
  line.start = first;
  if (std::abs(first) >= kTiny) {
    line.plotted = *percent_change_points(line.unrebased, first);
    line.change = 100.0 * (line.last - first) / first;
  } else {
    // A first value near zero cannot be divided by, so the line keeps its stored values and the
    // change stays 0.
    line.plotted = line.unrebased;
  }
  return line;
}

LegendRow legend_row(const SeriesData& sd, const Line& line, theme::Color color,
                     const std::set<std::string>& marked, const Known& known) {
  LegendRow row;
  row.origin = sd.r.origin;
  row.label = sd.r.label;
  row.secondary = sd.r.secondary;
  row.last = line.last;
  row.change_pct = std::isfinite(line.change) ? line.change : 0;
  row.currency = sd.r.currency;
  row.color = color;
  row.marked = sd.r.secondary && marked.contains(*sd.r.secondary) && !sd.no_data;
  row.has_data = !sd.no_data;
  row.loading = sd.r.ticker && known.loading.contains(sd.r.key.name);
  row.in_window = !sd.window.empty();
  row.shows_amount = !sd.r.growth;
  return row;
}

std::vector<core::ChartBar> bars_in_window(const state::CachedSeries& cached, const Bounds& bounds) {
  std::vector<core::ChartBar> out;
  for (const state::SeriesBar& b : cached.bars) {
    const auto t = static_cast<double>(b.time);
    if (t >= bounds.lo() && t <= bounds.hi())
      out.push_back({b.time, b.open, b.high, b.low, b.close, b.volume});
  }
  return out;
}

// The values a baseline anchor is found among: the whole cached history for an anchor that
// may lie before the window, else what the pane plots.
charts::PointList anchor_values(const core::BaselineAnchor& anchor, const SeriesData& sd, bool rebase,
                                const charts::PointList& plotted) {
  using A = core::BaselineAnchor::Kind;
  charts::PointList values;
  // Cached values are prices, so they fit only an axis that shows prices. On a rebased axis the
  // baseline must be in the line's own unit, hence the plotted values.
  if ((anchor.kind == A::FirstBar || anchor.kind == A::ExactDate) && !rebase && sd.cached) {
    for (const state::DatedPoint& p : sd.cached->points)
      values.push_back({static_cast<double>(p.time), p.value});
    return values;
  }
  return plotted;
}

std::optional<double> baseline_of(const core::BaselineAnchor& anchor, const charts::PointList& values,
                                  const Bounds& bounds) {
  using A = core::BaselineAnchor::Kind;
  switch (anchor.kind) {
    case A::RangeStart: {
      // With no start bound the first value's own time stands in, which makes that value the
      // baseline. An empty list gives none.
      const double start = bounds.start.value_or(values.empty() ? 0 : values.front().x);
      for (const Point& p : values)
        if (p.x >= start) return p.y;
      return std::nullopt;
    }
    case A::FirstBar:
      if (!values.empty()) return values.front().y;
      return std::nullopt;
    case A::ExactDate: {
      std::optional<double> baseline;
      // Adding 86399 reaches the day's last second, so a point at any hour of the date counts. If
      // the day has no point, the latest earlier one is used, such as Friday's for a Sunday; with
      // nothing earlier there is no baseline.
      const double end_of_day = static_cast<double>(charts::utc_midnight(anchor.date)) + 86399;
      for (const Point& p : values) {
        if (p.x > end_of_day) break;
        baseline = p.y;
      }
      return baseline;
    }
    case A::Value: return anchor.value.to_double();
  }
  return std::nullopt;
}

}  // namespace

charts::ChartStyle bar_style(core::ChartType::Kind kind) {
  using T = core::ChartType::Kind;
  switch (kind) {
    case T::Candlestick: return charts::ChartStyle::Candles;
    case T::HollowCandlestick: return charts::ChartStyle::HollowCandles;
    case T::Ohlc: return charts::ChartStyle::OhlcBars;
    case T::Bar: return charts::ChartStyle::Columns;
    // Area, LogLine and Baseline land here too: plot_series sets the area fill, scale_of the log
    // axis and price_look the baseline.
    default: return charts::ChartStyle::Line;
  }
}

Scale scale_of(const std::vector<SeriesData>& data, const Mode& mode, const core::Pane& pane,
               core::Normalize normalize) {
  using CT = core::ChartType::Kind;
  Scale scale;
  size_t multi = 0;
  bool growth = false;
  for (const SeriesData& sd : data) {
    growth |= sd.r.growth;
    // A window with fewer than two points must not move the common start, or it would cut the
    // other lines short. Longer windows starting at 100, 250 and 180 give 250.
    if (sd.window.size() >= 2) {
      ++multi;
      scale.common_start = std::max(scale.common_start, sd.window.front().x);
    }
  }
  // A growth index reads only as a change.
  scale.rebase = mode.percent_mode || ((multi >= 2 || growth) && !mode.absolute_required);
  // Percent mode rules out a log axis, because changes start at 0, which has no logarithm.
  scale.log_scale =
      !mode.percent_mode && (pane.chart_type.kind == CT::LogLine || normalize == core::Normalize::LogScale);
  return scale;
}

Plot plot_series(const std::vector<SeriesData>& data, const Scale& scale, core::ChartType::Kind chart_type,
                 const std::set<std::string>& marked, const Known& known) {
  Plot plot;
  plot.raw = std::make_shared<std::map<std::string, charts::SharedPoints>>();
  plot.plotted_of.resize(data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    const SeriesData& sd = data[i];
    // The color goes by input position, so a series too short to draw still uses one up and the
    // legend row matches its line.
    const theme::Color color = theme::series_color(i);
    Line line = plot_line(sd, scale);
    if (i == 0) plot.price_base = line.start;
    if (line.start && line.plotted.size() >= 2)
      (*plot.raw)[sd.r.label] = charts::share_points(line.unrebased);
    if (line.plotted.size() >= 2) {
      charts::ChartSeries s;
      s.key = sd.r.label;
      s.label = sd.r.label;
      s.points = charts::share_points(line.plotted);
      s.color = color;
      if (chart_type == core::ChartType::Kind::Area) s.style = charts::SeriesStyle::Area;
      plot.entries.push_back(std::move(s));
    }
    plot.legend.push_back(legend_row(sd, line, color, marked, known));
    // Moved out last, since the size checks and the shared copy above still need the points.
    plot.plotted_of[i] = std::move(line.plotted);
  }
  return plot;
}

namespace {
const state::CachedSeries* portfolio_growth(const state::SeriesCache& cache) {
  const state::CachedSeries* found = state::find_series(cache, {state::SeriesKind::Investment, {}});
  return found && !found->points.empty() ? found : nullptr;
}
}  // namespace

// Swaps in the growth index's window and sets the growth flag, both of which scale_of reads, so a
// Scale made earlier is out of date when this returns true. A series already on growth is skipped.
bool portfolio_growth_lines(std::vector<SeriesData>& data, const state::SeriesCache& cache,
                            const Bounds& bounds) {
  bool changed = false;
  for (SeriesData& sd : data) {
    if (sd.r.origin.kind != core::PaneSubject::Kind::Portfolio || sd.r.growth) continue;
    const state::CachedSeries* growth = portfolio_growth(cache);
    if (!growth) continue;
    sd.cached = growth;
    sd.window = window_points(growth->points, bounds);
    sd.r.growth = true;
    changed = true;
  }
  return changed;
}

void time_weighted_changes(std::vector<LegendRow>& legend, const std::vector<SeriesData>& data,
                           const state::SeriesCache& cache, const core::TimeRange& range, core::Instant now) {
  for (size_t i = 0; i < data.size() && i < legend.size(); ++i) {
    const SeriesData& sd = data[i];
    const state::CachedSeries* growth = sd.r.growth ? sd.cached : nullptr;
    if (!growth && sd.r.origin.kind == core::PaneSubject::Kind::Portfolio) growth = portfolio_growth(cache);
    LegendRow& row = legend[i];
    // The row keeps the change it already had when there is no growth index or its rates are still
    // awaited.
    if (!growth || growth->points.empty() || sd.rates_wait) continue;
    const core::DatedSeries whole = growth->points.unpack();
    charts::PointList points;
    points.reserve(whole.size());
    for (const core::DatedPoint& p : whole) points.push_back({static_cast<double>(p.time), p.value});
    row.growth = charts::share_points(std::move(points));
    // Gets the whole history rather than the window, with the range passed beside it. The result
    // is a fraction: 0.0525 becomes 5.25 percent.
    const std::optional<double> r = core::performance::range_return(whole, std::nullopt, range, now);
    row.change_pct = r && std::isfinite(*r) ? *r * 100 : 0;
    if (!r) row.in_window = false;  // no return to tell: not +0.00%
  }
}

PriceLook price_look(const core::Pane& pane, const std::vector<SeriesData>& data, const Plot& plot,
                     const Bounds& bounds, bool rebase) {
  using CT = core::ChartType::Kind;
  PriceLook look;
  // With no series or several, the default plain line stands. Past this check data.front() is
  // valid, because the legend has one row per series.
  if (plot.legend.size() != 1) return look;
  const SeriesData& sd = data.front();
  look.style = bar_style(pane.chart_type.kind);
  if ((look.style != charts::ChartStyle::Line || !pane.indicators.empty()) && sd.cached)
    look.bars = bars_in_window(*sd.cached, bounds);
  if (pane.chart_type.kind == CT::Baseline) {
    const core::BaselineAnchor& anchor = pane.chart_type.anchor;
    look.baseline = baseline_of(anchor, anchor_values(anchor, sd, rebase, plot.plotted_of.front()), bounds);
    look.baseline_follows =
        anchor.kind == core::BaselineAnchor::Kind::RangeStart && look.baseline.has_value();
  }
  return look;
}

// Builds a new list for each line, so other holders of the old points keep theirs. A line left
// without points stays in the entries, and drawn_span skips it.
void drop_non_positive(std::vector<charts::ChartSeries>& entries) {
  for (charts::ChartSeries& s : entries) {
    charts::PointList kept;
    kept.reserve(s.points->size());
    for (const Point& p : *s.points)
      if (std::isfinite(p.y) && p.y > 0) kept.push_back(p);
    s.points = charts::share_points(std::move(kept));
  }
}

// Reads only the first and last point of each line, which relies on time order. Lines over 10 to
// 50 and 30 to 80 give 10 to 80; without points the span stays infinite and range() is empty.
Span drawn_span(const std::vector<charts::ChartSeries>& entries) {
  Span span;
  for (const charts::ChartSeries& s : entries)
    if (s.points && !s.points->empty()) {
      span.lo = std::min(span.lo, s.points->front().x);
      span.hi = std::max(span.hi, s.points->back().x);
    }
  return span;
}

// Nothing comes back both for mixed currencies and for no series at all. A series with an empty
// window still counts.
std::optional<core::Currency> shared_currency(const std::vector<SeriesData>& data) {
  std::optional<core::Currency> out;
  for (const SeriesData& sd : data) {
    if (out && *out != sd.r.currency) return std::nullopt;
    out = sd.r.currency;
  }
  return out;
}

}  // namespace vek::app::chart_pane
