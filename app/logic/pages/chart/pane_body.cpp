#include "app/logic/pages/chart/pane_body.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/series.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/chart/events.h"
#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/logic/pages/chart/pane_series.h"
#include "app/logic/pages/chart/resolver.h"
#include "app/logic/window/charts/date_range_inputs.h"
#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/network_state.h"
#include "core/siphash.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::chart_pane {

std::optional<int64_t> backfill_tolerance(core::TimeRange::Kind kind) {
  using K = core::TimeRange::Kind;
  switch (kind) {
    case K::Day1: return 43200;
    case K::Day5: return 86400;
    case K::Month1: return 259200;
    case K::Month3: return 432000;
    case K::Month6:
    case K::Ytd:
    case K::Year1:
    case K::Custom: return 604800;
    case K::Year3:
    case K::Year5: return 1209600;
    case K::All: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<int64_t> request_lookback_days(core::TimeRange::Kind kind, HistoryRequestKind request) {
  using K = core::TimeRange::Kind;
  switch (kind) {
    case K::Day1: return 7;
    case K::Day5: return 14;
    case K::Month1: return 60;
    case K::Month3: return 120;
    case K::Month6: return 220;
    case K::Ytd: return 370;
    case K::Year1:
    case K::Custom: return 400;
    case K::Year3: return 1125;
    case K::Year5: return 1855;
    case K::All:
      if (request == HistoryRequestKind::Initial) return 1855;
      return std::nullopt;
  }
  return std::nullopt;
}

size_t thinning_limit(std::optional<double> pane_width) {
  double w = pane_width.value_or(0.0);
  if (!(w > 0)) w = 0;
  return static_cast<size_t>(std::clamp(2.0 * w, 800.0, 2500.0));
}

namespace {
using K = core::PaneSubject::Kind;
constexpr double kTiny = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Bounds {
  std::optional<double> start;
  std::optional<double> end;
  double lo() const { return start.value_or(-kInf); }
  double hi() const { return end.value_or(kInf); }
};

Bounds window_bounds(const core::TimeRange& range, core::Date today) {
  if (range.kind == core::TimeRange::Kind::All) return {};
  const auto w = date_range_inputs::range_bounds(range, {}, std::nullopt, today);
  return {static_cast<double>(w.start), static_cast<double>(w.end)};
}

charts::PointList clip(const state::PackedPoints& points, const Bounds& b) {
  auto first = points.begin();
  auto last = points.end();
  if (b.start)
    first = std::lower_bound(
        points.begin(), points.end(), *b.start,
        [](const state::DatedPoint& p, double v) { return static_cast<double>(p.time) < v; });
  if (b.end)
    last = std::upper_bound(first, points.end(), *b.end, [](double v, const state::DatedPoint& p) {
      return v < static_cast<double>(p.time);
    });
  charts::PointList out;
  if (first >= last) return out;
  out.reserve(static_cast<size_t>(last - first));
  for (auto it = first; it != last; ++it) {
    const state::DatedPoint p = *it;
    out.push_back({static_cast<double>(p.time), p.value});
  }
  return out;
}

// What one series brings to the run.
struct SeriesData {
  PaneSeries r;
  const state::CachedSeries* cached = nullptr;
  charts::PointList window;
  bool no_data = false;
  bool none_stored = false;  // offline, and the read of its stored bars found none
};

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

charts::ChartStyle bar_style(core::ChartType::Kind kind) {
  using T = core::ChartType::Kind;
  switch (kind) {
    case T::Candlestick: return charts::ChartStyle::Candles;
    case T::HollowCandlestick: return charts::ChartStyle::HollowCandles;
    case T::Ohlc: return charts::ChartStyle::OhlcBars;
    case T::Bar: return charts::ChartStyle::Columns;
    default: return charts::ChartStyle::Line;
  }
}

struct KindLook {
  // Level: a bounded reading in its own units (RSI 0 to 100, a correlation), never signed;
  // Volume: shares, in compact form.
  enum class Format : uint8_t { Money, Percent, Level, Volume } format;
  enum class Range : uint8_t { Auto, Drawdown, Fixed } range;
  double min = 0;
  double max = 0;
};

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

// Money without one currency (series in several) is written as bare numbers.
charts::ChartValueKind value_kind(KindLook::Format f, std::optional<core::Currency> currency) {
  switch (f) {
    case KindLook::Format::Money:
      return currency ? charts::ChartValueKind::money(*currency) : charts::ChartValueKind::plain();
    case KindLook::Format::Percent: return charts::ChartValueKind::signed_percent();
    case KindLook::Format::Level: return charts::ChartValueKind::plain();
    case KindLook::Format::Volume: return charts::ChartValueKind::compact();
  }
  return charts::ChartValueKind::plain();
}

// The companion of a rolling correlation: its "against" parameter, else the benchmark.
std::string correlation_symbol(const core::IndicatorInstance& ind, const std::string& benchmark) {
  if (auto it = ind.params.find("against"); it != ind.params.end()) return it->second;
  return benchmark;
}

struct SubPane {
  KindLook look;
  std::vector<charts::ChartSeries> lines;
  std::vector<SubPaneLabel> labels;
};

bool overlay_kind(core::IndicatorKind k) {
  using I = core::IndicatorKind;
  return k == I::Sma || k == I::Ema || k == I::Wma || k == I::Vwap || k == I::BollingerBands;
}

uint64_t bars_hash(std::span<const core::ChartBar> bars) {
  core::SipHash13 h;
  h.feed_u64(bars.size());
  for (const core::ChartBar& b : bars) {
    h.feed_u64(static_cast<uint64_t>(b.time));
    h.feed_u64(std::bit_cast<uint64_t>(b.open));
    h.feed_u64(std::bit_cast<uint64_t>(b.high));
    h.feed_u64(std::bit_cast<uint64_t>(b.low));
    h.feed_u64(std::bit_cast<uint64_t>(b.close));
    h.feed_u64(static_cast<uint64_t>(b.volume));
  }
  return h.finish();
}

template <class T>
void set_if_changed(const state::Signal<T>& s, T value) {
  if (!s.with_untracked([&](const T& cur) { return cur == value; })) s.set(std::move(value));
}

charts::ChartSpec empty_spec(std::optional<std::string> text) {
  charts::ChartSpec spec;
  spec.empty_text = std::move(text);
  return spec;
}

void clear_sub_panes(const PaneBodyInputs& in) {
  for (const SubPaneSlot& slot : in.sub_panes) {
    if (!slot.spec.is_alive()) continue;
    slot.spec.set(charts::ChartSpec{});
    set_if_changed(slot.labels, std::vector<SubPaneLabel>{});
  }
  set_if_changed(in.sub_pane_count, size_t{0});
}

// The seven interaction values back to their empty states, on the next turn.
void schedule_reset(const PaneBodyInputs& in) {
  if (!in.scheduler) return;
  const PaneInteraction i = in.interaction;
  in.scheduler->schedule_once(std::chrono::milliseconds(0), [i] { reset_interaction(i); });
}

// --- the steps of one run, in the order `update_pane_chart` takes them ---------------

const core::Pane* pane_at(const std::optional<core::ChartWorkspace>& ws, size_t index) {
  return ws && index < ws->panes.size() ? &ws->panes[index] : nullptr;
}

PaneLoadKey load_key(const std::optional<core::ChartWorkspace>& ws, const core::Pane* pane) {
  PaneLoadKey key;
  if (pane) {
    key.range = pane->time_range.value_or(ws->time_range);
    key.normalize = pane->normalize;
    key.subjects = pane->symbols;
  } else if (ws) {
    key.range = ws->time_range;
  }
  return key;
}

// Whether the pane shows prices as they are or percent changes.
struct Mode {
  bool absolute_required = false;  // candles, bars and log scales need the prices themselves
  bool money_subject = false;      // an account or the portfolio: amounts the person may hide
  bool hide_amounts = false;
  bool percent_mode = false;
};

Mode mode_of(const PaneBodyInputs& in, const core::Pane* pane, const PaneLoadKey& key) {
  using CT = core::ChartType::Kind;
  Mode m;
  if (pane) {
    const CT t = pane->chart_type.kind;
    m.absolute_required = key.normalize == core::Normalize::LogScale || t == CT::Candlestick ||
                          t == CT::Bar || t == CT::Ohlc || t == CT::HollowCandlestick || t == CT::LogLine;
    m.money_subject = std::any_of(key.subjects.begin(), key.subjects.end(), [](const core::PaneSubject& s) {
      return s.kind == K::Account || s.kind == K::Portfolio;
    });
  }
  m.hide_amounts = in.hide_amounts.get();
  m.percent_mode = (key.normalize == core::Normalize::Percent && !m.absolute_required) ||
                   (m.hide_amounts && m.money_subject);
  return m;
}

// Whether the drag selection still stands: a new key drops it on the next turn, unless
// the new range is the selection's own.
bool selection_holds(const PaneBodyInputs& in, const std::optional<PaneLoadKey>& previous,
                     const PaneLoadKey& key) {
  const bool active = in.interaction.selection_active.get();
  if (!active || !previous || *previous == key) return active;
  const bool own_range = previous->normalize == key.normalize && previous->subjects == key.subjects &&
                         in.interaction.selection_range.get_untracked() == std::optional(key.range);
  if (own_range) return true;
  schedule_reset(in);
  return false;
}

// Counted once per new load key.
void start_history_generation(const PaneBodyInputs& in) {
  if (in.history_generation) in.history_generation->fetch_add(1, std::memory_order_seq_cst);
}

// The time the run reads: the pane's range; under a selection, its committed window with a
// day either side, or everything when the pane shows percent changes or compares series.
core::TimeRange pane_window_range(const PaneBodyInputs& in, const core::Pane* pane, const PaneLoadKey& key,
                                  const Mode& mode, bool selecting) {
  if (!selecting) return key.range;
  const auto committed = in.interaction.committed_window.get();
  if (pane && !mode.percent_mode && (key.subjects.size() < 2 || mode.absolute_required) && committed) {
    const double s = std::min(committed->first, committed->second);
    const double e = std::max(committed->first, committed->second);
    return {core::TimeRange::Kind::Custom, charts::utc_date_of(static_cast<int64_t>(std::floor(s)) - 86400),
            charts::utc_date_of(static_cast<int64_t>(std::floor(e)) + 86400)};
  }
  return {core::TimeRange::Kind::All};
}

void show_nothing(const PaneBodyInputs& in, const core::Pane* pane) {
  in.spec.set(empty_spec(pane ? std::nullopt : std::optional<std::string>("No pane to render")));
  set_if_changed(in.legend, std::vector<LegendRow>{});
  set_if_changed(in.show_empty, pane != nullptr);
  clear_sub_panes(in);
}

// The person's securities and accounts, and where each series' fetch stands.
struct Known {
  std::vector<core::Security> securities;
  state::HoldingRows rows;
  std::vector<core::Account> accounts;
  std::set<std::string> loading;
  std::set<std::string> no_history;
  std::set<std::string> unavailable;
  std::set<std::string> none_stored;  // offline only: nothing stored, so nothing to ask for

  // Given up: the worker found no history, or the store marks the security unavailable.
  bool finished(const std::string& id) const { return no_history.contains(id) || unavailable.contains(id); }
  bool is_security(const std::string& id) const { return security_of(id, securities) != nullptr; }
};

Known read_known(const PaneBodyInputs& in) {
  Known known{in.securities.get(),
              in.holding_rows.get(),
              in.accounts.get(),
              in.loading.get(),
              in.no_history.get(),
              in.unavailable.get(),
              {}};
  if (in.network_state.get() == static_cast<uint8_t>(state::NetworkState::Offline))
    known.none_stored = in.none_stored.get();
  return known;
}

struct Now {
  core::Instant instant;
  core::Date today;
};

Now now_of(const data::Clock& clock) {
  const core::Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.wall());
  const int64_t now_s = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
  return {now, charts::utc_date_of(now_s)};
}

// The series with their cached history, and the history still to ask for.
struct Loaded {
  state::SeriesCache cache;
  state::FirstHistoryDates first_dates;
  std::vector<SeriesData> data;
  std::vector<HistoryRequest> requests;
  std::optional<std::pair<int64_t, int64_t>> extent;  // the first and last time cached
};

void widen_extent(std::optional<std::pair<int64_t, int64_t>>& extent, const state::PackedPoints& pts) {
  extent =
      extent ? std::pair{std::min(extent->first, pts.front().time), std::max(extent->second, pts.back().time)}
             : std::pair{pts.front().time, pts.back().time};
}

// A ticker's cached history starts later than the window (or than the first history the
// price source has) by more than the range tolerates.
bool starts_too_late(const Loaded& loaded, const std::string& id, const state::PackedPoints& pts,
                     const Bounds& bounds, core::TimeRange::Kind kind) {
  double effective = *bounds.start;
  if (loaded.first_dates)
    if (auto f = loaded.first_dates->find(id); f != loaded.first_dates->end())
      effective = std::max(
          effective, static_cast<double>(
                         std::chrono::floor<std::chrono::seconds>(f->second).time_since_epoch().count()));
  const auto tolerance = backfill_tolerance(kind);
  return tolerance && static_cast<double>(pts.front().time) > effective + static_cast<double>(*tolerance);
}

void add_series(Loaded& loaded, PaneSeries r, const Known& known, const Bounds& bounds,
                core::TimeRange::Kind kind) {
  SeriesData sd;
  sd.r = std::move(r);
  const std::string& id = sd.r.key.name;
  sd.cached = state::find_series(loaded.cache, sd.r.key);
  const std::string label = sd.r.secondary.value_or(sd.r.label);
  // Before the snapshot lists a chart-only security, its first answer names the currency.
  if (sd.cached && sd.r.ticker && !sd.r.own_currency && sd.cached->currency)
    sd.r.currency = *sd.cached->currency;
  if (sd.cached) {
    const state::PackedPoints& pts = sd.cached->points;
    if (!pts.empty()) widen_extent(loaded.extent, pts);
    sd.window = clip(pts, bounds);
    if (sd.r.ticker && bounds.start && !pts.empty() && starts_too_late(loaded, id, pts, bounds, kind))
      loaded.requests.push_back({id, label, HistoryRequestKind::Extend});
    sd.none_stored = pts.empty() && sd.r.ticker && known.none_stored.contains(id);
    if (pts.empty() && sd.r.ticker && !known.finished(id) && !sd.none_stored)
      loaded.requests.push_back({id, label, HistoryRequestKind::Initial});
    sd.no_data = pts.empty() && sd.r.ticker &&
                 (known.finished(id) || (known.no_history.contains(id) && !known.is_security(id)));
  } else if (sd.r.ticker) {
    sd.none_stored = known.none_stored.contains(id);
    if (!known.finished(id) && !sd.none_stored)
      loaded.requests.push_back({id, label, HistoryRequestKind::Initial});
    sd.no_data = known.no_history.contains(id) && !known.is_security(id);
  }
  loaded.data.push_back(std::move(sd));
}

Loaded load_series(const PaneBodyInputs& in, std::vector<PaneSeries> resolved, const Known& known,
                   const Bounds& bounds, core::TimeRange::Kind kind) {
  Loaded loaded;
  loaded.cache = in.history.get();
  loaded.first_dates = in.first_dates.get();
  loaded.data.reserve(resolved.size());
  for (PaneSeries& r : resolved) add_series(loaded, std::move(r), known, bounds, kind);
  return loaded;
}

// How the series share the value axis.
struct Scale {
  bool rebase = false;  // each series as its percent change from a common start
  bool log_scale = false;
  double common_start = -kInf;  // the latest first time of the series with two points or more
};

Scale scale_of(const std::vector<SeriesData>& data, const Mode& mode, const core::Pane& pane,
               core::Normalize normalize) {
  using CT = core::ChartType::Kind;
  Scale scale;
  size_t multi = 0;
  for (const SeriesData& sd : data)
    if (sd.window.size() >= 2) {
      ++multi;
      scale.common_start = std::max(scale.common_start, sd.window.front().x);
    }
  scale.rebase = mode.percent_mode || (multi >= 2 && !mode.absolute_required);
  scale.log_scale =
      !mode.percent_mode && (pane.chart_type.kind == CT::LogLine || normalize == core::Normalize::LogScale);
  return scale;
}

// One series as the pane plots it.
struct Line {
  charts::PointList plotted;
  charts::PointList unrebased;  // rebased only: the window from the common start, as stored
  std::optional<double> start;  // rebased only: the first of `unrebased`
  double last = 0;              // the last value in the window
  double change = 0;            // percent, over what is plotted
};

Line plot_line(const SeriesData& sd, const Scale& scale) {
  Line line;
  line.last = sd.window.empty() ? 0 : sd.window.back().y;
  if (!scale.rebase) {
    line.plotted = sd.window;
    const double first = sd.window.empty() ? 0 : sd.window.front().y;
    if (!sd.window.empty() && std::abs(first) >= kTiny) line.change = 100.0 * (line.last - first) / first;
    return line;
  }
  auto from = std::lower_bound(sd.window.begin(), sd.window.end(), scale.common_start,
                               [](const Point& p, double v) { return p.x < v; });
  if (from == sd.window.end()) return line;
  line.unrebased = charts::PointList(from, sd.window.end());
  const double first = line.unrebased.front().y;
  line.start = first;
  if (std::abs(first) >= kTiny) {
    line.plotted = *percent_change_points(line.unrebased, first);
    line.change = 100.0 * (line.last - first) / first;
  } else {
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
  return row;
}

// The price series drawn, their legend, and what rebasing started from.
struct Plot {
  std::vector<charts::ChartSeries> entries;
  std::vector<LegendRow> legend;
  std::shared_ptr<std::map<std::string, charts::SharedPoints>> raw;  // rebased: the values as stored
  std::optional<double> price_base;           // the first unrebased value the display starts from
  std::vector<charts::PointList> plotted_of;  // per series, in order
};

Plot plot_series(const std::vector<SeriesData>& data, const Scale& scale, core::ChartType::Kind chart_type,
                 const std::set<std::string>& marked, const Known& known) {
  Plot plot;
  plot.raw = std::make_shared<std::map<std::string, charts::SharedPoints>>();
  plot.plotted_of.resize(data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    const SeriesData& sd = data[i];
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
    plot.plotted_of[i] = std::move(line.plotted);
  }
  return plot;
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

// How a pane of one series draws its prices: line, candles or columns, and a baseline.
struct PriceLook {
  charts::ChartStyle style = charts::ChartStyle::Line;
  std::vector<core::ChartBar> bars;  // in the window
  std::optional<double> baseline;
  bool baseline_follows = false;
};

PriceLook price_look(const core::Pane& pane, const std::vector<SeriesData>& data, const Plot& plot,
                     const Bounds& bounds, bool rebase) {
  using CT = core::ChartType::Kind;
  PriceLook look;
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

// A log scale has no place for zero or less.
void drop_non_positive(std::vector<charts::ChartSeries>& entries) {
  for (charts::ChartSeries& s : entries) {
    charts::PointList kept;
    kept.reserve(s.points->size());
    for (const Point& p : *s.points)
      if (std::isfinite(p.y) && p.y > 0) kept.push_back(p);
    s.points = charts::share_points(std::move(kept));
  }
}

// The drawn span: from the earliest first point to the latest last point, before thinning.
struct Span {
  double lo = kInf;
  double hi = -kInf;
  bool finite() const { return std::isfinite(lo) && std::isfinite(hi); }
  std::optional<charts::Range> range() const {
    return finite() ? std::optional<charts::Range>(charts::Range{lo, hi}) : std::nullopt;
  }
};

Span drawn_span(const std::vector<charts::ChartSeries>& entries) {
  Span span;
  for (const charts::ChartSeries& s : entries)
    if (s.points && !s.points->empty()) {
      span.lo = std::min(span.lo, s.points->front().x);
      span.hi = std::max(span.hi, s.points->back().x);
    }
  return span;
}

// What the indicators add besides their lines over the prices.
struct Indicators {
  std::vector<HistoryRequest> companion_requests;
  std::vector<charts::Band> bands;
  std::vector<SubPane> sub_panes;
};

// The bars indicators are computed over: the cached bars, else the cached points, else
// (amounts hidden, or nothing cached) what the pane plots.
std::vector<state::SeriesBar> indicator_bars(const SeriesData& sd, bool hidden,
                                             const charts::PointList& plotted) {
  if (!hidden && sd.cached && !sd.cached->bars.empty()) return sd.cached->bars.unpack();
  if (!hidden && sd.cached && !sd.cached->points.empty()) return bars_from_points(sd.cached->points);
  return bars_from_points(std::span<const Point>(plotted));
}

// A rolling correlation's companion series; asked for once when it is not cached yet.
state::DatedSeries companion_of(const core::IndicatorInstance& ind, const std::string& benchmark,
                                const Loaded& loaded, const Known& known,
                                std::vector<HistoryRequest>& requests) {
  const std::string symbol = core::unicode::ascii_upper(correlation_symbol(ind, benchmark));
  const state::SeriesKey ckey = ticker_key(symbol, known.securities);
  const state::CachedSeries* found = state::find_series(loaded.cache, ckey);
  if (found && !found->points.empty()) return found->points.unpack();
  if (!known.finished(ckey.name)) {
    HistoryRequest req{ckey.name, symbol, HistoryRequestKind::Initial};
    if (std::find(requests.begin(), requests.end(), req) == requests.end())
      requests.push_back(std::move(req));
  }
  return {};
}

// An indicator's lines clipped to the window, as percent changes from `base` when given.
std::vector<charts::SharedPoints> lines_in_window(const IndicatorLines& lines, const Bounds& bounds,
                                                  std::optional<double> base) {
  std::vector<charts::SharedPoints> out;
  for (const charts::SharedPoints& l : lines.lines) {
    charts::SharedPoints clipped = points_in_window(l ? *l : charts::PointList{}, bounds.lo(), bounds.hi());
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
    if (kind == IndicatorLines::Kind::Macd) name = kMacdNames[li % 3];
    if (kind == IndicatorLines::Kind::Bands) name = kBandNames[li % 3];
    s.label = name.empty() ? label : label + " " + name;
    s.key = *s.label;
    s.points = lines[li];
    s.color = kind == IndicatorLines::Kind::Macd && li == 1 ? theme::series_color(8) : color;
    if (kind == IndicatorLines::Kind::Macd && li == 2) s.column_base = 0.0;  // the histogram
    series.push_back(std::move(s));
  }
  return series;
}

// Over the prices (a band's outer lines filled between), or in a sub-pane while one is free.
void place_indicator(const core::IndicatorInstance& ind, IndicatorLines::Kind kind,
                     std::vector<charts::ChartSeries> series, std::vector<charts::ChartSeries>& entries,
                     Indicators& out) {
  if (ind.target == core::IndicatorTarget::Main) {
    if (kind == IndicatorLines::Kind::Bands && series.size() == 3)
      out.bands.push_back({series[0].points, series[2].points, style_color(ind)});
    for (charts::ChartSeries& s : series) entries.push_back(std::move(s));
  } else if (out.sub_panes.size() < kSubPaneSlots) {
    SubPane sp;
    sp.look = look_of(ind.kind);
    for (const charts::ChartSeries& s : series)
      sp.labels.push_back({*s.label, s.points && !s.points->empty() ? s.points->back().y : 0.0, s.color});
    sp.lines = std::move(series);
    out.sub_panes.push_back(std::move(sp));
  }
}

// The pane's indicators over its one series; lines over the prices join `entries`.
Indicators add_indicators(const PaneBodyInputs& in, const core::Pane& pane, const SeriesData& sd,
                          const Plot& plot, const Scale& scale, bool hidden, const Loaded& loaded,
                          const Known& known, const Bounds& bounds, const std::string& benchmark,
                          std::vector<charts::ChartSeries>& entries) {
  Indicators out;
  const std::vector<state::SeriesBar> bars = indicator_bars(sd, hidden, plot.plotted_of.front());
  const uint64_t bars_print = indicator_cache::bars_fingerprint(bars);
  const std::optional<double> base = plot.price_base;
  const bool base_valid = base && std::isfinite(*base) && std::abs(*base) >= kTiny;
  for (const core::IndicatorInstance& ind : pane.indicators) {
    if (!ind.style.visible) continue;
    const state::DatedSeries companion =
        ind.kind == core::IndicatorKind::RollingCorrelation
            ? companion_of(ind, benchmark, loaded, known, out.companion_requests)
            : state::DatedSeries{};
    if (!sd.r.secondary) continue;
    const indicator_cache::IndicatorCacheKey ckey{
        *sd.r.secondary, indicator_cache::params_hash(ind.params), bars_print,
        indicator_cache::companion_fingerprint(companion), ind.kind};
    const indicator_cache::SharedLines lines =
        in.indicator_cache->get_or_compute(ckey, [&] { return indicator_series(ind, bars, companion); });
    // An overlay over rebased prices is rebased from the same first price.
    const bool convert =
        ind.target == core::IndicatorTarget::Main && overlay_kind(ind.kind) && scale.rebase && !hidden;
    if (convert && !base_valid) continue;
    const std::vector<charts::SharedPoints> shown =
        lines_in_window(*lines, bounds, convert ? base : std::nullopt);
    place_indicator(ind, lines->kind, indicator_chart_series(ind, lines->kind, shown), entries, out);
  }
  return out;
}

std::vector<core::Drawing> with_edits(std::vector<core::Drawing> drawings,
                                      const std::vector<core::Drawing>& edits) {
  for (core::Drawing& dr : drawings)
    for (const core::Drawing& e : edits)
      if (e.id == dr.id) dr = e;
  return drawings;
}

// The markers on the time axis: buys, sells, dividends and notes as pins; splits, cash,
// earnings and filings as lines across the chart; only those over the drawn span.
struct Pins {
  std::vector<charts::EventPin> pins;
  std::vector<charts::EventPin> lines;
};

Pins event_pins(const PaneBodyInputs& in, const core::Pane& pane,
                const std::vector<core::PaneSubject>& subjects, const std::vector<SeriesData>& data,
                const Known& known, const Span& span) {
  std::vector<events_store::MarkerKey> marker_keys;
  for (const SeriesData& sd : data)
    if (sd.r.ticker) marker_keys.push_back({events_store::kSecurityKey, sd.r.key.name});
  for (const core::PaneSubject& s : subjects)
    if (s.kind == K::Tag) marker_keys.push_back({events_store::kTagKey, s.text});
  const events_store::SharedEventsStore store = in.events.get();
  std::vector<events_store::EventMarker> stored =
      store ? events_store::markers_for_subjects(*store, marker_keys)
            : std::vector<events_store::EventMarker>{};
  std::vector<std::optional<events_store::EventMarker>> computed;
  for (events_store::EventMarker& m :
       events::earnings_and_filing_markers(subjects, in.market_events.get(), known.rows))
    computed.emplace_back(std::move(m));
  std::vector<events_store::EventMarker> visible =
      events::filter_visible(subjects, std::move(stored), std::move(computed), pane.events);
  Pins out;
  std::vector<events_store::EventMarker> pin_markers;
  for (events_store::EventMarker& m : visible) {
    if (span.finite()) {
      const double end = static_cast<double>(m.has_end ? m.end_ts : m.ts);
      if (end < span.lo || static_cast<double>(m.ts) > span.hi) continue;
    }
    const auto k = static_cast<uint8_t>(m.kind);
    if (k >= 3 && k <= 6)
      out.lines.push_back(events_store::event_pin(m));
    else
      pin_markers.push_back(std::move(m));
  }
  for (const events_store::EventMarker& m : events_store::marker_keys(std::move(pin_markers)))
    out.pins.push_back(events_store::event_pin(m));
  return out;
}

// What an empty chart says: the first series still loading, that offline none is stored,
// or that none has data.
std::optional<std::string> empty_text(const Loaded& loaded, size_t price_entries,
                                      const std::vector<LegendRow>& legend) {
  if (!loaded.requests.empty()) return "Loading " + loaded.requests.front().label + "…";
  if (price_entries == 0)
    for (const SeriesData& sd : loaded.data)
      if (sd.none_stored)
        return "Vek is offline; no price history is stored for " + sd.r.secondary.value_or(sd.r.label) +
               " yet";
  if (price_entries == 0 && !legend.empty() &&
      std::none_of(legend.begin(), legend.end(), [](const LegendRow& r) { return r.has_data; }))
    return "No data available";
  return std::nullopt;
}

// What the money axis is in: the one currency its series share. Series in several currencies
// are each in their own, so the axis and the readout write bare numbers and the legend says
// which is which.
std::optional<core::Currency> shared_currency(const std::vector<SeriesData>& data) {
  std::optional<core::Currency> out;
  for (const SeriesData& sd : data) {
    if (out && *out != sd.r.currency) return std::nullopt;
    out = sd.r.currency;
  }
  return out;
}

// The main chart's specification; its content hash also covers what the series do not.
charts::ChartSpec price_spec(const PaneBodyInputs& in, std::vector<charts::ChartSeries> entries,
                             std::vector<charts::Band> bands, Pins pins, PriceLook look,
                             std::vector<core::Drawing> drawings, const Scale& scale, const Plot& plot,
                             const PaneSettings& settings, std::optional<core::Currency> currency) {
  charts::ChartSpec spec = charts::ChartSpec::with_series(std::move(entries), scale.log_scale);
  spec = charts::ChartSpec::with_bands(std::move(spec), std::move(bands));
  spec.content_hash += charts::pins_fingerprint(pins.pins) + charts::pins_fingerprint(pins.lines);
  spec.content_hash += bars_hash(look.bars);
  if (settings.fib_extend_to_end) spec.content_hash += 0xf1b0e17dULL;
  spec.pins = std::move(pins.pins);
  spec.event_lines = std::move(pins.lines);
  spec.drawings = std::move(drawings);
  spec.pending_drawing = in.preview_drawing.get();
  spec.value_kind =
      scale.rebase ? charts::ChartValueKind::signed_percent() : value_kind(KindLook::Format::Money, currency);
  spec.style = look.style;
  spec.bars = std::move(look.bars);
  spec.baseline = look.baseline;
  spec.baseline_follows_window = look.baseline_follows;
  if (scale.rebase) spec.rebase_source = plot.raw;
  spec.drawing_text_size = std::isfinite(settings.drawing_text_size) && settings.drawing_text_size > 0
                               ? settings.drawing_text_size
                               : 12.0;
  spec.show_grid = settings.show_grid;
  spec.fib_extend_to_end = settings.fib_extend_to_end;
  return spec;
}

// Each slot its sub-pane's chart, on the main chart's time span; the slots past them empty.
void publish_sub_panes(const PaneBodyInputs& in, std::vector<SubPane> sub_panes, size_t limit,
                       std::optional<core::Currency> currency, std::optional<charts::Range> span,
                       bool show_grid) {
  for (size_t i = 0; i < kSubPaneSlots; ++i) {
    const SubPaneSlot& slot = in.sub_panes[i];
    if (!slot.spec.is_alive()) continue;
    if (i >= sub_panes.size()) {
      slot.spec.set(charts::ChartSpec{});
      set_if_changed(slot.labels, std::vector<SubPaneLabel>{});
      continue;
    }
    SubPane& sp = sub_panes[i];
    charts::downsample_all(sp.lines, limit);
    charts::ChartSpec sub = charts::ChartSpec::with_series(std::move(sp.lines), false);
    sub.value_kind = value_kind(sp.look.format, currency);
    if (sp.look.range == KindLook::Range::Fixed)
      sub.y_rule = charts::YRangeRule{charts::YRangeRule::Kind::Fixed, sp.look.min, sp.look.max};
    else if (sp.look.range == KindLook::Range::Drawdown)
      sub.y_rule = charts::YRangeRule{charts::YRangeRule::Kind::EndAtZero, 0, 0};
    sub.x_range = span;
    sub.show_grid = show_grid;
    slot.spec.set(std::move(sub));
    set_if_changed(slot.labels, std::move(sp.labels));
  }
  set_if_changed(in.sub_pane_count, sub_panes.size());
}

// A pane drawing candles or columns, or computing indicators, reads its securities' bars,
// which the cache keeps only once asked for. The first such run marks them wanted and asks
// again for a series cached without them; until they come it draws from the points.
std::vector<HistoryRequest> ask_for_bars(const PaneBodyInputs& in, const core::Pane& pane,
                                         const std::vector<SeriesData>& data) {
  std::vector<HistoryRequest> asks;
  if (bar_style(pane.chart_type.kind) == charts::ChartStyle::Line && pane.indicators.empty()) return asks;
  std::set<std::string> added;
  in.bars_wanted.with_untracked([&](const std::set<std::string>& wanted) {
    for (const SeriesData& sd : data) {
      const std::string& id = sd.r.key.name;
      if (sd.r.key.kind != state::SeriesKind::Security || wanted.contains(id) || !added.insert(id).second)
        continue;
      if (sd.cached && !sd.cached->points.empty() && sd.cached->bars.empty())
        asks.push_back({id, sd.r.secondary.value_or(sd.r.label), HistoryRequestKind::Initial});
    }
  });
  if (!added.empty())
    reactive::untrack(
        [&] { in.bars_wanted.update([&](auto& set) { set.insert(added.begin(), added.end()); }); });
  return asks;
}

// The series' requests, then the companions', each reaching back as far as the range needs.
void fetch_history(const PaneBodyInputs& in, core::TimeRange::Kind range,
                   std::vector<HistoryRequest> requests, std::vector<HistoryRequest> companions,
                   core::Instant now) {
  for (HistoryRequest& r : companions) requests.push_back(std::move(r));
  if (requests.empty()) return;
  if (in.history_fetch) {
    for (const HistoryRequest& r : requests) {
      const auto days = request_lookback_days(range, r.kind);
      const core::Instant from = days ? now - std::chrono::days(*days) : core::Instant{};
      in.history_fetch({{r.symbol, r.label}}, from, now);
    }
  }
  in.status_text.set("Fetching " + std::to_string(requests.size()) + " series…");
}
}  // namespace

void reset_interaction(const PaneInteraction& i) {
  reactive::batch([&] {
    i.drag_window.try_set(std::nullopt);
    i.committed_window.try_set(std::nullopt);
    i.hover_span.try_set(std::nullopt);
    i.selection_range.try_set(std::nullopt);
    i.commit_deadline.try_set(std::nullopt);
    i.selection_active.try_set(false);
    i.drag_in_progress.try_set(false);
  });
}

PaneLoadKey update_pane_chart(const PaneBodyInputs& in, const std::optional<PaneLoadKey>& previous) {
  // The pane is being torn down.
  if (!in.spec.is_alive()) return previous.value_or(PaneLoadKey{});

  // The pane, its load key and the time it reads.
  const std::optional<core::ChartWorkspace> ws = in.workspace.get();
  const core::Pane* pane = pane_at(ws, in.pane_index);
  const PaneLoadKey key = load_key(ws, pane);
  const Mode mode = mode_of(in, pane, key);
  const bool selecting = selection_holds(in, previous, key);
  if (previous && *previous != key) start_history_generation(in);
  const core::TimeRange window_range = pane_window_range(in, pane, key, mode, selecting);
  if (!pane || key.subjects.empty()) {
    show_nothing(in, pane);
    return key;
  }
  set_if_changed(in.show_empty, false);

  // The subjects' series, their cached history and what is still to fetch.
  const Known known = read_known(in);
  std::vector<PaneSeries> resolved = pane_series(*pane, known.securities, known.rows, known.accounts,
                                                 in.symbol_tags.get(), in.base_currency.get());
  const Now now = now_of(*in.clock);
  const Bounds bounds = window_bounds(window_range, now.today);
  Loaded loaded = load_series(in, std::move(resolved), known, bounds, window_range.kind);

  // The price series as shown, then the indicators over a pane's one series.
  const Scale scale = scale_of(loaded.data, mode, *pane, key.normalize);
  const std::optional<core::Currency> currency = shared_currency(loaded.data);
  const PaneSettings settings = in.settings.get();
  Plot plot = plot_series(loaded.data, scale, pane->chart_type.kind, in.marked_labels.get(), known);
  PriceLook look = price_look(*pane, loaded.data, plot, bounds, scale.rebase);
  if (scale.log_scale && settings.clip_non_positive) drop_non_positive(plot.entries);
  const Span span = drawn_span(plot.entries);
  const size_t price_entries = plot.entries.size();
  Indicators indicators;
  if (plot.legend.size() == 1 && !pane->indicators.empty() && in.indicator_cache) {
    const bool hidden = scale.rebase && mode.hide_amounts && mode.money_subject;
    indicators = add_indicators(in, *pane, loaded.data.front(), plot, scale, hidden, loaded, known, bounds,
                                settings.benchmark_symbol, plot.entries);
  }

  // The specifications, then the requests.
  const size_t limit = thinning_limit(in.pane_width.get());
  charts::downsample_all(plot.entries, limit);
  std::vector<core::Drawing> drawings = with_edits(pane->drawings, in.drawing_edits.get());
  Pins pins = event_pins(in, *pane, key.subjects, loaded.data, known, span);
  charts::ChartSpec spec =
      price_spec(in, std::move(plot.entries), std::move(indicators.bands), std::move(pins), std::move(look),
                 std::move(drawings), scale, plot, settings, currency);
  if (auto text = empty_text(loaded, price_entries, plot.legend)) spec.empty_text = std::move(text);
  in.spec.set(std::move(spec));
  set_if_changed(in.legend, std::move(plot.legend));
  set_if_changed(in.data_extent, loaded.extent);
  set_if_changed(in.rebased, scale.rebase);
  publish_sub_panes(in, std::move(indicators.sub_panes), limit, currency, span.range(), settings.show_grid);
  fetch_history(in, key.range.kind, std::move(loaded.requests), std::move(indicators.companion_requests),
                now.instant);
  if (in.history_fetch)
    for (const HistoryRequest& r : ask_for_bars(in, *pane, loaded.data)) {
      const auto days = request_lookback_days(key.range.kind, r.kind);
      in.history_fetch({{r.symbol, r.label}}, days ? now.instant - std::chrono::days(*days) : core::Instant{},
                       now.instant);
    }
  return key;
}

reactive::Effect install_pane_body(PaneBodyInputs in) {
  auto previous = std::make_shared<std::optional<PaneLoadKey>>();
  return reactive::create_effect(
      [in = std::move(in), previous] { *previous = update_pane_chart(in, *previous); });
}

PaneBodyInputs make_pane_inputs(size_t pane_index) {
  using reactive::create_signal;
  PaneBodyInputs in;
  in.workspace = create_signal(std::optional<core::ChartWorkspace>());
  in.pane_index = pane_index;
  in.history = create_signal(state::SeriesCache(std::make_shared<const state::SeriesMap>()));
  in.securities = create_signal(std::vector<core::Security>());
  in.holding_rows = create_signal(state::HoldingRows());
  in.accounts = create_signal(std::vector<core::Account>());
  in.symbol_tags = create_signal(state::SymbolTagMap());
  in.first_dates = create_signal(state::FirstHistoryDates());
  in.loading = create_signal(std::set<std::string>());
  in.no_history = create_signal(std::set<std::string>());
  in.unavailable = create_signal(std::set<std::string>());
  in.marked_labels = create_signal(std::set<std::string>());
  in.bars_wanted = create_signal(std::set<std::string>());
  in.interaction = {create_signal(std::optional<std::pair<double, double>>()),
                    create_signal(std::optional<std::pair<double, double>>()),
                    create_signal(std::optional<std::pair<double, double>>()),
                    create_signal(std::optional<core::TimeRange>()),
                    create_signal(std::optional<data::Clock::TimePoint>()),
                    create_signal(false),
                    create_signal(false)};
  in.preview_drawing = create_signal(std::optional<core::Drawing>());
  in.drawing_edits = create_signal(std::vector<core::Drawing>());
  in.events = create_signal(events_store::SharedEventsStore());
  in.market_events = create_signal(state::MarketEventMap());
  in.base_currency = create_signal(core::Currency::USD);
  in.settings = create_signal(PaneSettings{});
  in.pane_width = create_signal(std::optional<double>());
  in.hide_amounts = create_signal(false);
  in.network_state = create_signal(uint8_t{0});
  in.none_stored = create_signal(std::set<std::string>());
  in.indicator_cache = std::make_shared<indicator_cache::IndicatorCache>();
  in.spec = create_signal(charts::ChartSpec{});
  in.legend = create_signal(std::vector<LegendRow>());
  in.show_empty = create_signal(true);
  in.data_extent = create_signal(std::optional<std::pair<int64_t, int64_t>>());
  in.status_text = create_signal(std::string());
  for (SubPaneSlot& slot : in.sub_panes)
    slot = {create_signal(charts::ChartSpec{}), create_signal(0.0),
            create_signal(std::vector<SubPaneLabel>())};
  in.sub_pane_count = create_signal(size_t{0});
  in.rebased = create_signal(false);
  return in;
}

PaneBodyInputs window_inputs(const state::AppState& s,
                             state::Signal<std::optional<core::ChartWorkspace>> workspace, size_t pane_index,
                             std::shared_ptr<indicator_cache::IndicatorCache> cache) {
  PaneBodyInputs in = make_pane_inputs(pane_index);
  in.workspace = std::move(workspace);
  in.history = s.history.series;
  in.securities = s.portfolio.securities;
  in.holding_rows = s.portfolio.holding_rows;
  in.accounts = s.portfolio.accounts;
  in.symbol_tags = s.subject.symbol_tags;
  in.first_dates = s.history.first_dates;
  in.loading = s.history.loading;
  in.no_history = s.history.no_history;
  in.unavailable = s.history.unavailable;
  in.bars_wanted = s.history.bars_wanted;
  in.market_events = s.loaded.market_events;
  in.base_currency = s.portfolio.base_currency;
  in.hide_amounts = s.prefs.hide_amounts;
  in.network_state = s.status.network_state;
  in.none_stored = s.history.none_stored;
  in.indicator_cache = std::move(cache);
  if (s.shared && s.shared->callbacks.history.history_fetch) {
    const auto slot = s.shared->callbacks.history.history_fetch;
    in.history_fetch = [slot](std::vector<std::pair<std::string, std::string>> items, core::Instant from,
                              core::Instant to) {
      if (*slot) (*slot)(std::move(items), from, to);
    };
  }
  return in;
}

}  // namespace vek::app::chart_pane
