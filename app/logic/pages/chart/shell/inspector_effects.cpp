/*
 * Derives what the inspector shows from the chart's state and keeps the two in step. Plain
 * functions collect markers, reduce the history cache and build the brush and ribbon; the
 * installer wires them to signals. Data runs from the workspace, securities and stores through two
 * memos, markers and reduced series, into the brush effect, whose outputs feed the ribbon effect.
 * The range and the indicators flow both ways, and equality tests before each write stop those
 * loops. The plain functions take borrowed pointers, so their inputs must outlive the call.
 */
#include "app/logic/pages/chart/shell/inspector_effects.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <set>

#include "app/logic/pages/chart/events.h"
#include "app/logic/pages/chart/pane_model.h"
#include "app/logic/window/charts/brush.h"
#include "app/logic/window/charts/chart_pane.h"
#include "app/logic/window/charts/date_range_inputs.h"
#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/charts/ribbon.h"

namespace vek::app::chart_shell {

namespace {
using K = core::PaneSubject::Kind;

// Borrows the points from the cache, so the pointer is good while that entry lives. Null means no
// cache, no key or no entry; a cached but empty history gives a non-null pointer.
const state::PackedPoints* ticker_series(const core::PaneSubject& subject, const state::SeriesCache& cache,
                                         const std::vector<core::Security>& securities) {
  if (!cache) return nullptr;
  const auto key = chart_pane::series_key(subject, securities);
  if (!key) return nullptr;
  const auto it = cache->find(*key);
  return it == cache->end() ? nullptr : &it->second->points;
}

// The cached histories of the selected panes' subjects, empty ones included.
std::vector<const state::PackedPoints*> selected_histories(const BrushInputs& in) {
  std::vector<const state::PackedPoints*> out;
  static const std::vector<core::Security> kNone;
  const auto& securities = in.securities ? *in.securities : kNone;
  // The caller must have checked the workspace for null. An index past the last pane, such as one
  // left after a pane was removed, is skipped.
  for (size_t index : in.selection.selected) {
    if (index >= in.workspace->panes.size()) continue;
    // The else belongs to the series lookup: a Portfolio subject for which that finds nothing
    // falls back to the Total entry.
    for (const core::PaneSubject& subject : in.workspace->panes[index].symbols)
      if (const state::PackedPoints* s = ticker_series(subject, in.cache, securities))
        out.push_back(s);
      else if (subject.kind == K::Portfolio && in.cache)
        if (const auto it = in.cache->find(state::SeriesKey{state::SeriesKind::Total, {}});
            it != in.cache->end())
          out.push_back(&it->second->points);
  }
  return out;
}

// Gathers one pane's markers from two sources, the store by key and the computed earnings and
// filings, then passes both through the pane's own visibility settings.
std::vector<events_store::EventMarker> pane_markers(const core::Pane& pane, const BrushInputs& in) {
  static const std::vector<core::Security> kNoSecurities;
  static const std::vector<state::HoldingRow> kNoRows;
  const auto& securities = in.securities ? *in.securities : kNoSecurities;
  std::vector<events_store::MarkerKey> keys;
  for (const core::PaneSubject& s : pane.symbols) {
    // A ticker is looked up by its resolved security, a tag by its text as written. A ticker that
    // resolves to nothing adds no key.
    if (s.kind == K::Ticker)
      if (const auto key = chart_pane::series_key(s, securities))
        keys.push_back({events_store::kSecurityKey, key->name});
    if (s.kind == K::Tag) keys.push_back({events_store::kTagKey, s.text});
  }
  std::vector<events_store::EventMarker> stored = in.events
                                                      ? events_store::markers_for_subjects(*in.events, keys)
                                                      : std::vector<events_store::EventMarker>{};
  std::vector<std::optional<events_store::EventMarker>> computed;
  for (events_store::EventMarker& m :
       events::earnings_and_filing_markers(pane.symbols, in.market_events, in.rows ? *in.rows : kNoRows))
    computed.emplace_back(std::move(m));
  return events::filter_visible(pane.symbols, std::move(stored), std::move(computed), pane.events);
}
}  // namespace

// The result is sorted and free of duplicates, so moving panes around gives an equal list and the
// effect that compares it stays quiet.
std::vector<std::string> workspace_symbols(const std::optional<core::ChartWorkspace>& workspace,
                                           const std::vector<core::Security>& securities) {
  std::vector<std::string> out;
  if (!workspace) return out;
  for (const core::Pane& pane : workspace->panes)
    for (const core::PaneSubject& subject : pane.symbols) {
      if (subject.kind != core::PaneSubject::Kind::Ticker) continue;
      const auto key = chart_pane::series_key(subject, securities);
      if (key && !key->name.empty()) out.push_back(key->name);
    }
  // Unique drops neighbouring duplicates, so the sort has to come first: B, A, B becomes A, B, B
  // and then A, B.
  std::stable_sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Works in four steps that share the primary series, the selected histories and their span. The
// markers come in ready-made, in the order they are to keep. Without a workspace the result is a
// default model.
BrushModel brush_model(const BrushInputs& in, const std::vector<events_store::EventMarker>& markers) {
  BrushModel out;
  if (!in.workspace) return out;
  static const std::vector<core::Security> kNone;
  const auto& securities = in.securities ? *in.securities : kNone;

  // 1. The primary pane's series, thinned. Its own ends stay for the fallbacks below: a
  // thinned point's time is its bucket's mean, days inside the data's ends.
  const std::optional<state::DatedSeries> primary =
      chart_pane::cached_series_for(in.cache, in.workspace, in.selection.primary, securities);
  if (primary) {
    std::vector<brush::BrushPoint> points;
    points.reserve(primary->size());
    for (const state::DatedPoint& p : *primary) points.emplace_back(p.time, p.value);
    out.brush.points = brush::downsample_120(points);
  }

  // 2. The span of data over the selected panes.
  const std::vector<const state::PackedPoints*> histories = selected_histories(in);
  // Only the ends of each history are read, which relies on ascending times. Histories 100..500
  // and 300..900 give 100 and 900; empty ones do not count.
  std::optional<int64_t> lo, hi;
  for (const state::PackedPoints* h : histories) {
    if (h->empty()) continue;
    lo = std::min(lo.value_or(h->front().time), h->front().time);
    hi = std::max(hi.value_or(h->back().time), h->back().time);
  }
  std::optional<date_range_inputs::SecondsWindow> span;
  // One distinct time has no width and gives no span. The domain then falls back to the primary
  // series if that has width, and otherwise stays at its default.
  if (lo && hi && *lo < *hi) span = date_range_inputs::SecondsWindow{*lo, *hi};
  if (span)
    out.brush.domain = std::pair{span->start, span->end};
  else if (primary && !primary->empty() && primary->front().time < primary->back().time)
    out.brush.domain = std::pair{primary->front().time, primary->back().time};

  // 3. The range's window, narrowed to the data inside it.
  static const state::DatedSeries kNoSeries;
  date_range_inputs::SecondsWindow window =
      date_range_inputs::range_bounds(in.range, primary ? *primary : kNoSeries, span, in.today);
  std::optional<int64_t> first_in, last_in;
  for (const state::PackedPoints* h : histories) {
    const auto by_time = [](const state::DatedPoint& p, int64_t t) { return p.time < t; };
    // Both ends of the window are inclusive: with points at 10, 20, 30, 40 and a window of 15..30,
    // first is 20 and past is 40, so the data inside is 20..30.
    const auto first = std::lower_bound(h->begin(), h->end(), window.start, by_time);
    const auto past = std::upper_bound(h->begin(), h->end(), window.end,
                                       [](int64_t t, const state::DatedPoint& p) { return t < p.time; });
    // Must precede the reads below, which need at least one point. It drops empty histories, those
    // wholly outside the window, and those with a gap there: for 22..28 in the example above both
    // searches land on 30.
    if (first == h->end() || past == h->begin() || first >= past) continue;
    const int64_t first_time = (*first).time, last_time = (*std::prev(past)).time;
    first_in = std::min(first_in.value_or(first_time), first_time);
    last_in = std::max(last_in.value_or(last_time), last_time);
  }
  // A single time inside would shrink the selection to a point, so the range's own window is kept
  // in that case.
  if (first_in && last_in && *first_in < *last_in) window = {*first_in, *last_in};
  out.brush.selection = {window.start, window.end};

  // 4. The panes' markers within the span.
  std::optional<std::pair<int64_t, int64_t>> bounds;
  // Uses the same fallback as the domain, so markers are kept for the stretch the brush shows.
  if (span)
    bounds = std::pair{span->start, span->end};
  else if (primary && !primary->empty())
    bounds = std::pair{primary->front().time, primary->back().time};
  if (bounds && bounds->first < bounds->second)
    for (const events_store::EventMarker& m : markers) {
      // An end earlier than the start counts as the start. Touching is enough: a marker over
      // 90..120 stays for bounds 100..200 although it begins before them.
      const int64_t end = m.has_end ? std::max(m.end_ts, m.ts) : m.ts;
      if (end >= bounds->first && m.ts <= bounds->second) out.markers.push_back(m);
    }
  // A separate copy, since the effect later moves the two lists into different signals.
  out.brush.events = out.markers;
  return out;
}

// For callers without markers at hand; the brush effect passes its memoized ones to the other
// overload.
BrushModel brush_model(const BrushInputs& in) { return brush_model(in, workspace_markers(in)); }

std::vector<events_store::EventMarker> workspace_markers(const BrushInputs& in) {
  std::vector<events_store::EventMarker> markers;
  if (!in.workspace) return markers;
  // A marker is identified by id and kind, and the first pane that brings it wins. Filtering has
  // already happened per pane, so a marker dropped for one pane can still come in through another.
  std::set<std::pair<std::string, uint8_t>> taken;
  for (const core::Pane& pane : in.workspace->panes)
    for (events_store::EventMarker& m : pane_markers(pane, in))
      if (taken.emplace(m.id, static_cast<uint8_t>(m.kind)).second) markers.push_back(std::move(m));
  // The stable sort keeps markers of the same time in pane order.
  std::stable_sort(
      markers.begin(), markers.end(),
      [](const events_store::EventMarker& a, const events_store::EventMarker& b) { return a.ts < b.ts; });
  return markers;
}

// Reduces the cache to the entries the brush can read. The result is a new map on each call, so it
// has to be compared by content, not by pointer.
state::SeriesCache brush_series(const BrushInputs& in) {
  if (!in.cache || !in.workspace) return nullptr;
  static const std::vector<core::Security> kNone;
  const auto& securities = in.securities ? *in.securities : kNone;
  state::SeriesMap kept;
  const auto keep = [&](const state::SeriesKey& key) {
    if (auto it = in.cache->find(key); it != in.cache->end()) kept.insert(*it);
  };
  // Kept whatever the panes hold, because Portfolio subjects fall back to it.
  keep(state::SeriesKey{state::SeriesKind::Total, {}});
  const auto keep_pane = [&](const core::Pane& pane) {
    for (const core::PaneSubject& subject : pane.symbols)
      if (const auto key = chart_pane::series_key(subject, securities)) keep(*key);
  };
  const auto& panes = in.workspace->panes;
  // The primary pane is kept even when it is not among the selected ones, since the brush draws
  // its series. A primary past the last pane falls back to the first.
  if (!panes.empty())
    keep_pane(in.selection.primary < panes.size() ? panes[in.selection.primary] : panes.front());
  for (size_t index : in.selection.selected)
    if (index < panes.size()) keep_pane(panes[index]);
  return std::make_shared<const state::SeriesMap>(std::move(kept));
}

bool same_series(const state::SeriesCache& a, const state::SeriesCache& b) {
  // A null cache equals only another null one, not an empty map.
  if (!a || !b) return a == b;
  return *a == *b;
}

// Takes the committed window when it has width, else the brush selection: a committed pair of 10
// and 10 is passed over.
ribbon::RibbonData ribbon_data(const std::vector<events_store::EventMarker>& markers,
                               const brush::BrushData& brush,
                               const std::optional<std::pair<double, double>>& committed) {
  ribbon::RibbonData out;
  out.events = markers;
  if (committed && committed->first < committed->second) {
    out.start = committed->first;
    out.end = committed->second;
  } else {
    out.start = static_cast<double>(brush.selection.first);
    out.end = static_cast<double>(brush.selection.second);
  }
  // Taken from the stored events, so it has to follow their assignment.
  out.events_hash = events_store::events_fingerprint(out.events);
  out.detailed = true;
  return out;
}

// Installs the effects in the current scope. They share the signals in the captured copy of the
// sync record; outputs are tested for life before being written, since a signal's owner may be
// gone first.
void install_inspector_effects(const InspectorSync& sync) {
  // The range mirror, then its broadcast: an inspector range the chart does not have yet
  // goes to every pane.
  reactive::create_effect([sync] {
    // Tracks the chart's range and reads the inspector's untracked, so this direction runs on
    // chart changes alone.
    const core::TimeRange range = sync.chart_range.get();
    if (sync.inspector_range.is_alive() &&
        !chart_pane::same_range(sync.inspector_range.get_untracked(), range))
      sync.inspector_range.set(range);
  });
  reactive::create_effect([sync] {
    const core::TimeRange range = sync.inspector_range.get();
    // Ends the loop: a range that came from the chart is already equal here and is not broadcast
    // again.
    if (!sync.chart_range.is_alive() || chart_pane::same_range(sync.chart_range.get_untracked(), range))
      return;
    reactive::untrack([&] {
      // The signal is written before the callback, so code called from it already reads the new
      // range.
      sync.chart_range.set(range);
      if (sync.range_change) sync.range_change(-1, range, true);
    });
  });

  reactive::create_effect([sync] {
    std::vector<std::string> next =
        sync.workspace.with([&](const auto& ws) { return workspace_symbols(ws, sync.securities.get()); });
    // Many workspace edits leave the symbols alone; comparing keeps those from reaching the
    // callback.
    if (!sync.symbols.is_alive() || sync.symbols.get_untracked() == next) return;
    sync.symbols.set(next);
    if (sync.symbols_changed) reactive::untrack([&] { sync.symbols_changed(next); });
  });

  // The primary pane's indicators into the editable copy, and the copy's edits back.
  reactive::create_effect([sync] {
    (void)sync.inspector_open.get();
    const size_t primary = sync.selection.get().primary;
    // A missing pane gives no list and leaves the editable copy alone, while a pane with no
    // indicators gives an empty list that clears it.
    auto list = sync.workspace.with([&](const auto& ws) {
      return ws && primary < ws->panes.size() ? std::optional(ws->panes[primary].indicators) : std::nullopt;
    });
    if (!list || !sync.indicators.is_alive() || sync.indicators.get_untracked() == *list) return;
    sync.indicators.set(std::move(*list));
  });
  reactive::create_effect([sync] {
    // The only tracked read of this effect. Were the selection tracked too, switching panes could
    // run it while the copy still holds the old pane's indicators and write them into the new one.
    std::vector<core::IndicatorInstance> edited = sync.indicators.get();
    reactive::untrack([&] {
      const size_t primary = sync.selection.get_untracked().primary;
      // False as well when the copy was just filled from this pane, which stops the echo, and when
      // the pane no longer exists.
      const bool differs = sync.workspace.with_untracked([&](const auto& ws) {
        return ws && primary < ws->panes.size() && ws->panes[primary].indicators != edited;
      });
      if (differs && sync.set_indicators) sync.set_indicators(primary, std::move(edited));
    });
  });

  // The markers read no history and the brush only the entries of the panes it spans, so a
  // history arriving for another subject recomputes neither.
  const auto inputs = [](const std::vector<core::Security>& securities,
                         const std::optional<core::ChartWorkspace>& ws) {
    // The pointers refer to values inside the signals, so the result may be used only within the
    // callbacks that lent them.
    BrushInputs in;
    in.workspace = ws ? &*ws : nullptr;
    in.securities = &securities;
    return in;
  };
  const reactive::Memo<std::vector<events_store::EventMarker>> markers =
      reactive::create_memo<std::vector<events_store::EventMarker>>([sync, inputs] {
        // The local handle keeps the store alive while the inputs hold a raw pointer to it.
        const events_store::SharedEventsStore store = sync.events.get();
        const state::MarketEventMap market = sync.market_events.get();
        // The securities and holding rows are read in place: this runs on every portfolio
        // arrival, and a copy of the rows at the largest portfolio is thousands of records.
        return sync.securities.with([&](const std::vector<core::Security>& securities) {
          return sync.holding_rows.with([&](const std::vector<state::HoldingRow>& rows) {
            return sync.workspace.with([&](const std::optional<core::ChartWorkspace>& ws) {
              BrushInputs in = inputs(securities, ws);
              in.events = store.get();
              in.market_events = market;
              in.rows = &rows;
              return workspace_markers(in);
            });
          });
        });
      });
  const reactive::Memo<state::SeriesCache> series = reactive::create_memo<state::SeriesCache>(
      [sync, inputs] {
        // Any history change re-runs this memo, but the brush effect follows only when the
        // comparison below finds the reduced maps different.
        const state::SeriesCache cache = sync.history.get();
        const state::PaneSelection selection = sync.selection.get();
        return sync.securities.with([&](const std::vector<core::Security>& securities) {
          return sync.workspace.with([&](const std::optional<core::ChartWorkspace>& ws) {
            BrushInputs in = inputs(securities, ws);
            in.selection = selection;
            in.cache = cache;
            return brush_series(in);
          });
        });
      },
      same_series);
  reactive::create_effect([sync, inputs, markers, series] {
    const state::SeriesCache cache = series.get();
    const core::TimeRange range = sync.chart_range.get();
    const state::PaneSelection selection = sync.selection.get();
    BrushModel model = markers.with([&](const std::vector<events_store::EventMarker>& all) {
      return sync.securities.with([&](const std::vector<core::Security>& securities) {
        return sync.workspace.with([&](const std::optional<core::ChartWorkspace>& ws) {
          BrushInputs in = inputs(securities, ws);
          in.selection = selection;
          in.cache = cache;
          in.range = range;
          // Read untracked, so a new day alone does not redraw the brush; the next run picks it
          // up. Without a source the date is the default one.
          in.today = reactive::untrack([&] { return sync.today ? sync.today() : core::Date{}; });
          return brush_model(in, all);
        });
      });
    });
    // Both outputs are tested before either is written, so one is not updated without the other.
    if (!sync.brush.is_alive() || !sync.markers.is_alive()) return;
    reactive::untrack([&] {
      // Unchanged markers are not written again, which spares their readers. The brush is a new
      // object on each run, and its event list is a copy that this move leaves intact.
      if (sync.markers.get_untracked() != model.markers) sync.markers.set(std::move(model.markers));
      sync.brush.set(std::make_shared<const brush::BrushData>(std::move(model.brush)));
    });
  });

  // Follows the brush effect's outputs rather than its inputs, so a newly committed window
  // rebuilds the ribbon without recomputing the brush.
  reactive::create_effect([sync] {
    const auto markers = sync.markers.get();
    const brush::SharedBrushData brush = sync.brush.get();
    const auto committed = sync.committed_window.get();
    if (!sync.ribbon.is_alive()) return;
    // Stands in until a brush exists; without a committed window the ribbon then takes this
    // object's default selection.
    static const brush::BrushData kEmpty;
    sync.ribbon.set(
        std::make_shared<const ribbon::RibbonData>(ribbon_data(markers, brush ? *brush : kEmpty, committed)));
  });
}

}  // namespace vek::app::chart_shell
