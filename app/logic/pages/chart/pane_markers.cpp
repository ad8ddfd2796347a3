/*
 * Gathers the event markers of a pane's subjects and sorts them into pins and lines for its chart.
 * Stored markers are looked up by ticker and tag, computed ones come from the market events, and
 * `filter_visible` joins both under the pane's event settings. What lies outside the span is then
 * dropped.
 */
#include "app/logic/pages/chart/pane_markers.h"

#include <optional>

#include "app/logic/pages/chart/events.h"
#include "app/logic/window/charts/events_store.h"

namespace vek::app::chart_pane {

namespace {
using K = core::PaneSubject::Kind;
}  // namespace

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
    // Without a finite span every marker stays. Otherwise overlap decides, bounds included: for a
    // span of 100 to 200, a marker from 50 to 120 is kept and a single moment at 50 is not.
    if (span.finite()) {
      const double end = static_cast<double>(m.has_end ? m.end_ts : m.ts);
      if (end < span.lo || static_cast<double>(m.ts) > span.hi) continue;
    }
    const auto k = static_cast<uint8_t>(m.kind);
    // Goes by the kinds' numeric values, so reordering that enum changes which markers become
    // lines.
    if (k >= 3 && k <= 6)
      out.lines.push_back(events_store::event_pin(m));
    else
      pin_markers.push_back(std::move(m));
  }
  // Pins pass through `marker_keys` as one group, so they wait for the loop to end; lines are
  // added directly.
  for (const events_store::EventMarker& m : events_store::marker_keys(std::move(pin_markers)))
    out.pins.push_back(events_store::event_pin(m));
  return out;
}

}  // namespace vek::app::chart_pane
