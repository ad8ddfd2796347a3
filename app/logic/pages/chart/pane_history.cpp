/*
 * Works out which cached points a pane's series show and which history has to be requested.
 * load_series looks up the resolved series in the cache, cuts them to the bounds and collects
 * requests according to what read_known says of earlier fetches. ask_for_bars adds requests for
 * points cached without bars, and fetch_history sends the lot with a reach chosen by range and
 * request kind. Cached points must be in time order, because the cutting is a binary search and
 * the extent is read from the first and last point.
 */
#include "app/logic/pages/chart/pane_history.h"

#include <algorithm>
#include <chrono>

#include "app/logic/pages/chart/pane_plot.h"
#include "app/logic/window/charts/date_range_inputs.h"
#include "app/logic/window/state/network_state.h"
#include "reactive/reactive.h"

namespace vek::app::chart_pane {

// The slack grows with the range, from 12 hours (43200) for a day to 14 days (1209600) for three
// and five years, so a small gap at the left edge of a long chart triggers no request.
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

// Reaches back further than the range itself, which leaves history before the window's start:
// three years is 1095 days plus 30, five years 1825 plus 30.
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
      // The first request under All stops at the five-year reach; an extension has no limit and
      // fetch_history starts it from the epoch.
      if (request == HistoryRequestKind::Initial) return 1855;
      return std::nullopt;
  }
  return std::nullopt;
}

// Both ends are inclusive: times 10, 20, 30 and 40 with bounds 20 to 30 give 20 and 30. A missing
// bound leaves that side uncut.
charts::PointList window_points(const state::PackedPoints& points, const Bounds& b) {
  auto first = points.begin();
  auto last = points.end();
  if (b.start)
    first = std::lower_bound(
        points.begin(), points.end(), *b.start,
        [](const state::DatedPoint& p, double v) { return static_cast<double>(p.time) < v; });
  // Searching from `first` keeps the end from falling before the start, so reversed bounds give an
  // empty list.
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

namespace {
// `pts` must not be empty, as its first and last points are read unchecked; add_series tests that
// before calling.
void widen_extent(std::optional<std::pair<int64_t, int64_t>>& extent, const state::PackedPoints& pts) {
  extent =
      extent ? std::pair{std::min(extent->first, pts.front().time), std::max(extent->second, pts.back().time)}
             : std::pair{pts.front().time, pts.back().time};
}

// A ticker's cached history starts later than the window (or than the first history the
// price source has) by more than the range tolerates.
bool starts_too_late(const Loaded& loaded, const std::string& id, const state::PackedPoints& pts,
                     const Bounds& bounds, core::TimeRange::Kind kind) {
  // Needs a bounds.start and at least one point. The later of window start and first known date
  // counts, so history that never existed is not asked for again: with a first date 100 days into
  // a one-month window's past-the-start span and 3 days of tolerance, points beginning 2 days
  // after it pass and 4 days after it do not.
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
  // `id` refers into sd, so sd may not be moved before the last use of `id`.
  const std::string& id = sd.r.key.name;
  // The pointer comes from loaded.cache, so sd.cached must not be used once that cache is changed
  // or gone.
  sd.cached = state::find_series(loaded.cache, sd.r.key);
  const std::string label = sd.r.secondary.value_or(sd.r.label);
  // Before the snapshot lists a chart-only security, its first answer names the currency.
  if (sd.cached && sd.r.ticker && !sd.r.own_currency && sd.cached->currency)
    sd.r.currency = *sd.cached->currency;
  if (sd.cached) {
    const state::PackedPoints& pts = sd.cached->points;
    // Widened by the whole cached history, not by the part inside the window.
    if (!pts.empty()) widen_extent(loaded.extent, pts);
    sd.window = window_points(pts, bounds);
    if (sd.r.ticker && bounds.start && !pts.empty() && starts_too_late(loaded, id, pts, bounds, kind))
      loaded.requests.push_back({id, label, HistoryRequestKind::Extend});
    // An empty cache entry is asked for again unless the fetch was given up or, offline, nothing
    // is stored for it.
    sd.none_stored = pts.empty() && sd.r.ticker && known.none_stored.contains(id);
    if (pts.empty() && sd.r.ticker && !known.finished(id) && !sd.none_stored)
      loaded.requests.push_back({id, label, HistoryRequestKind::Initial});
    sd.no_data = pts.empty() && sd.r.ticker &&
                 (known.finished(id) || (known.no_history.contains(id) && !known.is_security(id)));
  } else if (sd.r.ticker) {
    sd.none_stored = known.none_stored.contains(id);
    if (!known.finished(id) && !sd.none_stored)
      loaded.requests.push_back({id, label, HistoryRequestKind::Initial});
    // With no cache entry at all, a security the person's list knows is not reported as having no
    // data, even when its fetch found none.
    sd.no_data = known.no_history.contains(id) && !known.is_security(id);
  }
  loaded.data.push_back(std::move(sd));
}

}  // namespace

Bounds window_bounds(const core::TimeRange& range, core::Date today) {
  // Empty bounds read as minus and plus infinity through lo() and hi().
  if (range.kind == core::TimeRange::Kind::All) return {};
  const auto w = date_range_inputs::range_bounds(range, {}, std::nullopt, today);
  return {static_cast<double>(w.start), static_cast<double>(w.end)};
}

Known read_known(const PaneBodyInputs& in) {
  // Filled by position, and loading, no_history and unavailable share a type, so their order must
  // match Known.
  Known known{in.securities.get(),
              in.holding_rows.get(),
              in.accounts.get(),
              in.loading.get(),
              in.no_history.get(),
              in.unavailable.get(),
              {}};
  // none_stored is read only while offline; online the set stays empty and holds back no request.
  if (in.network_state.get() == static_cast<uint8_t>(state::NetworkState::Offline))
    known.none_stored = in.none_stored.get();
  return known;
}
Loaded load_series(const PaneBodyInputs& in, std::vector<PaneSeries> resolved, const Known& known,
                   const Bounds& bounds, core::TimeRange::Kind kind) {
  Loaded loaded;
  // The cache and first dates must be in place before the loop, because add_series looks them up
  // in `loaded`.
  loaded.cache = in.history.get();
  loaded.first_dates = in.first_dates.get();
  loaded.data.reserve(resolved.size());
  for (PaneSeries& r : resolved) add_series(loaded, std::move(r), known, bounds, kind);
  return loaded;
}

std::vector<HistoryRequest> ask_for_bars(const PaneBodyInputs& in, const core::Pane& pane,
                                         const std::vector<SeriesData>& data) {
  std::vector<HistoryRequest> asks;
  if (bar_style(pane.chart_type.kind) == charts::ChartStyle::Line && pane.indicators.empty()) return asks;
  std::set<std::string> added;
  // Read untracked, because the same run writes this set below and would otherwise set itself off
  // again.
  in.bars_wanted.with_untracked([&](const std::set<std::string>& wanted) {
    for (const SeriesData& sd : data) {
      const std::string& id = sd.r.key.name;
      // The insert comes last, so `added` gathers just the securities not yet marked wanted, and a
      // second series of the same security is skipped.
      if (sd.r.key.kind != state::SeriesKind::Security || wanted.contains(id) || !added.insert(id).second)
        continue;
      // A series without points gets no request here, since add_series deals with those; it is
      // still marked wanted.
      if (sd.cached && !sd.cached->points.empty() && sd.cached->bars.empty())
        asks.push_back({id, sd.r.secondary.value_or(sd.r.label), HistoryRequestKind::Initial});
    }
  });
  // Written after the read has ended, as `wanted` refers to the set being changed.
  if (!added.empty())
    reactive::untrack(
        [&] { in.bars_wanted.update([&](auto& set) { set.insert(added.begin(), added.end()); }); });
  return asks;
}

void fetch_history(const PaneBodyInputs& in, core::TimeRange::Kind range,
                   std::vector<HistoryRequest> requests, std::vector<HistoryRequest> companions,
                   core::Instant now) {
  for (HistoryRequest& r : companions) requests.push_back(std::move(r));
  if (requests.empty()) return;
  if (in.history_fetch) {
    for (const HistoryRequest& r : requests) {
      const auto days = request_lookback_days(range, r.kind);
      // No day count means a default Instant, the clock's epoch, as the start.
      const core::Instant from = days ? now - std::chrono::days(*days) : core::Instant{};
      in.history_fetch({{r.symbol, r.label}}, from, now);
    }
  }
  // Companions are counted too: two series and one companion show 3. With nothing to request the
  // earlier status text stays.
  in.status_text.set("Fetching " + std::to_string(requests.size()) + " series…");
}
}  // namespace vek::app::chart_pane
