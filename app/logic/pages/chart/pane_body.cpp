#include "app/logic/pages/chart/pane_body.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <span>
#include <string>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/kit/charts/series.h"
#include "app/logic/pages/chart/pane_history.h"
#include "app/logic/pages/chart/pane_indicators.h"
#include "app/logic/pages/chart/pane_markers.h"
#include "app/logic/pages/chart/pane_plot.h"
#include "app/logic/pages/chart/pane_series.h"
#include "core/siphash.h"
#include "reactive/reactive.h"
#include "reactive/set_if_changed.h"

namespace vek::app::chart_pane {

namespace {
using K = core::PaneSubject::Kind;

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

charts::ChartSpec empty_spec(std::optional<std::string> text) {
  charts::ChartSpec spec;
  spec.empty_text = std::move(text);
  return spec;
}

void clear_sub_panes(const PaneBodyInputs& in) {
  for (const SubPaneSlot& slot : in.sub_panes) {
    if (!slot.spec.is_alive()) continue;
    slot.spec.set(charts::ChartSpec{});
    reactive::set_if_changed(slot.labels, std::vector<SubPaneLabel>{});
  }
  reactive::set_if_changed(in.sub_pane_count, size_t{0});
}

// The seven interaction values back to their empty states, on the next turn.
void schedule_reset(const PaneBodyInputs& in) {
  if (!in.scheduler) return;
  const PaneInteraction i = in.interaction;
  in.scheduler->schedule_once(std::chrono::milliseconds(0), [i] { reset_interaction(i); });
}

// --- the run's own steps, in the order `update_pane_chart` takes them --------------------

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
  reactive::set_if_changed(in.legend, std::vector<LegendRow>{});
  reactive::set_if_changed(in.show_empty, pane != nullptr);
  clear_sub_panes(in);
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

std::vector<core::Drawing> with_edits(std::vector<core::Drawing> drawings,
                                      const std::vector<core::Drawing>& edits) {
  for (core::Drawing& dr : drawings)
    for (const core::Drawing& e : edits)
      if (e.id == dr.id) dr = e;
  return drawings;
}

// A range of the person's own dates has no short name: "for this range", not "for Custom".
std::string too_short_text(core::TimeRange::Kind range) {
  return charts::not_enough_data_text(range == core::TimeRange::Kind::Custom ? "this range"
                                                                             : charts::range_label(range));
}

// What an empty chart says: the first series still loading, that offline none is stored,
// that no rate converts the portfolio's amounts, that none has data, or, with history stored outside the
// range (prices that end before a short range begins), that a longer range shows it.
std::optional<std::string> empty_text(const Loaded& loaded, size_t price_entries,
                                      const std::vector<LegendRow>& legend, core::TimeRange::Kind range,
                                      const std::optional<std::string>& rates_wait) {
  if (!loaded.requests.empty()) return "Loading " + loaded.requests.front().label + "…";
  if (price_entries != 0) return std::nullopt;
  if (rates_wait &&
      std::any_of(loaded.data.begin(), loaded.data.end(), [](const SeriesData& sd) { return sd.rates_wait; }))
    return rates_wait;
  for (const SeriesData& sd : loaded.data)
    if (sd.none_stored)
      return "Vek is offline; no price history is stored for " + sd.r.secondary.value_or(sd.r.label) + " yet";
  if (!legend.empty() &&
      std::none_of(legend.begin(), legend.end(), [](const LegendRow& r) { return r.has_data; }))
    return "No data available";
  if (loaded.extent) return too_short_text(range);
  return std::nullopt;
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
// A sub-pane with no line to draw says why: what the price chart says when it is empty too
// (still loading, offline), else what the indicator lacks, else that the range is too short.
void publish_sub_panes(const PaneBodyInputs& in, std::vector<SubPane> sub_panes, size_t limit,
                       std::vector<double> kept, std::optional<core::Currency> currency,
                       std::optional<charts::Range> span, bool show_grid,
                       const std::optional<std::string>& main_empty, core::TimeRange::Kind range) {
  for (size_t i = 0; i < kSubPaneSlots; ++i) {
    const SubPaneSlot& slot = in.sub_panes[i];
    if (!slot.spec.is_alive()) continue;
    if (i >= sub_panes.size()) {
      slot.spec.set(charts::ChartSpec{});
      reactive::set_if_changed(slot.labels, std::vector<SubPaneLabel>{});
      continue;
    }
    SubPane& sp = sub_panes[i];
    charts::downsample_all(sp.lines, limit, kept);
    charts::ChartSpec sub = charts::ChartSpec::with_series(std::move(sp.lines), false);
    // A line in price units (MACD, ATR) is no amount: its axis writes bare numbers, as its
    // label row does, never "$5" beside "MACD 5.00".
    sub.value_kind = sp.look.format == KindLook::Format::Money ? charts::ChartValueKind::plain()
                                                               : value_kind(sp.look.format, currency);
    // Its tooltip writes the figures as its label row does (MACD's in price units, unpriced).
    using Type = charts::ChartValueKind::Type;
    sub.legend_figures = sub.value_kind.type != Type::SignedPercent && sub.value_kind.type != Type::Compact;
    if (sp.look.range == KindLook::Range::Fixed)
      sub.y_rule = charts::YRangeRule{charts::YRangeRule::Kind::Fixed, sp.look.min, sp.look.max};
    else if (sp.look.range == KindLook::Range::Drawdown)
      sub.y_rule = charts::YRangeRule{charts::YRangeRule::Kind::EndAtZero, 0, 0};
    sub.x_range = span;
    sub.show_grid = show_grid;
    if (!charts::line_chart::has_data(sub))
      sub.empty_text = main_empty ? *main_empty : sp.why_empty.value_or(too_short_text(range));
    slot.spec.set(std::move(sub));
    reactive::set_if_changed(slot.labels, std::move(sp.labels));
  }
  reactive::set_if_changed(in.sub_pane_count, sub_panes.size());
}

}  // namespace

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
  reactive::set_if_changed(in.show_empty, false);

  // The subjects' series, their cached history and what is still to fetch.
  const Known known = read_known(in);
  std::vector<PaneSeries> resolved = pane_series(*pane, known.securities, known.rows, known.accounts,
                                                 in.symbol_tags.get(), in.base_currency.get());
  const Now now = now_of(*in.clock);
  const Bounds bounds = window_bounds(window_range, now.today);
  Loaded loaded = load_series(in, std::move(resolved), known, bounds, window_range.kind);
  const std::optional<std::string> rates_wait = in.rates_wait.get();
  if (rates_wait)
    for (SeriesData& sd : loaded.data)
      if (sd.r.origin.kind == K::Portfolio || sd.r.origin.kind == K::Account) {
        sd.cached = nullptr;
        sd.window.clear();
        sd.rates_wait = true;
      }

  // The price series as shown, then the indicators over a pane's one series.
  Scale scale = scale_of(loaded.data, mode, *pane, key.normalize);
  if (scale.rebase && portfolio_growth_lines(loaded.data, loaded.cache, bounds))
    scale = scale_of(loaded.data, mode, *pane, key.normalize);
  const std::optional<core::Currency> currency = shared_currency(loaded.data);
  const PaneSettings settings = in.settings.get();
  Plot plot = plot_series(loaded.data, scale, pane->chart_type.kind, in.marked_labels.get(), known);
  time_weighted_changes(plot.legend, loaded.data, loaded.cache, window_range, now.instant);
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
  // The sub-panes keep the price's days, so each reads the bar the crosshair names.
  std::vector<double> kept;
  charts::downsample_all(plot.entries, limit, kept);
  std::vector<core::Drawing> drawings = with_edits(pane->drawings, in.drawing_edits.get());
  Pins pins = event_pins(in, *pane, key.subjects, loaded.data, known, span);
  charts::ChartSpec spec =
      price_spec(in, std::move(plot.entries), std::move(indicators.bands), std::move(pins), std::move(look),
                 std::move(drawings), scale, plot, settings, currency);
  if (auto text = empty_text(loaded, price_entries, plot.legend, window_range.kind, rates_wait))
    spec.empty_text = std::move(text);
  const std::optional<std::string> main_empty = spec.empty_text;
  in.spec.set(std::move(spec));
  reactive::set_if_changed(in.legend, std::move(plot.legend));
  reactive::set_if_changed(in.data_extent, loaded.extent);
  reactive::set_if_changed(in.rebased, scale.rebase);
  publish_sub_panes(in, std::move(indicators.sub_panes), limit, std::move(kept), currency, span.range(),
                    settings.show_grid, main_empty, window_range.kind);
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

}  // namespace vek::app::chart_pane
