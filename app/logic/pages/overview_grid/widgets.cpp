/*
 * Carries out the clicks of the overview page and computes the labels, stamps and sizes its
 * widgets read. Handlers write signals of the app state and, where a saver exists, pass the
 * setting on to it. Work put off to the next turn captures copies, since the caller's arguments
 * may be gone by then. History stamps reduce whole series to single numbers that are cheap to
 * compare. Body sizes pass through two signals, first the measured size and then its 4-pixel
 * bucket, each written only on a change that counts.
 */
#include "app/logic/pages/overview_grid/widgets.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/customize/helpers.h"
#include "app/logic/window/customize/overview_layout.h"
#include "app/logic/window/performance/metrics_panel.h"
#include "core/config/sections.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "core/siphash.h"
#include "core/unicode.h"
#include "data/repo/prices.h"

namespace vek::app::overview_grid {

using data::config::WidgetPref;

namespace {
// ASCII folding keeps the length, so texts of different sizes are told apart before any lowered
// copy is made.
bool same_ascii_folded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && core::unicode::ascii_lower(a) == core::unicode::ascii_lower(b);
}

void save_overview_setting(const state::AppState& s, const std::string& key, const std::string& value) {
  // Both the holder and the function inside it are tested. Without a saver the call does nothing,
  // and the signal its caller has set still holds for the running window.
  if (const auto& save = s.shared->callbacks.jobs.preferences.save_overview_ui_pref; save && *save)
    (*save)(key, value);
}

std::optional<uint64_t> stamp_at(const state::SeriesCache& cache, const state::SeriesKey& key,
                                 StampMemo* memo) {
  const state::CachedSeries* found = state::find_series(cache, key);
  // Returns before the memo is touched, so a key that has left the cache keeps its old entry held
  // there.
  if (!found) return std::nullopt;
  if (!memo) return series_stamp(*found);
  // A first request creates an empty entry here. Its null pointer differs from the one found, so
  // the stamp is computed below before it is returned.
  auto& [entry, stamp] = memo->by_key[key];
  if (entry.get() != found) {
    // The entry is replaced together with its stamp; updating only one would pair a series with
    // the stamp of another.
    entry = cache->at(key);
    stamp = series_stamp(*found);
  }
  return stamp;
}

std::string two_places_of(double value) {
  char buf[64];
  // The size limit makes snprintf cut a longer number to 63 characters instead of writing past the
  // buffer.
  std::snprintf(buf, sizeof buf, "%.2f", value);
  return buf;
}
}  // namespace

void open_security_from_widget(const state::AppState& s, std::string_view symbol,
                               std::string_view fallback_name) {
  const std::string_view trimmed = core::unicode::trim(symbol);
  if (trimmed.empty()) return;
  const std::string upper = core::unicode::ascii_upper(trimmed);
  // Tested after trimming, so a placeholder with spaces around it is caught too.
  if (upper == core::num_fmt::kNoFigure) return;
  state::RecentSecurity chosen{upper, std::string(fallback_name), std::nullopt};
  // Read without tracking, because a click must not make its surroundings depend on the securities
  // list. The first matching ticker wins, and the return leaves only this lambda, so the
  // navigation below still runs.
  s.portfolio.securities.with_untracked([&](const std::vector<core::Security>& list) {
    for (const core::Security& security : list) {
      if (security.ticker && same_ascii_folded(*security.ticker, upper)) {
        chosen.name = security.name;
        return;
      }
    }
  });
  // One batch for both writes, so that no reader runs between them and sees the new security
  // without the view change.
  reactive::batch([&] {
    s.subject.open_security.set(std::move(chosen));
    s.nav.current_view.set(state::View::Security);
  });
}

void set_widget_option_later(const state::AppState& s, const Deferral& later, std::string id, std::string key,
                             core::json::Value value) {
  run_next_turn(later, [s, id = std::move(id), key = std::move(key), value = std::move(value)] {
    ops::set_widget_option(s, id, key, value);
  });
}

void on_preset_click(const state::AppState& s, const Deferral& later, const std::string& name) {
  s.layout.overview_preset.set(name);
  save_overview_setting(s, std::string(layout::kPresetKey), name);
  // The name is captured by value, as the reference may no longer be valid on the next turn. The
  // switcher already shows the choice while the layout still waits.
  run_next_turn(later, [s, name] { layout::apply_overview_preset(s, name); });
}

std::string_view gear_icon_svg() {
  // Eight teeth around a hub.
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">)"
         R"(<path d="M19.37 10.16 L21.90 10.61 L21.90 13.39 L19.37 13.84 L18.51 15.91 L19.99 18.02 L18.02 19.99 )"
         R"(L15.91 18.51 L13.84 19.37 L13.39 21.90 L10.61 21.90 L10.16 19.37 L8.09 18.51 L5.98 19.99 L4.01 18.02 )"
         R"(L5.49 15.91 L4.63 13.84 L2.10 13.39 L2.10 10.61 L4.63 10.16 L5.49 8.09 L4.01 5.98 L5.98 4.01 L8.09 5.49 )"
         R"(L10.16 4.63 L10.61 2.10 L13.39 2.10 L13.84 4.63 L15.91 5.49 L18.02 4.01 L19.99 5.98 L18.51 8.09 Z"/>)"
         R"(<circle cx="12" cy="12" r="3"/></svg>)";
}

void open_widget_options(const state::AppState& s, std::string widget_id, double button_right,
                         double button_bottom) {
  // A button whose right edge is at 300 and bottom edge at 40 gives the point (300, 46).
  s.layout.widget_options_target.set(
      state::WidgetOptionsTarget{std::move(widget_id), {button_right, button_bottom + 6}});
}

void widget_options_deferred(const state::AppState& s, const Deferral& later, std::string widget_id, double x,
                             double y) {
  // The point is stored as given, without the gap added for the gear button.
  run_next_turn(later, [s, id = std::move(widget_id), x, y] {
    s.layout.widget_options_target.set(state::WidgetOptionsTarget{id, {x, y}});
  });
}

void metric_toggle_deferred(const state::AppState& s, const Deferral& later, std::string metric_id,
                            std::function<void()> rebuild_menu) {
  run_next_turn(later, [s, id = std::move(metric_id), rebuild = std::move(rebuild_menu)] {
    customize::toggle_hidden(s.layout.overview_metric_prefs, id,
                             s.shared->callbacks.list_savers.save_overview_metric_prefs);
    // Has to follow the toggle, so that the rebuilt menu reads the metric's new state. An empty
    // function is skipped.
    if (rebuild) rebuild();
  });
}

void dismiss_customize_hint(const state::AppState& s) {
  s.layout.customize_hint_seen.set(true);
  save_overview_setting(s, "customize.hint_seen", "true");
}

std::vector<std::string> market_widget_symbols(const std::vector<WidgetPref>& layout) {
  std::vector<std::string> out;
  for (const WidgetPref& w : layout) {
    if (w.kind != "market" || !w.visible) continue;
    // The list is a fresh copy made for this loop, so its strings can be moved out without
    // changing the layout's options.
    for (std::string& symbol : widget_option_list(w.options, "symbols")) out.push_back(std::move(symbol));
  }
  return out;
}

std::vector<std::string> market_widget_symbols(state::Signal<std::vector<WidgetPref>> layout) {
  return layout.with([](const std::vector<WidgetPref>& list) { return market_widget_symbols(list); });
}

std::vector<std::string> held_symbols(const state::PortfolioSnapshot& snapshot) {
  // Upper-casing happens before insertion, so "aapl" and "AAPL" become one entry. The set's sorted
  // order also makes the result independent of the order of the rows, so reordered positions do
  // not count as a change in store_if_changed.
  std::set<std::string> seen;
  for (const state::PositionRow& row : snapshot.positions)
    if (!row.symbol.empty()) seen.insert(core::unicode::ascii_upper(row.symbol));
  return {seen.begin(), seen.end()};
}

bool store_if_changed(state::Signal<std::vector<std::string>> target, std::vector<std::string> next) {
  // The signal is checked for being alive before it is read. The read is untracked, so an effect
  // that calls this does not come to depend on the signal it writes. Order counts in the
  // comparison: the same symbols arranged differently are stored again.
  if (!target.is_alive() || target.get_untracked() == next) return false;
  target.set(std::move(next));
  return true;
}

uint64_t series_stamp(const state::CachedSeries& series) {
  core::SipHash13 h;
  // The counts go in ahead of the elements to keep the two lists apart. A point feeds two words
  // and a bar six, so without them three points and a single bar could feed the same sequence.
  h.feed_u64(series.points.size());
  for (const state::DatedPoint& p : series.points) {
    h.feed_u64(static_cast<uint64_t>(p.time));
    // The bits are hashed, not the number, so 0.0 and -0.0 give different input.
    h.feed_u64(std::bit_cast<uint64_t>(p.value));
  }
  h.feed_u64(series.bars.size());
  for (const state::SeriesBar& b : series.bars) {
    h.feed_u64(static_cast<uint64_t>(b.time));
    for (double v : {b.open, b.high, b.low, b.close}) h.feed_u64(std::bit_cast<uint64_t>(v));
    h.feed_u64(static_cast<uint64_t>(b.volume));
  }
  return h.finish();
}

HistoryStamps history_stamps(const state::SeriesCache& cache, std::string_view benchmark, StampMemo* memo) {
  // Total and investment are looked up with an empty id; only the benchmark needs one. Another
  // benchmark symbol therefore reads another entry, even when the cache itself is unchanged.
  return {stamp_at(cache, {state::SeriesKind::Total, {}}, memo),
          stamp_at(cache, {state::SeriesKind::Investment, {}}, memo),
          stamp_at(cache, {state::SeriesKind::Benchmark, data::repo::benchmark_series_id(benchmark).str()},
                   memo)};
}

HistoryStamps history_stamps(const state::AppState& s, StampMemo* memo) {
  // The symbol is copied out, since the snapshot is only lent to the lambda for the duration of
  // the call.
  const std::string benchmark = s.portfolio.portfolio_snapshot.with(
      [](const state::PortfolioSnapshot& snap) { return snap.benchmark_symbol; });
  return history_stamps(s.history.series.get(), benchmark, memo);
}

}  // namespace vek::app::overview_grid

namespace vek::app::overview_grid::widgets {

using core::theme::ThemeToken;

std::string risk_subtitle(std::string_view benchmark, std::string_view period,
                          const core::config::LayeredConfig& config) {
  std::string_view shown = core::unicode::trim(benchmark);
  if (shown.empty()) shown = "benchmark";
  // When the configuration yields no performance section, a default-built one supplies the rate. A
  // rate of 0.04 is shown as "rf 4.00%".
  const double rate = core::config::get_performance(config).value_or({}).risk_free_rate;
  return "vs " + std::string(shown) + " \u00b7 " + std::string(period) + " \u00b7 rf " +
         two_places_of(rate * 100) + "%";
}

std::string risk_subtitle(const state::AppState& s, std::string_view period) {
  const std::string benchmark = s.portfolio.portfolio_snapshot.with(
      [](const state::PortfolioSnapshot& snap) { return snap.benchmark_symbol; });
  return s.prefs.config.with(
      [&](const core::config::LayeredConfig& config) { return risk_subtitle(benchmark, period, config); });
}

// There is no default case, so a tile added to the enumeration needs its own case here or it gets
// the empty label.
std::string_view stat_tile_label(StatTile tile) {
  switch (tile) {
    // The Performance page's names for the same figures.
    case StatTile::Period: return "TIME-WEIGHTED";
    case StatTile::Annualized: return "ANNUALIZED";
    case StatTile::MoneyWeighted: return "MONEY-WEIGHTED";
    case StatTile::MaxDrawdown: return "MAX DRAWDOWN";
  }
  return "";
}

std::string stat_tile_caption(StatTile tile, core::TimeRange range) {
  return std::string(stat_tile_label(tile)) + " \u00b7 " + std::string(charts::range_label(range.kind));
}

StatTileValue stat_tile_value(StatTile tile, std::optional<double> value) {
  if (!value || !std::isfinite(*value))
    return {std::string(core::num_fmt::kNoFigure), ThemeToken::TextTertiary};
  // The drawdown is kept in percent already; the returns are fractions.
  const bool drawdown = tile == StatTile::MaxDrawdown;
  // An annualized 0.083 becomes 8.3 and reads "+8.3%/yr", while a drawdown of -12.3 is already in
  // percent and stays "-12.3%".
  const double shown = drawdown ? *value : *value * 100;
  // A drawdown is a loss or nothing: never a "+" before it.
  const core::money_fmt::SignedPercent text =
      core::money_fmt::signed_percent(drawdown ? std::min(shown, 0.0) : shown, performance::kReturnPlaces);
  // Rates a year, written as the Performance page writes them, so "+8.3%" is never read as
  // a return over the period beside the time-weighted one.
  const bool per_year = tile == StatTile::Annualized || tile == StatTile::MoneyWeighted;
  return {per_year ? text.text + "/yr" : text.text, theme::change_tone(text.sign)};
}

std::string snapshot_exclusion_note(bool returns_shown, size_t snapshot_accounts) {
  if (!returns_shown || snapshot_accounts == 0) return {};
  if (snapshot_accounts == 1) return "Return excludes 1 snapshot account";
  return "Return excludes " + std::to_string(snapshot_accounts) + " snapshot accounts";
}

bool track_body_size(state::Signal<BodySize> stored, double width, double height) {
  // Zero, negative and NaN sides are refused, so a body that is collapsed for a moment keeps its
  // last real size.
  if (!(width > 0) || !(height > 0)) return false;
  const BodySize now = stored.get_untracked();
  // The comparison is with the stored size, not the last one measured, so slow drift still gets
  // through: with 100 stored, 100.4 is ignored and 100.6 is written.
  if (std::abs(now.width - width) <= 0.5 && std::abs(now.height - height) <= 0.5) return false;
  stored.set({width, height});
  return true;
}

bool size_bucket_effect(state::Signal<BodySize> size, state::Signal<SizeBucket> bucket) {
  // Only the size is tracked; the bucket is read untracked below, so writing it does not run the
  // effect again. Widths 101 and 103 both fall in step 25 and write nothing new, while 104 moves
  // to step 26.
  const SizeBucket next = size.with([](const BodySize& b) { return size_bucket(b.width, b.height); });
  if (!bucket.is_alive() || bucket.get_untracked() == next) return false;
  bucket.set(next);
  return true;
}

}  // namespace vek::app::overview_grid::widgets
