#include "app/logic/pages/chart/pane_body.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/series.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/chart/date_range_inputs.h"
#include "app/logic/pages/chart/events.h"
#include "app/logic/pages/chart/resolver.h"
#include "app/logic/window/display/account_labels.h"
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
namespace pane_body_detail {

using K = core::PaneSubject::Kind;
constexpr double kTiny = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Resolved {
  core::PaneSubject origin;
  state::SeriesKey key;
  std::string label;
  std::optional<std::string> secondary;
  bool ticker = false;
};

// Where a ticker's history lives: its security's id, else the id a chart-only security of
// that symbol gets from the history worker (the symbol upper-cased).
state::SeriesKey ticker_key(const std::string& symbol, const std::vector<core::Security>& securities) {
  if (auto key = series_key({K::Ticker, symbol}, securities)) return *key;
  return {state::SeriesKind::Security, core::unicode::ascii_upper(symbol)};
}

const core::Security* security_of(const std::string& id, const std::vector<core::Security>& securities) {
  for (const core::Security& s : securities)
    if (s.id.str() == id) return &s;
  return nullptr;
}

Resolved ticker_series(const core::PaneSubject& origin, const std::string& symbol,
                       const std::vector<core::Security>& securities,
                       const std::vector<state::HoldingRow>& rows) {
  Resolved r;
  r.origin = origin;
  r.key = ticker_key(symbol, securities);
  r.ticker = true;
  const core::Security* sec = security_of(r.key.name, securities);
  const std::string market =
      sec && sec->ticker && !sec->ticker->empty() ? *sec->ticker : core::unicode::ascii_upper(symbol);
  const resolver::SecurityLabels labels = resolver::security_labels(r.key.name, rows);
  r.label = labels.label == r.key.name ? market : labels.label;
  r.secondary = market;
  return r;
}

std::vector<Resolved> resolve(const core::Pane& pane, const std::vector<core::Security>& securities,
                              const std::vector<state::HoldingRow>& rows,
                              const std::vector<core::Account>& accounts,
                              const state::SymbolTagMap& symbol_tags) {
  // Tag members, each list sorted once.
  std::unordered_map<std::string, std::vector<std::string>> members;
  bool has_tag = std::any_of(pane.symbols.begin(), pane.symbols.end(),
                             [](const core::PaneSubject& s) { return s.kind == K::Tag; });
  if (has_tag && symbol_tags) {
    for (const auto& [security, tags] : *symbol_tags) {
      if (!tags) continue;
      for (const core::TagId& t : *tags) members[t.str()].push_back(security.str());
    }
    for (auto& [tag, list] : members) std::sort(list.begin(), list.end());
  }
  std::vector<Resolved> out;
  for (const core::PaneSubject& subject : pane.symbols) {
    switch (subject.kind) {
      case K::Ticker: out.push_back(ticker_series(subject, subject.text, securities, rows)); break;
      case K::Account: {
        Resolved r;
        r.origin = subject;
        r.key = {state::SeriesKind::Named, subject.text};
        r.label = subject.text;
        if (const auto names = main::distinct_account_names(accounts); names.contains(subject.text))
          r.label = names.at(subject.text);
        out.push_back(std::move(r));
        break;
      }
      case K::Portfolio: {
        Resolved r;
        r.origin = subject;
        r.key = {state::SeriesKind::Total, {}};
        r.label = "Portfolio";
        out.push_back(std::move(r));
        break;
      }
      case K::Tag: {
        auto it = members.find(subject.text);
        if (it == members.end()) break;
        for (const std::string& id : it->second) {
          // A member is named by its security id; its series is that security's.
          Resolved r = ticker_series(subject, id, securities, rows);
          r.key = {state::SeriesKind::Security, id};
          out.push_back(std::move(r));
        }
        break;
      }
    }
  }
  std::vector<Resolved> unique;
  std::set<state::SeriesKey> seen;
  for (Resolved& r : out)
    if (seen.insert(r.key).second) unique.push_back(std::move(r));
  return unique;
}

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

charts::PointList clip(const state::DatedSeries& points, const Bounds& b) {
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
  for (auto it = first; it != last; ++it) out.push_back({static_cast<double>(it->time), it->value});
  return out;
}

// What one series brings to the run.
struct SeriesData {
  Resolved r;
  const state::CachedSeries* cached = nullptr;
  charts::PointList window;
  bool no_data = false;
};

std::vector<state::SeriesBar> bars_from_points(std::span<const Point> points) {
  std::vector<state::SeriesBar> out;
  out.reserve(points.size());
  for (const Point& p : points) out.push_back({static_cast<int64_t>(p.x), p.y, p.y, p.y, p.y, 0});
  return out;
}

std::vector<state::SeriesBar> bars_from_points(const state::DatedSeries& points) {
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
  const char* abbreviation;
  enum class Format : uint8_t { Money, Percent, Plain, Ratio } format;
  enum class Range : uint8_t { Auto, Drawdown, Fixed } range;
  double min = 0;
  double max = 0;
};

KindLook look_of(core::IndicatorKind kind) {
  using I = core::IndicatorKind;
  using F = KindLook::Format;
  using R = KindLook::Range;
  switch (kind) {
    case I::Sma: return {"SMA", F::Money, R::Auto};
    case I::Ema: return {"EMA", F::Money, R::Auto};
    case I::Wma: return {"WMA", F::Money, R::Auto};
    case I::Vwap: return {"VWAP", F::Money, R::Auto};
    case I::Rsi: return {"RSI", F::Percent, R::Fixed, 0, 100};
    case I::Macd: return {"MACD", F::Money, R::Auto};
    case I::BollingerBands: return {"BB", F::Money, R::Auto};
    case I::Atr: return {"ATR", F::Money, R::Auto};
    case I::VolumeMa: return {"VolMA", F::Plain, R::Auto};
    case I::Obv: return {"OBV", F::Plain, R::Auto};
    case I::Drawdown: return {"Drawdown", F::Percent, R::Drawdown};
    case I::RollingCorrelation: return {"Corr", F::Ratio, R::Fixed, -1, 1};
  }
  return {"SMA", F::Money, R::Auto};
}

charts::ChartValueKind value_kind(KindLook::Format f, core::Currency currency) {
  switch (f) {
    case KindLook::Format::Money: return charts::ChartValueKind::money(currency);
    case KindLook::Format::Percent: return charts::ChartValueKind::signed_percent();
    case KindLook::Format::Plain:
    case KindLook::Format::Ratio: return charts::ChartValueKind::plain();
  }
  return charts::ChartValueKind::plain();
}

std::string indicator_label(const core::IndicatorInstance& ind) {
  const std::string abbr = look_of(ind.kind).abbreviation;
  if (auto it = ind.params.find("window"); it != ind.params.end()) return abbr + "(" + it->second + ")";
  if (auto it = ind.params.find("period"); it != ind.params.end()) return abbr + "(" + it->second + ")";
  return abbr;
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

}  // namespace pane_body_detail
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
  namespace d = pane_body_detail;
  using TK = core::TimeRange::Kind;
  using CT = core::ChartType::Kind;

  // 1. The pane is being torn down.
  if (!in.spec.is_alive()) return previous.value_or(PaneLoadKey{});

  // 2. The pane and its load key.
  const std::optional<core::ChartWorkspace> ws = in.workspace.get();
  const core::Pane* pane = ws && in.pane_index < ws->panes.size() ? &ws->panes[in.pane_index] : nullptr;
  PaneLoadKey key;
  if (pane) {
    key.range = pane->time_range.value_or(ws->time_range);
    key.normalize = pane->normalize;
    key.subjects = pane->symbols;
  } else if (ws) {
    key.range = ws->time_range;
  }
  bool absolute_required = false;
  bool money_subject = false;
  if (pane) {
    const CT t = pane->chart_type.kind;
    absolute_required = key.normalize == core::Normalize::LogScale || t == CT::Candlestick || t == CT::Bar ||
                        t == CT::Ohlc || t == CT::HollowCandlestick || t == CT::LogLine;
    money_subject = std::any_of(key.subjects.begin(), key.subjects.end(), [](const core::PaneSubject& s) {
      return s.kind == d::K::Account || s.kind == d::K::Portfolio;
    });
  }
  const bool hide_amounts = in.hide_amounts.get();
  const bool percent_mode =
      (key.normalize == core::Normalize::Percent && !absolute_required) || (hide_amounts && money_subject);

  bool selection_active = in.interaction.selection_active.get();
  if (previous && *previous != key) {
    if (in.history_generation) in.history_generation->fetch_add(1, std::memory_order_seq_cst);
    if (selection_active) {
      const bool own_range = previous->normalize == key.normalize && previous->subjects == key.subjects &&
                             in.interaction.selection_range.get_untracked() == std::optional(key.range);
      if (!own_range) {
        d::schedule_reset(in);
        selection_active = false;
      }
    }
  }
  core::TimeRange window_range = key.range;
  if (selection_active) {
    const auto committed = in.interaction.committed_window.get();
    if (pane && !percent_mode && (key.subjects.size() < 2 || absolute_required) && committed) {
      const double s = std::min(committed->first, committed->second);
      const double e = std::max(committed->first, committed->second);
      window_range = {TK::Custom, charts::utc_date_of(static_cast<int64_t>(std::floor(s)) - 86400),
                      charts::utc_date_of(static_cast<int64_t>(std::floor(e)) + 86400)};
    } else {
      window_range = {TK::All};
    }
  }

  // 3. Nothing to plot.
  if (!pane || key.subjects.empty()) {
    in.spec.set(d::empty_spec(pane ? std::nullopt : std::optional<std::string>("No pane to render")));
    d::set_if_changed(in.legend, std::vector<LegendRow>{});
    d::set_if_changed(in.show_empty, pane != nullptr);
    d::clear_sub_panes(in);
    return key;
  }
  d::set_if_changed(in.show_empty, false);

  // 4. Subjects to series.
  const std::vector<core::Security> securities = in.securities.get();
  const std::vector<state::HoldingRow> rows = in.holding_rows.get();
  const std::vector<core::Account> accounts = in.accounts.get();
  const std::set<std::string> loading = in.loading.get();
  const std::set<std::string> no_history = in.no_history.get();
  const std::set<std::string> unavailable = in.unavailable.get();
  // Given up: the worker found no history, or the store marks the security unavailable.
  auto finished = [&](const std::string& id) { return no_history.contains(id) || unavailable.contains(id); };
  auto is_security = [&](const std::string& id) { return d::security_of(id, securities) != nullptr; };
  std::vector<d::Resolved> resolved = d::resolve(*pane, securities, rows, accounts, in.symbol_tags.get());

  // 5. Cached history and requests.
  const state::SeriesCache cache = in.history.get();
  const state::FirstHistoryDates first_dates = in.first_dates.get();
  const core::Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(in.clock->wall());
  const int64_t now_s = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
  const core::Date today = charts::utc_date_of(now_s);
  const d::Bounds bounds = d::window_bounds(window_range, today);
  std::vector<HistoryRequest> requests;
  std::optional<std::pair<int64_t, int64_t>> extent;
  std::vector<d::SeriesData> data;
  data.reserve(resolved.size());
  for (d::Resolved& r : resolved) {
    d::SeriesData sd;
    sd.r = std::move(r);
    const std::string& id = sd.r.key.name;
    sd.cached = state::find_series(cache, sd.r.key);
    const std::string label = sd.r.secondary.value_or(sd.r.label);
    if (sd.cached) {
      const state::DatedSeries& pts = sd.cached->points;
      if (!pts.empty()) {
        extent = extent ? std::pair{std::min(extent->first, pts.front().time),
                                    std::max(extent->second, pts.back().time)}
                        : std::pair{pts.front().time, pts.back().time};
      }
      sd.window = d::clip(pts, bounds);
      if (sd.r.ticker && bounds.start && !pts.empty()) {
        double effective = *bounds.start;
        if (first_dates)
          if (auto f = first_dates->find(id); f != first_dates->end())
            effective =
                std::max(effective,
                         static_cast<double>(
                             std::chrono::floor<std::chrono::seconds>(f->second).time_since_epoch().count()));
        const auto tolerance = backfill_tolerance(window_range.kind);
        if (tolerance && static_cast<double>(pts.front().time) > effective + static_cast<double>(*tolerance))
          requests.push_back({id, label, HistoryRequestKind::Extend});
      }
      if (pts.empty() && sd.r.ticker && !finished(id))
        requests.push_back({id, label, HistoryRequestKind::Initial});
      sd.no_data =
          pts.empty() && sd.r.ticker && (finished(id) || (no_history.contains(id) && !is_security(id)));
    } else if (sd.r.ticker) {
      if (!finished(id)) requests.push_back({id, label, HistoryRequestKind::Initial});
      sd.no_data = no_history.contains(id) && !is_security(id);
    }
    data.push_back(std::move(sd));
  }

  // 6. How values are shown.
  const CT chart_type = pane->chart_type.kind;
  size_t multi = 0;
  double common_start = -d::kInf;
  for (const d::SeriesData& sd : data)
    if (sd.window.size() >= 2) {
      ++multi;
      common_start = std::max(common_start, sd.window.front().x);
    }
  const bool rebase = percent_mode || (multi >= 2 && !absolute_required);
  const bool log_scale =
      !percent_mode && (chart_type == CT::LogLine || key.normalize == core::Normalize::LogScale);
  const core::Currency currency = in.base_currency.get();
  const PaneSettings settings = in.settings.get();
  const std::set<std::string> marked = in.marked_labels.get();

  std::vector<charts::ChartSeries> entries;
  std::vector<LegendRow> legend;
  auto raw = std::make_shared<std::map<std::string, charts::SharedPoints>>();
  std::optional<double> price_base;  // the first unrebased value the display starts from
  std::vector<charts::PointList> plotted_of(data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    const d::SeriesData& sd = data[i];
    const theme::Color color = theme::series_color(i);
    charts::PointList plotted;
    double first = 0;
    double change = 0;
    const double last = sd.window.empty() ? 0 : sd.window.back().y;
    if (!rebase) {
      plotted = sd.window;
      if (!sd.window.empty()) first = sd.window.front().y;
      if (!sd.window.empty() && std::abs(first) >= d::kTiny) change = 100.0 * (last - first) / first;
    } else {
      auto from = std::lower_bound(sd.window.begin(), sd.window.end(), common_start,
                                   [](const Point& p, double v) { return p.x < v; });
      if (from != sd.window.end()) {
        const charts::PointList unrebased(from, sd.window.end());
        first = unrebased.front().y;
        if (i == 0) price_base = first;
        if (std::abs(first) >= d::kTiny) {
          plotted = *percent_change_points(unrebased, first);
          change = 100.0 * (last - first) / first;
        } else {
          plotted = unrebased;
        }
        if (plotted.size() >= 2) (*raw)[sd.r.label] = charts::share_points(unrebased);
      }
    }
    if (plotted.size() >= 2) {
      charts::ChartSeries s;
      s.key = sd.r.label;
      s.label = sd.r.label;
      s.points = charts::share_points(plotted);
      s.color = color;
      entries.push_back(std::move(s));
    }
    const std::string& id = sd.r.key.name;
    LegendRow row;
    row.origin = sd.r.origin;
    row.label = sd.r.label;
    row.secondary = sd.r.secondary;
    row.last = last;
    row.change_pct = std::isfinite(change) ? change : 0;
    row.color = color;
    row.marked = sd.r.secondary && marked.contains(*sd.r.secondary) && !sd.no_data;
    row.has_data = !sd.no_data;
    row.loading = sd.r.ticker && loading.contains(id);
    row.in_window = !sd.window.empty();
    legend.push_back(std::move(row));
    plotted_of[i] = std::move(plotted);
  }

  charts::ChartStyle style = charts::ChartStyle::Line;
  std::vector<core::ChartBar> window_bars;
  std::optional<double> baseline;
  bool baseline_follows = false;
  if (chart_type == CT::Area)
    for (charts::ChartSeries& s : entries) s.style = charts::SeriesStyle::Area;
  if (legend.size() == 1) {
    const d::SeriesData& sd = data.front();
    style = d::bar_style(chart_type);
    if ((style != charts::ChartStyle::Line || !pane->indicators.empty()) && sd.cached) {
      for (const state::SeriesBar& b : sd.cached->bars) {
        const auto t = static_cast<double>(b.time);
        if (t >= bounds.lo() && t <= bounds.hi())
          window_bars.push_back({b.time, b.open, b.high, b.low, b.close, b.volume});
      }
    }
    if (chart_type == CT::Baseline) {
      using A = core::BaselineAnchor::Kind;
      const core::BaselineAnchor& anchor = pane->chart_type.anchor;
      // Values as shown: the whole cached history for an anchor that may lie before the
      // window, else what the pane plots.
      charts::PointList rows_of;
      if ((anchor.kind == A::FirstBar || anchor.kind == A::ExactDate) && !rebase && sd.cached)
        for (const state::DatedPoint& p : sd.cached->points)
          rows_of.push_back({static_cast<double>(p.time), p.value});
      else
        rows_of = plotted_of.front();
      switch (anchor.kind) {
        case A::RangeStart: {
          const double start = bounds.start.value_or(rows_of.empty() ? 0 : rows_of.front().x);
          for (const Point& p : rows_of)
            if (p.x >= start) {
              baseline = p.y;
              break;
            }
          break;
        }
        case A::FirstBar:
          if (!rows_of.empty()) baseline = rows_of.front().y;
          break;
        case A::ExactDate: {
          const double end_of_day = static_cast<double>(charts::utc_midnight(anchor.date)) + 86399;
          for (const Point& p : rows_of) {
            if (p.x > end_of_day) break;
            baseline = p.y;
          }
          break;
        }
        case A::Value: baseline = anchor.value.to_double(); break;
      }
      baseline_follows = anchor.kind == A::RangeStart && baseline.has_value();
    }
  }
  if (log_scale && settings.clip_non_positive) {
    for (charts::ChartSeries& s : entries) {
      charts::PointList kept;
      kept.reserve(s.points->size());
      for (const Point& p : *s.points)
        if (std::isfinite(p.y) && p.y > 0) kept.push_back(p);
      s.points = charts::share_points(std::move(kept));
    }
  }
  // The drawn span: from the earliest first point to the latest last point, before thinning.
  double span_lo = d::kInf;
  double span_hi = -d::kInf;
  for (const charts::ChartSeries& s : entries)
    if (s.points && !s.points->empty()) {
      span_lo = std::min(span_lo, s.points->front().x);
      span_hi = std::max(span_hi, s.points->back().x);
    }

  const size_t price_entries = entries.size();

  // 7. Indicators, over the one series of the pane.
  std::vector<HistoryRequest> companion_requests;
  std::vector<charts::Band> bands;
  std::vector<d::SubPane> sub_panes;
  if (legend.size() == 1 && !pane->indicators.empty() && in.indicator_cache) {
    const d::SeriesData& sd = data.front();
    const bool hidden = rebase && hide_amounts && money_subject;
    std::vector<state::SeriesBar> owned;
    std::span<const state::SeriesBar> bars;
    if (!hidden && sd.cached && !sd.cached->bars.empty()) {
      owned = sd.cached->bars.unpack();
      bars = owned;
    } else if (!hidden && sd.cached && !sd.cached->points.empty()) {
      owned = d::bars_from_points(sd.cached->points);
      bars = owned;
    } else {
      owned = d::bars_from_points(std::span<const Point>(plotted_of.front()));
      bars = owned;
    }
    const uint64_t bars_print = indicator_cache::bars_fingerprint(bars);
    const bool base_valid = price_base && std::isfinite(*price_base) && std::abs(*price_base) >= d::kTiny;
    for (const core::IndicatorInstance& ind : pane->indicators) {
      if (!ind.style.visible) continue;
      state::DatedSeries companion;
      if (ind.kind == core::IndicatorKind::RollingCorrelation) {
        const std::string symbol =
            core::unicode::ascii_upper(d::correlation_symbol(ind, settings.benchmark_symbol));
        const state::SeriesKey ckey = d::ticker_key(symbol, securities);
        const state::CachedSeries* found = state::find_series(cache, ckey);
        if (found && !found->points.empty()) {
          companion = found->points;
        } else if (!finished(ckey.name)) {
          HistoryRequest req{ckey.name, symbol, HistoryRequestKind::Initial};
          if (std::find(companion_requests.begin(), companion_requests.end(), req) ==
              companion_requests.end())
            companion_requests.push_back(std::move(req));
        }
      }
      if (!sd.r.secondary) continue;
      const indicator_cache::IndicatorCacheKey ckey{
          *sd.r.secondary, indicator_cache::params_hash(ind.params), bars_print,
          indicator_cache::companion_fingerprint(companion), ind.kind};
      const indicator_cache::SharedLines out =
          in.indicator_cache->get_or_compute(ckey, [&] { return indicator_series(ind, bars, companion); });

      const bool convert =
          ind.target == core::IndicatorTarget::Main && d::overlay_kind(ind.kind) && rebase && !hidden;
      if (convert && !base_valid) continue;
      std::vector<charts::SharedPoints> lines;
      for (const charts::SharedPoints& l : out->lines) {
        charts::SharedPoints clipped =
            points_in_window(l ? *l : charts::PointList{}, bounds.lo(), bounds.hi());
        if (convert) clipped = percent_change_points(*clipped, *price_base);
        lines.push_back(std::move(clipped));
      }
      const std::string label = d::indicator_label(ind);
      const theme::Color color = style_color(ind);
      std::vector<charts::ChartSeries> series;
      static constexpr std::array<const char*, 3> kMacdNames = {"", "signal", "hist"};
      static constexpr std::array<const char*, 3> kBandNames = {"upper", "", "lower"};
      for (size_t li = 0; li < lines.size(); ++li) {
        charts::ChartSeries s;
        std::string name;
        if (out->kind == IndicatorLines::Kind::Macd) name = kMacdNames[li % 3];
        if (out->kind == IndicatorLines::Kind::Bands) name = kBandNames[li % 3];
        s.label = name.empty() ? label : label + " " + name;
        s.key = *s.label;
        s.points = lines[li];
        s.color = out->kind == IndicatorLines::Kind::Macd && li == 1 ? theme::series_color(8) : color;
        if (out->kind == IndicatorLines::Kind::Macd && li == 2) s.column_base = 0.0;  // the histogram
        series.push_back(std::move(s));
      }
      if (ind.target == core::IndicatorTarget::Main) {
        if (out->kind == IndicatorLines::Kind::Bands && lines.size() == 3)
          bands.push_back({lines[0], lines[2], color});
        for (charts::ChartSeries& s : series) entries.push_back(std::move(s));
      } else if (sub_panes.size() < kSubPaneSlots) {
        d::SubPane sp;
        sp.look = d::look_of(ind.kind);
        for (const charts::ChartSeries& s : series)
          sp.labels.push_back({*s.label, s.points && !s.points->empty() ? s.points->back().y : 0.0, s.color});
        sp.lines = std::move(series);
        sub_panes.push_back(std::move(sp));
      }
    }
  }

  // 8. The specification.
  const size_t limit = thinning_limit(in.pane_width.get());
  charts::downsample_all(entries, limit);

  std::vector<core::Drawing> drawings = pane->drawings;
  const std::vector<core::Drawing> edits = in.drawing_edits.get();
  for (core::Drawing& dr : drawings)
    for (const core::Drawing& e : edits)
      if (e.id == dr.id) dr = e;

  std::vector<events_store::MarkerKey> marker_keys;
  for (const d::SeriesData& sd : data)
    if (sd.r.ticker) marker_keys.push_back({events_store::kSecurityKey, sd.r.key.name});
  for (const core::PaneSubject& s : key.subjects)
    if (s.kind == d::K::Tag) marker_keys.push_back({events_store::kTagKey, s.text});
  const events_store::SharedEventsStore store = in.events.get();
  std::vector<events_store::EventMarker> stored =
      store ? events_store::markers_for_subjects(*store, marker_keys)
            : std::vector<events_store::EventMarker>{};
  std::vector<std::optional<events_store::EventMarker>> computed;
  for (events_store::EventMarker& m :
       events::earnings_and_filing_markers(key.subjects, in.market_events.get(), rows))
    computed.emplace_back(std::move(m));
  std::vector<events_store::EventMarker> visible =
      events::filter_visible(key.subjects, std::move(stored), std::move(computed), pane->events);
  const bool span_finite = std::isfinite(span_lo) && std::isfinite(span_hi);
  std::vector<events_store::EventMarker> pin_markers;
  std::vector<charts::EventPin> lines_of_events;
  for (events_store::EventMarker& m : visible) {
    if (span_finite) {
      const double end = static_cast<double>(m.has_end ? m.end_ts : m.ts);
      if (end < span_lo || static_cast<double>(m.ts) > span_hi) continue;
    }
    const auto k = static_cast<uint8_t>(m.kind);
    if (k >= 3 && k <= 6)
      lines_of_events.push_back(events_store::event_pin(m));
    else
      pin_markers.push_back(std::move(m));
  }
  std::vector<charts::EventPin> pins;
  for (const events_store::EventMarker& m : events_store::marker_keys(std::move(pin_markers)))
    pins.push_back(events_store::event_pin(m));

  charts::ChartSpec spec = charts::ChartSpec::with_series(std::move(entries), log_scale);
  spec = charts::ChartSpec::with_bands(std::move(spec), std::move(bands));
  spec.content_hash += charts::pins_fingerprint(pins) + charts::pins_fingerprint(lines_of_events);
  spec.content_hash += d::bars_hash(window_bars);
  if (settings.fib_extend_to_end) spec.content_hash += 0xf1b0e17dULL;
  spec.pins = std::move(pins);
  spec.event_lines = std::move(lines_of_events);
  spec.drawings = std::move(drawings);
  spec.pending_drawing = in.preview_drawing.get();
  spec.value_kind =
      rebase ? charts::ChartValueKind::signed_percent() : charts::ChartValueKind::money(currency);
  spec.style = style;
  spec.bars = std::move(window_bars);
  spec.baseline = baseline;
  spec.baseline_follows_window = baseline_follows;
  if (rebase) spec.rebase_source = raw;
  spec.drawing_text_size = std::isfinite(settings.drawing_text_size) && settings.drawing_text_size > 0
                               ? settings.drawing_text_size
                               : 12.0;
  spec.show_grid = settings.show_grid;
  spec.fib_extend_to_end = settings.fib_extend_to_end;
  if (!requests.empty()) {
    spec.empty_text = "Loading " + requests.front().label + "…";
  } else if (price_entries == 0 && !legend.empty() &&
             std::none_of(legend.begin(), legend.end(), [](const LegendRow& r) { return r.has_data; })) {
    spec.empty_text = "No data available";
  }

  const std::optional<charts::Range> span =
      span_finite ? std::optional<charts::Range>(charts::Range{span_lo, span_hi}) : std::nullopt;
  in.spec.set(std::move(spec));
  d::set_if_changed(in.legend, std::move(legend));
  d::set_if_changed(in.data_extent, extent);
  d::set_if_changed(in.rebased, rebase);
  for (size_t i = 0; i < kSubPaneSlots; ++i) {
    const SubPaneSlot& slot = in.sub_panes[i];
    if (!slot.spec.is_alive()) continue;
    if (i >= sub_panes.size()) {
      slot.spec.set(charts::ChartSpec{});
      d::set_if_changed(slot.labels, std::vector<SubPaneLabel>{});
      continue;
    }
    d::SubPane& sp = sub_panes[i];
    charts::downsample_all(sp.lines, limit);
    charts::ChartSpec sub = charts::ChartSpec::with_series(std::move(sp.lines), false);
    sub.value_kind = d::value_kind(sp.look.format, currency);
    if (sp.look.range == d::KindLook::Range::Fixed)
      sub.y_rule = charts::YRangeRule{charts::YRangeRule::Kind::Fixed, sp.look.min, sp.look.max};
    else if (sp.look.range == d::KindLook::Range::Drawdown)
      sub.y_rule = charts::YRangeRule{charts::YRangeRule::Kind::EndAtZero, 0, 0};
    sub.x_range = span;
    sub.show_grid = settings.show_grid;
    slot.spec.set(std::move(sub));
    d::set_if_changed(slot.labels, std::move(sp.labels));
  }
  d::set_if_changed(in.sub_pane_count, sub_panes.size());

  // 9. Requests and status.
  for (HistoryRequest& r : companion_requests) requests.push_back(std::move(r));
  if (!requests.empty()) {
    if (in.history_fetch) {
      for (const HistoryRequest& r : requests) {
        const auto days = request_lookback_days(key.range.kind, r.kind);
        const core::Instant from = days ? now - std::chrono::days(*days) : core::Instant{};
        in.history_fetch({{r.symbol, r.label}}, from, now);
      }
    }
    in.status_text.set("Fetching " + std::to_string(requests.size()) + " series…");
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
  in.holding_rows = create_signal(std::vector<state::HoldingRow>());
  in.accounts = create_signal(std::vector<core::Account>());
  in.symbol_tags = create_signal(state::SymbolTagMap());
  in.first_dates = create_signal(state::FirstHistoryDates());
  in.loading = create_signal(std::set<std::string>());
  in.no_history = create_signal(std::set<std::string>());
  in.unavailable = create_signal(std::set<std::string>());
  in.marked_labels = create_signal(std::set<std::string>());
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
  in.market_events = s.loaded.market_events;
  in.base_currency = s.portfolio.base_currency;
  in.hide_amounts = s.prefs.hide_amounts;
  in.indicator_cache = std::move(cache);
  if (s.shared && s.shared->callbacks.history_fetch) {
    const auto slot = s.shared->callbacks.history_fetch;
    in.history_fetch = [slot](std::vector<std::pair<std::string, std::string>> items, core::Instant from,
                              core::Instant to) {
      if (*slot) (*slot)(std::move(items), from, to);
    };
  }
  return in;
}

}  // namespace vek::app::chart_pane
