/*
 * Turns cached price series and pane contents into what a chart pane draws: point lists, indicator
 * lines, bar times and colours. A pane's subject is first resolved to a series key, which then
 * looks up the shared series cache; a missing key or entry gives an empty result, not an error.
 * Indicator values are computed in decimals from the bars and paired with bar times again by
 * index, so the steps between keep one value per bar. The last functions hand an extended drawing
 * list to a callback and run a repeating crosshair tick through shared signals.
 */
#include "app/logic/window/charts/chart_pane.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string_view>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "core/unicode.h"

namespace vek::app::chart_pane {

// A ticker match wins over an id match wherever each stands in the list: the loop returns at once
// on a ticker but only remembers the first id, using it when no ticker fits. The text is
// upper-cased first, so "abc" finds the ticker ABC. Tags have no single series and give nothing.
std::optional<state::SeriesKey> series_key(const core::PaneSubject& subject,
                                           const std::vector<core::Security>& securities) {
  using K = core::PaneSubject::Kind;
  switch (subject.kind) {
    case K::Portfolio: return state::SeriesKey{state::SeriesKind::Total, {}};
    case K::Account: return state::SeriesKey{state::SeriesKind::Named, subject.text};
    case K::Tag: return std::nullopt;
    case K::Ticker: break;
  }
  const std::string upper = core::unicode::ascii_upper(subject.text);
  const core::Security* by_id = nullptr;
  for (const core::Security& s : securities) {
    if (s.ticker && core::unicode::ascii_upper(*s.ticker) == upper)
      return window::security_series_key(s.id.str());
    if (!by_id && s.id.str() == upper) by_id = &s;
  }
  if (by_id) return window::security_series_key(by_id->id.str());
  return std::nullopt;
}

// Without a workspace the total series is used. A pane index past the end falls back to the first
// pane, unlike pane_bar_times, which gives nothing there. Only the pane's first subject counts.
std::optional<state::DatedSeries> cached_series_for(const state::SeriesCache& cache,
                                                    const core::ChartWorkspace* workspace, size_t pane_index,
                                                    const std::vector<core::Security>& securities) {
  if (!cache) return std::nullopt;
  std::optional<state::SeriesKey> key = state::SeriesKey{state::SeriesKind::Total, {}};
  if (workspace) {
    if (workspace->panes.empty()) return std::nullopt;
    const core::Pane& pane =
        pane_index < workspace->panes.size() ? workspace->panes[pane_index] : workspace->panes.front();
    if (pane.symbols.empty()) return std::nullopt;
    key = series_key(pane.symbols.front(), securities);
  }
  if (!key) return std::nullopt;
  if (auto it = cache->find(*key); it != cache->end()) return it->second->points.unpack();
  return std::nullopt;
}

// Change against base in percent: base 50 and a value of 60 give 20, a value of 45 gives -10. The
// base must not be zero.
charts::SharedPoints percent_change_points(std::span<const Point> points, double base) {
  charts::PointList out;
  out.reserve(points.size());
  for (const Point& p : points) out.push_back({p.x, (p.y / base - 1.0) * 100.0});
  return charts::share_points(std::move(out));
}

// Both ends are included: x values 1, 2, 3, 4 with a window from 2 to 3 keep 2 and 3. The binary
// searches need the points ascending in x.
charts::SharedPoints points_in_window(std::span<const Point> points, double from, double to) {
  if (points.empty() || from > to) return charts::share_points({});
  const auto first =
      std::lower_bound(points.begin(), points.end(), from, [](const Point& p, double v) { return p.x < v; });
  const auto last =
      std::upper_bound(points.begin(), points.end(), to, [](double v, const Point& p) { return v < p.x; });
  if (first >= last) return charts::share_points({});
  return charts::share_points(charts::PointList(first, last));
}

namespace {
using Values = std::vector<std::optional<double>>;

Values to_doubles(const core::IndicatorLine& line) {
  Values out;
  out.reserve(line.size());
  for (const auto& v : line) out.push_back(v ? std::optional<double>(v->to_double()) : std::nullopt);
  return out;
}

std::optional<core::Decimal> to_decimal(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  // Prices are stored as decimal texts: the shortest form reads them back as written,
  // where the exact binary value would fill every place and overflow the sums of squares.
  return core::Decimal::from_double_shortest(v);
}

// One line with no points rather than no lines, so the Single kind has its one entry on failure
// too.
IndicatorLines empty_single() { return {IndicatorLines::Kind::Single, {charts::share_points({})}}; }

// Bars before the companion's first point have nothing to compare with. They are left out of the
// calculation and put back as empty values, so the result still lines up with the bars by index.
IndicatorLines correlation(const core::IndicatorInstance& indicator, std::span<const state::SeriesBar> bars,
                           std::span<const state::DatedPoint> companion) {
  // The companion as of each bar: the last point at or before the bar's time.
  std::vector<std::optional<double>> aligned(bars.size());
  // The cursor only moves forward, so both series must be ascending in time. With bars at 10, 20,
  // 30 and companion points at 15 and 25, the bars get nothing, the first point and the second.
  size_t cursor = 0;
  std::optional<double> last;
  for (size_t i = 0; i < bars.size(); ++i) {
    while (cursor < companion.size() && companion[cursor].time <= bars[i].time)
      last = companion[cursor++].value;
    aligned[i] = last;
  }
  // Once a companion value is found it is carried forward, so every bar from k on has one and can
  // be dereferenced below.
  size_t k = 0;
  while (k < bars.size() && !aligned[k]) ++k;
  std::vector<core::Decimal> closes, against;
  closes.reserve(bars.size() - k);
  against.reserve(bars.size() - k);
  for (size_t i = k; i < bars.size(); ++i) {
    auto c = to_decimal(bars[i].close);
    auto a = to_decimal(*aligned[i]);
    if (!c || !a) return empty_single();
    closes.push_back(*c);
    against.push_back(*a);
  }
  const std::vector<uint64_t> volumes(closes.size(), 0);
  // The closes stand in for highs and lows and the volumes are zeros, all of the same length as
  // the closes.
  core::IndicatorInputs in{closes, closes, closes, volumes, against};
  const core::IndicatorOutput out = core::indicator::compute(indicator, in);
  if (out.kind != core::IndicatorOutput::Kind::Line) return empty_single();
  // Starts with k empty values, one for each skipped bar; without them every computed value would
  // land k bars too early.
  Values values(k);
  Values computed = to_doubles(out.line);
  values.insert(values.end(), computed.begin(), computed.end());
  return {IndicatorLines::Kind::Single, {points_from_values(bars, values)}};
}
}  // namespace

// Values pair with bars by index, up to the shorter of the two. An empty value adds no point, so a
// warm-up stretch is absent instead of drawn at zero.
charts::SharedPoints points_from_values(std::span<const state::SeriesBar> bars,
                                        std::span<const std::optional<double>> values) {
  charts::PointList out;
  const size_t n = std::min(bars.size(), values.size());
  out.reserve(n);
  for (size_t i = 0; i < n; ++i)
    if (values[i]) out.push_back({static_cast<double>(bars[i].time), *values[i]});
  return charts::share_points(std::move(out));
}

IndicatorLines indicator_series(const core::IndicatorInstance& indicator,
                                std::span<const state::SeriesBar> bars,
                                std::span<const state::DatedPoint> companion) {
  if (bars.empty()) return empty_single();
  std::vector<core::Decimal> highs, lows, closes;
  std::vector<uint64_t> volumes;
  highs.reserve(bars.size());
  lows.reserve(bars.size());
  closes.reserve(bars.size());
  volumes.reserve(bars.size());
  for (const state::SeriesBar& b : bars) {
    if (auto v = to_decimal(b.high)) highs.push_back(*v);
    if (auto v = to_decimal(b.low)) lows.push_back(*v);
    if (auto v = to_decimal(b.close)) closes.push_back(*v);
    // The cast to unsigned cannot carry a negative volume, so anything not above zero counts as 0.
    volumes.push_back(b.volume > 0 ? static_cast<uint64_t>(b.volume) : 0);
  }
  // A price that did not convert was skipped above, which shifts every later entry against its
  // bar. A shorter list therefore rejects the whole indicator.
  if (highs.size() < bars.size() || lows.size() < bars.size() || closes.size() < bars.size())
    return empty_single();
  if (indicator.kind == core::IndicatorKind::RollingCorrelation)
    return correlation(indicator, bars, companion);

  const core::IndicatorInputs in{highs, lows, closes, volumes, {}};
  const core::IndicatorOutput out = core::indicator::compute(indicator, in);
  using K = core::IndicatorOutput::Kind;
  auto line = [&](const core::IndicatorLine& l) { return points_from_values(bars, to_doubles(l)); };
  switch (out.kind) {
    case K::Line: return {IndicatorLines::Kind::Single, {line(out.line)}};
    // The order of the lines is fixed by kind: macd, signal, histogram here, and upper, middle,
    // lower for the bands.
    case K::Macd: return {IndicatorLines::Kind::Macd, {line(out.macd), line(out.signal), line(out.hist)}};
    case K::Bands: return {IndicatorLines::Kind::Bands, {line(out.upper), line(out.middle), line(out.lower)}};
    // Dense output holds plain decimals without gaps; they are wrapped as optionals to share the
    // pairing by index.
    case K::Dense: {
      Values values;
      values.reserve(out.dense.size());
      for (const core::Decimal& v : out.dense) values.emplace_back(v.to_double());
      return {IndicatorLines::Kind::Single, {points_from_values(bars, values)}};
    }
  }
  return empty_single();
}

// Each listed kind has its own index from 1 to 12, so two different indicators without a set
// colour do not ask for the same one.
size_t fallback_palette_index(core::IndicatorKind kind) {
  using K = core::IndicatorKind;
  switch (kind) {
    case K::Sma: return 1;
    case K::Ema: return 2;
    case K::Wma: return 3;
    case K::Vwap: return 4;
    case K::Rsi: return 6;
    case K::Macd: return 7;
    case K::BollingerBands: return 5;
    case K::Atr: return 8;
    case K::VolumeMa: return 9;
    case K::Obv: return 10;
    case K::Drawdown: return 11;
    case K::RollingCorrelation: return 12;
  }
  return 1;
}

// A colour text that does not parse is treated like a missing one and falls back to the palette.
theme::Color style_color(const core::IndicatorInstance& indicator) {
  if (const auto& text = indicator.style.color)
    if (const std::optional<theme::Color> c = theme::parse_hex_color(*text)) return *c;
  return theme::series_color(fallback_palette_index(indicator.kind));
}

namespace {
// Narrower than series_key: an account as first subject gives no key here, though series_key would
// name a series for it.
std::optional<state::SeriesKey> primary_key(const core::Pane& pane,
                                            const std::vector<core::Security>& securities) {
  if (pane.symbols.empty()) return std::nullopt;
  const core::PaneSubject& first = pane.symbols.front();
  if (first.kind == core::PaneSubject::Kind::Portfolio) return state::SeriesKey{state::SeriesKind::Total, {}};
  if (first.kind != core::PaneSubject::Kind::Ticker) return std::nullopt;
  return series_key(first, securities);
}
}  // namespace

// Splits each point's time into a calendar date and the seconds into that day. Points whose date
// is not valid are dropped, so the result can be shorter than the series and its indexes need not
// match.
std::vector<BarTime> pane_bar_times(const state::Signal<std::optional<core::ChartWorkspace>>& workspace,
                                    size_t pane_index, const state::SeriesCache& cache,
                                    const std::vector<core::Security>& securities) {
  const auto key = workspace.with_untracked([&](const std::optional<core::ChartWorkspace>& w) {
    return w && pane_index < w->panes.size() ? primary_key(w->panes[pane_index], securities) : std::nullopt;
  });
  std::vector<BarTime> out;
  if (!key || !cache) return out;
  auto it = cache->find(*key);
  if (it == cache->end()) return out;
  out.reserve(it->second->points.size());
  for (const state::DatedPoint& p : it->second->points) {
    // Floor division, so a time before 1970 falls on its own day.
    int64_t days = p.time / 86400;
    // Integer division rounds toward zero: time -1 gives day 0 with remainder -1. Stepping back
    // makes it day -1 and second 86399.
    if (p.time % 86400 < 0) --days;
    const core::Date date{std::chrono::sys_days(std::chrono::days(days))};
    if (!date.ok()) continue;
    out.push_back({date, p.time - days * 86400});
  }
  return out;
}

std::optional<std::string> pane_ticker(const state::Signal<std::optional<core::ChartWorkspace>>& workspace,
                                       size_t pane_index) {
  return workspace.with_untracked(
      [&](const std::optional<core::ChartWorkspace>& w) -> std::optional<std::string> {
        if (!w || pane_index >= w->panes.size() || w->panes[pane_index].symbols.empty()) return std::nullopt;
        const core::PaneSubject& first = w->panes[pane_index].symbols.front();
        if (first.kind != core::PaneSubject::Kind::Ticker) return std::nullopt;
        return first.text;
      });
}

// Works on a copy of the pane's drawings and passes the full new list to the callback; the
// workspace signal is not written here. A dead signal or a pane index out of range ends it without
// a call.
void append_drawing(size_t pane_index, const core::Drawing& drawing,
                    const state::Signal<std::optional<core::ChartWorkspace>>& workspace,
                    const DrawingsChanged& changed) {
  if (!workspace.is_alive()) return;
  auto list = workspace.with_untracked(
      [&](const std::optional<core::ChartWorkspace>& w) -> std::optional<std::vector<core::Drawing>> {
        if (!w || pane_index >= w->panes.size()) return std::nullopt;
        return w->panes[pane_index].drawings;
      });
  if (!list) return;
  list->push_back(drawing);
  if (changed) changed(pane_index, std::move(*list));
}

// One step of a repeating chain: while active holds, each run raises tick by one and schedules the
// next.
void defer_160ms(const CrosshairTicker& ticker) {
  if (!ticker.scheduler) return;
  // The scheduler keeps the tick until it runs: the tick holds the scheduler weakly.
  std::weak_ptr<animation::Scheduler> scheduler = ticker.scheduler;
  ticker.scheduler->schedule_once(
      std::chrono::milliseconds(160),
      [scheduler, active = ticker.active, tick = ticker.tick, running = ticker.running] {
        // The signals may be gone by the time the delay ends, so they are checked before being
        // read.
        if (!active.is_alive() || !tick.is_alive() || !running.is_alive()) return;
        if (active.get_untracked()) {
          tick.set(tick.get_untracked() + 1);
          defer_160ms({scheduler.lock(), active, tick, running});
        } else {
          // Clearing running is what lets start_ticker begin a new chain later. If active drops
          // and returns within one delay, the old chain simply goes on.
          running.set(false);
        }
      });
}

// Running guards against a second chain, which would double the tick rate, and is set before the
// first step is scheduled. Active is read with tracking, so an effect calling this runs again when
// it changes; running is read untracked, so setting it does not.
void start_ticker(const CrosshairTicker& ticker) {
  if (!ticker.active.get() || ticker.running.get_untracked()) return;
  ticker.running.set(true);
  defer_160ms(ticker);
}

}  // namespace vek::app::chart_pane
