/*
 * Computes a pane's visible indicators and places their lines over the prices or in sub-panes.
 * add_indicators picks the bars once, then takes each indicator through its companion series, the
 * shared line cache, clipping to the window, an optional rebase to percent, and placement. Lines
 * are computed over all the chosen bars and clipped afterwards, so an average at the window's left
 * edge can draw on earlier bars. Main-target lines go into the caller's `entries`; sub-panes, band
 * fills and companion requests come back in the result.
 */
#include "app/logic/pages/chart/pane_indicators.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/chart/indicator_cache.h"
#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/logic/window/charts/chart_pane.h"
#include "core/unicode.h"

namespace vek::app::chart_pane {

namespace {
// Makes flat bars: a point of 12.5 gets 12.5 in all four price fields and a volume of 0, the zero
// by which add_indicators later recognises that there is no volume.
std::vector<state::SeriesBar> bars_from_points(std::span<const Point> points) {
  std::vector<state::SeriesBar> out;
  out.reserve(points.size());
  for (const Point& p : points) out.push_back({static_cast<int64_t>(p.x), p.y, p.y, p.y, p.y, 0});
  return out;
}

std::vector<state::SeriesBar> bars_from_points(const state::PackedPoints& points) {
  std::vector<state::SeriesBar> out;
  out.reserve(points.size());
  for (const state::DatedPoint& p : points) out.push_back({p.time, p.value, p.value, p.value, p.value, 0});
  return out;
}

// Chooses the number format and the axis range by kind. RSI and correlation get fixed axes because
// their values are bounded by definition, 0 to 100 and -1 to 1; drawdown has a range rule of its
// own and the rest fit their data.
KindLook look_of(core::IndicatorKind kind) {
  using I = core::IndicatorKind;
  using F = KindLook::Format;
  using R = KindLook::Range;
  switch (kind) {
    case I::Sma: return {F::Money, R::Auto};
    case I::Ema: return {F::Money, R::Auto};
    case I::Wma: return {F::Money, R::Auto};
    case I::Vwap: return {F::Money, R::Auto};
    case I::Rsi: return {F::Level, R::Fixed, 0, 100};
    case I::Macd: return {F::Money, R::Auto};
    case I::BollingerBands: return {F::Money, R::Auto};
    case I::Atr: return {F::Money, R::Auto};
    case I::VolumeMa: return {F::Volume, R::Auto};
    case I::Obv: return {F::Volume, R::Auto};
    case I::Drawdown: return {F::Percent, R::Drawdown};
    case I::RollingCorrelation: return {F::Level, R::Fixed, -1, 1};
  }
  return {F::Money, R::Auto};
}

// The companion of a rolling correlation: its "against" parameter, else the benchmark.
std::string correlation_symbol(const core::IndicatorInstance& ind, const std::string& benchmark) {
  if (auto it = ind.params.find("against"); it != ind.params.end()) return it->second;
  return benchmark;
}

// These kinds are measured on the price scale itself, so a percent change from the first price
// makes sense for them; an RSI on the main plot would not survive that conversion.
bool overlay_kind(core::IndicatorKind k) {
  using I = core::IndicatorKind;
  return k == I::Sma || k == I::Ema || k == I::Wma || k == I::Vwap || k == I::BollingerBands;
}

// The bars indicators are computed over: the cached bars, else the cached points, else
// (amounts hidden, or nothing cached) what the pane plots.
std::vector<state::SeriesBar> indicator_bars(const SeriesData& sd, bool hidden,
                                             const charts::PointList& plotted) {
  // With amounts hidden the cached bars and points are passed over even when present, so the lines
  // are computed from the values the pane plots.
  if (!hidden && sd.cached && !sd.cached->bars.empty()) return sd.cached->bars.unpack();
  if (!hidden && sd.cached && !sd.cached->points.empty()) return bars_from_points(sd.cached->points);
  return bars_from_points(std::span<const Point>(plotted));
}

// A rolling correlation's companion series; asked for once when it is not cached yet.
state::DatedSeries companion_of(const core::IndicatorInstance& ind, const std::string& benchmark,
                                const Loaded& loaded, const Known& known,
                                std::vector<HistoryRequest>& requests) {
  // Upper-cased first, so "abc" and "ABC" find the same series and lead to one request.
  const std::string symbol = core::unicode::ascii_upper(correlation_symbol(ind, benchmark));
  const state::SeriesKey ckey = ticker_key(symbol, known.securities);
  const state::CachedSeries* found = state::find_series(loaded.cache, ckey);
  if (found && !found->points.empty()) return found->points.unpack();
  if (!known.finished(ckey.name)) {
    HistoryRequest req{ckey.name, symbol, HistoryRequestKind::Initial};
    // Two correlations against the same symbol yield equal requests, and the second is dropped.
    if (std::find(requests.begin(), requests.end(), req) == requests.end())
      requests.push_back(std::move(req));
  }
  // The indicator is computed without a companion for now; when the series arrives its fingerprint
  // changes the cache key, and the lines are computed anew.
  return {};
}

// An indicator's lines clipped to the window, as percent changes from `base` when given.
std::vector<charts::SharedPoints> lines_in_window(const IndicatorLines& lines, const Bounds& bounds,
                                                  std::optional<double> base) {
  // Keeps one entry per input line, a null one becoming an empty list, because
  // indicator_chart_series names and colours lines by position.
  std::vector<charts::SharedPoints> out;
  for (const charts::SharedPoints& l : lines.lines) {
    charts::SharedPoints clipped = points_in_window(l ? *l : charts::PointList{}, bounds.lo(), bounds.hi());
    // The base is the price's, not the line's own first value, so the overlay keeps its distance
    // from the price: an average of 210 on a base of 200 shows as 5 percent.
    if (base) clipped = percent_change_points(*clipped, *base);
    out.push_back(std::move(clipped));
  }
  return out;
}

// One chart series a line, named after the indicator and the line's part.
std::vector<charts::ChartSeries> indicator_chart_series(const core::IndicatorInstance& ind,
                                                        IndicatorLines::Kind kind,
                                                        const std::vector<charts::SharedPoints>& lines) {
  static constexpr std::array<const char*, 3> kMacdNames = {"", "signal", "hist"};
  static constexpr std::array<const char*, 3> kBandNames = {"upper", "", "lower"};
  const std::string label = inspector::indicator_name(ind);
  const theme::Color color = style_color(ind);
  std::vector<charts::ChartSeries> series;
  for (size_t li = 0; li < lines.size(); ++li) {
    charts::ChartSeries s;
    std::string name;
    // The position picks the suffix: a MACD's second line becomes the label plus "signal", while
    // its first keeps the bare label, as does the middle line of a band.
    if (kind == IndicatorLines::Kind::Macd) name = kMacdNames[li % 3];
    if (kind == IndicatorLines::Kind::Bands) name = kBandNames[li % 3];
    s.label = name.empty() ? label : label + " " + name;
    s.key = *s.label;
    s.points = lines[li];
    // The MACD's signal line takes a palette colour of its own to stand apart from the main line;
    // all other lines share the indicator's colour.
    s.color = kind == IndicatorLines::Kind::Macd && li == 1 ? theme::series_color(8) : color;
    if (kind == IndicatorLines::Kind::Macd && li == 2) s.column_base = 0.0;  // the histogram
    series.push_back(std::move(s));
  }
  return series;
}

bool volume_kind(core::IndicatorKind k) {
  return k == core::IndicatorKind::VolumeMa || k == core::IndicatorKind::Obv;
}

// Two points are the least that make a line segment; a null line counts as having none.
bool any_line(const std::vector<charts::SharedPoints>& lines) {
  return std::any_of(lines.begin(), lines.end(),
                     [](const charts::SharedPoints& l) { return l && l->size() >= 2; });
}

// Over the prices (a band's outer lines filled between), or in a sub-pane while one is free.
void place_indicator(const core::IndicatorInstance& ind, IndicatorLines::Kind kind,
                     std::vector<charts::ChartSeries> series, std::vector<charts::ChartSeries>& entries,
                     Indicators& out, std::optional<std::string> why_empty) {
  if (ind.target == core::IndicatorTarget::Main) {
    // The fill must be recorded before the loop below moves the series out. It needs the upper and
    // lower lines, first and third, so it is made only when all three are there.
    if (kind == IndicatorLines::Kind::Bands && series.size() == 3)
      out.bands.push_back({series[0].points, series[2].points, style_color(ind)});
    for (charts::ChartSeries& s : series) entries.push_back(std::move(s));
  } else if (out.sub_panes.size() < kSubPaneSlots) {
    SubPane sp;
    sp.look = look_of(ind.kind);
    // The labels are read before `series` is moved into sp.lines. Their figure is the last point
    // inside the window, and none when the line is empty there.
    for (const charts::ChartSeries& s : series)
      sp.labels.push_back(
          {*s.label,
           s.points && !s.points->empty() ? std::optional<double>(s.points->back().y) : std::nullopt,
           s.color});
    sp.lines = std::move(series);
    sp.why_empty = std::move(why_empty);
    out.sub_panes.push_back(std::move(sp));
  }
}

}  // namespace

charts::ChartValueKind value_kind(KindLook::Format f, std::optional<core::Currency> currency) {
  switch (f) {
    case KindLook::Format::Money:
      // Without a known currency an amount is shown as a plain number.
      return currency ? charts::ChartValueKind::money(*currency) : charts::ChartValueKind::plain();
    case KindLook::Format::Percent: return charts::ChartValueKind::signed_percent();
    case KindLook::Format::Level: return charts::ChartValueKind::plain();
    case KindLook::Format::Volume: return charts::ChartValueKind::compact();
  }
  return charts::ChartValueKind::plain();
}

Indicators add_indicators(const PaneBodyInputs& in, const core::Pane& pane, const SeriesData& sd,
                          const Plot& plot, const Scale& scale, bool hidden, const Loaded& loaded,
                          const Known& known, const Bounds& bounds, const std::string& benchmark,
                          std::vector<charts::ChartSeries>& entries) {
  Indicators out;
  // plotted_of must hold at least one list, since front() is taken unchecked.
  const std::vector<state::SeriesBar> bars = indicator_bars(sd, hidden, plot.plotted_of.front());
  // Computed once for all the indicators; as part of the cache key it keeps lines computed over
  // older bars from being reused.
  const uint64_t bars_print = indicator_cache::bars_fingerprint(bars);
  // Closes alone (a price source without bars) carry no volume: a line of zeros is no reading.
  const bool has_volume =
      std::any_of(bars.begin(), bars.end(), [](const state::SeriesBar& b) { return b.volume > 0; });
  const std::optional<double> base = plot.price_base;
  // Percent changes divide by the base, so a missing, non-finite or near-zero one is ruled out
  // here.
  const bool base_valid = base && std::isfinite(*base) && std::abs(*base) >= kTiny;
  for (const core::IndicatorInstance& ind : pane.indicators) {
    if (!ind.style.visible) continue;
    // Resolved before the check for a symbol below, so a missing companion is requested even if
    // this indicator is then skipped.
    const state::DatedSeries companion =
        ind.kind == core::IndicatorKind::RollingCorrelation
            ? companion_of(ind, benchmark, loaded, known, out.companion_requests)
            : state::DatedSeries{};
    if (!sd.r.secondary) continue;
    // Holds what the computed values depend on: symbol, parameters, bars, companion and kind.
    // Style is left out, so a change of colour reuses the cached lines.
    const indicator_cache::IndicatorCacheKey ckey{
        *sd.r.secondary, indicator_cache::params_hash(ind.params), bars_print,
        indicator_cache::companion_fingerprint(companion), ind.kind};
    const indicator_cache::SharedLines lines =
        in.indicator_cache->get_or_compute(ckey, [&] { return indicator_series(ind, bars, companion); });
    // An overlay over rebased prices is rebased from the same first price.
    const bool convert =
        ind.target == core::IndicatorTarget::Main && overlay_kind(ind.kind) && scale.rebase && !hidden;
    // The overlay is left out, because raw prices would not fit the percent axis.
    if (convert && !base_valid) continue;
    std::vector<charts::SharedPoints> shown = lines_in_window(*lines, bounds, convert ? base : std::nullopt);
    std::optional<std::string> why_empty;
    if (volume_kind(ind.kind) && !has_volume) {
      why_empty = "No volume data for " + *sd.r.secondary;
      // The lines are emptied but not removed, so the indicator keeps its labels and a sub-pane
      // can show the reason.
      for (charts::SharedPoints& l : shown) l = charts::share_points({});
    } else if (!any_line(lines->lines)) {
      why_empty = "Not enough price history for " + inspector::indicator_name(ind);
    }
    place_indicator(ind, lines->kind, indicator_chart_series(ind, lines->kind, shown), entries, out,
                    std::move(why_empty));
  }
  return out;
}

}  // namespace vek::app::chart_pane
