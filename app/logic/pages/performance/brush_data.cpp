/*
 * Builds what the range brush and the event ribbon draw, and keeps the chosen range in step with
 * the accounts' first activity. brush_effect gathers the page's signals into plain values and
 * submits a job, which runs brush_models and hands back a closure that publishes the results.
 * brush_models picks an overview series, finds the span of data, resolves the chosen window inside
 * it and thins the events for both strips through strip_ticks. Separately, activity_start_effect
 * publishes the scope's earliest activity, and range_clamp_effect reacts to it by moving a preset
 * that starts too early.
 */
#include "app/logic/pages/performance/brush_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/performance/loading.h"
#include "app/logic/pages/performance/range_effects.h"
#include "app/logic/pages/performance/selection.h"
#include "app/logic/window/charts/chart_pane.h"
#include "app/logic/window/charts/date_range_inputs.h"
#include "app/logic/window/performance/derivation_runs.h"

namespace vek::app::performance {

namespace {
// Borrows from the cache: the pointer is good only while the cache entry lives, so callers use it
// at once or unpack it. Null means there is no cache or no Named series under this id; a series
// that exists but has no points still gives a pointer.
const state::PackedPoints* account_series(const state::SeriesCache& cache, const std::string& id) {
  if (!cache) return nullptr;
  const auto it = cache->find(state::SeriesKey{state::SeriesKind::Named, id});
  return it == cache->end() ? nullptr : &it->second->points;
}

// The series' own ends, never the thinned points': a thinned point's time is its bucket's
// mean, so the last one falls days before the data's last day.
std::optional<std::pair<int64_t, int64_t>> whole_extent(const state::DatedSeries& series,
                                                        std::optional<double> earliest) {
  // Without points there is no last time to end at, so the extent is empty even when an earliest
  // activity is known. Otherwise the earliest activity replaces the first point's time, cut to a
  // whole number: 80.7 starts at 80.
  if (series.empty()) return std::nullopt;
  const int64_t start = earliest ? static_cast<int64_t>(std::trunc(*earliest)) : series.front().time;
  return std::pair{start, series.back().time};
}

std::optional<std::pair<int64_t, int64_t>> scope_extent(const AccountScope& scope,
                                                        const state::SeriesCache& cache,
                                                        const FirstActivityDates& first,
                                                        const state::DatedSeries& series,
                                                        std::optional<double> earliest) {
  if (scope.kind == AccountScope::Kind::All) return whole_extent(series, earliest);
  std::optional<int64_t> lo;
  std::optional<int64_t> hi;
  for (const std::string& id : scope.ids) {
    std::optional<int64_t> low;
    // This series is the account's own and hides the parameter of the same name until the if and
    // its else end; the fallback after the loop reads the parameter again.
    if (const state::PackedPoints* series = account_series(cache, id); series && !series->empty()) {
      low = series->front().time;
      hi = std::max(hi.value_or(series->back().time), series->back().time);
    } else if (const auto it = first.find(id); it != first.end()) {
      // An account without points can only pull the start back. It has no last value, so it leaves
      // hi alone.
      low = charts::utc_midnight(it->second);
    }
    if (low) lo = std::min(lo.value_or(*low), *low);
  }
  // hi stays empty when no account has points, and equals lo when there is a single moment of
  // data. Neither makes a span, so both fall through to the overview's extent.
  if (lo && hi && *hi > *lo) {
    // Here the earliest activity can only move the start later, whereas whole_extent takes it as
    // the start outright.
    const int64_t start = earliest ? std::max(*lo, static_cast<int64_t>(std::trunc(*earliest))) : *lo;
    return std::pair{start, *hi};
  }
  return whole_extent(series, earliest);
}
}  // namespace

// Expects events in time order, since a column is closed as soon as an event falls in another one.
// With 10 columns over 0 to 100, events at 12 and 15 of one kind and at 18 of another all land in
// column 1, and those at 15 and 18 are kept.
std::vector<events_store::EventMarker> strip_ticks(std::span<const events_store::EventMarker> events,
                                                   double start, double end, size_t columns) {
  std::vector<events_store::EventMarker> out;
  // Written as a negation so that a NaN bound is turned away along with an empty or reversed span,
  // before the division below.
  if (!(end > start)) return out;
  const double per = static_cast<double>(std::max<size_t>(columns, 1)) / (end - start);
  // The last event of each kind in the column being gathered, into the events.
  std::optional<int64_t> column;
  // Indexed by the numeric value of the event's kind, so there is room for the values 0 to 7; a
  // kind beyond that needs a longer array.
  std::array<std::optional<size_t>, 8> last{};
  auto close = [&] {
    std::vector<size_t> kept;
    for (const auto& i : last)
      if (i) kept.push_back(*i);
    // The slots are in order of kind. Sorting the indices restores the order of the events, which
    // the output keeps.
    std::sort(kept.begin(), kept.end());
    for (size_t i : kept) out.push_back(events[i]);
    last = {};
  };
  for (size_t i = 0; i < events.size(); ++i) {
    const double t = static_cast<double>(events[i].ts);
    if (t < start || t > end) continue;
    // An event exactly at the end gets the index after the last column: at 100 in a span of 0 to
    // 100 with 10 columns it is 10, a column of its own.
    const auto at = static_cast<int64_t>(std::floor((t - start) * per));
    // The first event inside the span also comes here, as column is still empty; close then finds
    // no slots filled and adds nothing.
    if (column != at) {
      close();
      column = at;
    }
    last[static_cast<size_t>(events[i].kind)] = i;
  }
  // The loop closes a column only when the next one begins, so the last one gathered has to be
  // closed here.
  close();
  return out;
}

std::pair<brush::BrushData, ribbon::RibbonData> brush_models(
    const AccountScope& scope, const state::SeriesCache& cache, const core::TimeRange& range,
    std::span<const events_store::EventMarker> events, const FirstActivityDates& first,
    std::span<const std::pair<std::string, std::string>> accounts, core::Date today, double width) {
  // Whole pixels and at least one: 640.7 gives 640 and a width of 0 gives 1.
  const size_t columns = static_cast<size_t>(std::max(1.0, std::floor(width)));
  std::optional<state::DatedSeries> overview;
  // A single account shows its own series if the cache has one. If not, it takes the same cached
  // series as the other kinds of scope.
  if (scope.kind == AccountScope::Kind::One)
    if (const state::PackedPoints* series = account_series(cache, scope.ids.front()))
      overview = series->unpack();
  if (!overview) overview = chart_pane::cached_series_for(cache, nullptr, 0, {});
  brush::BrushData data;
  if (overview) {
    std::vector<brush::BrushPoint> points;
    points.reserve(overview->size());
    for (const state::DatedPoint& p : *overview) points.emplace_back(p.time, p.value);
    data.points = brush::downsample_120(points);
  }
  const std::optional<double> earliest = scope_first_activity_time(scope, accounts, first);
  // A lasting empty series lets the reference below bind in either case without copying the
  // overview.
  static const state::DatedSeries kNone;
  const state::DatedSeries& series = overview ? *overview : kNone;
  data.domain = scope_extent(scope, cache, first, series, earliest);
  // Taken before the domain's end may be moved below, so the range is resolved against the span of
  // the data itself.
  std::optional<date_range_inputs::SecondsWindow> extent;
  if (data.domain) extent = date_range_inputs::SecondsWindow{data.domain->first, data.domain->second};
  const date_range_inputs::SecondsWindow window =
      date_range_inputs::range_bounds(range, series, extent, today);
  data.selection = {window.start, window.end};
  // A range running on past the last day with a value (prices stopped) is drawn above to its
  // end with the value carried: the strip reaches there too, rather than pinning its window
  // (and its dates) to that last day.
  if (data.domain && charts::utc_date_of(window.end) > charts::utc_date_of(data.domain->second))
    data.domain->second = window.end;
  // Must follow the widening above: the ticks are placed by the final domain, and events in the
  // added stretch would otherwise be dropped.
  if (data.domain)
    data.events = strip_ticks(events, static_cast<double>(data.domain->first),
                              static_cast<double>(data.domain->second), columns);

  // The ribbon spans only the chosen window, while the brush spans the whole domain, so the same
  // events are thinned twice at different scales.
  ribbon::RibbonData strip;
  strip.events =
      strip_ticks(events, static_cast<double>(window.start), static_cast<double>(window.end), columns);
  strip.start = static_cast<double>(window.start);
  strip.end = static_cast<double>(window.end);
  // Taken over the thinned ticks, so it has to come after they are set.
  strip.events_hash = events_store::events_fingerprint(strip.events);
  strip.detailed = false;
  return {std::move(data), std::move(strip)};
}

void brush_effect(const PerformancePageState& page, const state::AppState& s,
                  reactive::Signal<brush::SharedBrushData> brush_out,
                  reactive::Signal<ribbon::SharedRibbonData> ribbon_out) {
  // Made once outside the effect and captured by it, so that successive runs submit through the
  // same object.
  auto runs = performance::scoped_derivation_runs();
  reactive::create_effect([page, s, brush_out, ribbon_out, runs] {
    // Tested before the other signals are read, so a run for a hidden page submits no work.
    if (!brush_out.is_alive() || !page.page_active.get()) return;
    const state::SeriesCache cache = s.history.series.get();
    const core::TimeRange range = page.time_range.get();
    const ChartEvents events = page.chart_events.get();
    const LoadInputs inputs = page.load_inputs.get();
    // Redrawn every 32 px of width, as the chart above it is computed again.
    const double width = static_cast<double>(width_bucket(page.chart_width.get())) * 32;
    AccountScope scope;
    std::vector<std::pair<std::string, std::string>> accounts;
    bool rates_wait = false;
    // Scope, account names and the rates flag are all taken from one snapshot so that they agree,
    // and are kept in locals because the job outlives this callback.
    page.snapshot.with([&](const state::PortfolioSnapshot& snapshot) {
      scope = page.selected_accounts.with([&](const std::vector<std::string>& selected) {
        return resolve_account_scope(selected, scope_accounts(snapshot), page.compare.get());
      });
      accounts = scope_accounts(snapshot);
      // As the chart above it: no line of amounts no rate converts.
      rates_wait = scope_rates_wait(snapshot, scope).has_value() || !scope_has_history(snapshot, scope);
    });
    // The local day, as the chart above it resolves the range.
    const core::Date today = ui_context::today();
    // The job captures its inputs by value and reads no signal; signals are touched again only in
    // the closure it returns.
    performance::submit_derivation(
        s, {}, runs,
        [brush_out, ribbon_out, scope = std::move(scope), cache, range, events, inputs,
         accounts = std::move(accounts), rates_wait, today, width] {
          // Held by shared pointer because std::function needs a copyable closure, and because the
          // closure's captures are const while the models behind the pointer can still be moved
          // out. Without events an empty span is passed.
          auto models = std::make_shared<std::pair<brush::BrushData, ribbon::RibbonData>>(brush_models(
              scope, cache, range, events ? std::span(*events) : std::span<const events_store::EventMarker>(),
              inputs->first, accounts, today, width));
          // Only the brush's line goes; its domain, selection and ticks stay, and so does the
          // ribbon.
          if (rates_wait) models->first.points.clear();
          return std::function<void()>([brush_out, ribbon_out, models] {
            // Checked again because either signal may have gone between submitting the job and
            // publishing its result.
            if (!brush_out.is_alive() || !ribbon_out.is_alive()) return;
            // A series the models do not read (a security's history arriving) leaves them as
            // they are: the strip and the ribbon are not painted again for it.
            const bool same_brush = brush_out.with_untracked(
                [&](const brush::SharedBrushData& shown) { return shown && *shown == models->first; });
            // The comparison has to come before this move empties the model. The ribbon's half of
            // the pair is untouched by it and is compared on its own.
            if (!same_brush)
              brush_out.set(std::make_shared<const brush::BrushData>(std::move(models->first)));
            const bool same_ribbon = ribbon_out.with_untracked(
                [&](const ribbon::SharedRibbonData& shown) { return shown && *shown == models->second; });
            if (!same_ribbon)
              ribbon_out.set(std::make_shared<const ribbon::RibbonData>(std::move(models->second)));
          });
        });
  });
}

// Resolves the scope from the same selection and compare signals as brush_effect, so the start
// published here belongs to the accounts the brush shows. An empty start is published too, and
// range_clamp_effect then does nothing.
void activity_start_effect(const PerformancePageState& page) {
  reactive::create_effect([page] {
    if (!page.activity_start.is_alive() || !page.page_active.get()) return;
    const LoadInputs inputs = page.load_inputs.get();
    std::optional<double> start = page.snapshot.with([&](const state::PortfolioSnapshot& snapshot) {
      const AccountScope scope = page.selected_accounts.with([&](const std::vector<std::string>& selected) {
        return resolve_account_scope(selected, scope_accounts(snapshot), page.compare.get());
      });
      return scope_first_activity_time(scope, scope_accounts(snapshot), inputs->first);
    });
    page.activity_start.set(start);
  });
}

void range_clamp_effect(const PerformancePageState& page) {
  reactive::create_effect([page] {
    const std::optional<double> activity = page.activity_start.get();
    if (!activity) return;
    // Read untracked so that neither a newly picked preset nor the set below runs this effect
    // again. Picks made through select_range_preset are tested there against the same rule.
    const size_t preset = page.range_preset.get_untracked();
    if (preset >= kPresetCount) return;
    // The preset's index is used directly as the range kind, so the presets must stay in the order
    // of that enum's first values. The dates are placeholders.
    const core::TimeRange range{static_cast<core::TimeRange::Kind>(preset), core::Date{}, core::Date{}};
    const std::optional<double> start = core::time_range::start_time(range, core::now_utc());
    // Only a start strictly before the activity is moved: with activity at 1000, a start of 900
    // becomes MAX and one of 1000 stays. A range without a start is left alone.
    if (!start || *start >= *activity) return;
    page.range_preset.set(kAllPreset);
  });
}

}  // namespace vek::app::performance
