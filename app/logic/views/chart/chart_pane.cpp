/*
 * Finds the cached price history for a chart pane. The pane's first subject is turned into a cache
 * key and looked up, but a cached portfolio total is returned before the pane is considered.
 */
#include "app/logic/views/chart/chart_pane.h"

#include "app/logic/main/mailbox/snapshot_apply.h"
#include "core/unicode.h"

namespace vek::app::chart_pane {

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
  // A ticker match returns at once, even when an earlier security already matched by id. The id
  // match is only remembered, and the first one is kept, until the whole list has been searched.
  for (const core::Security& s : securities) {
    if (s.ticker && core::unicode::ascii_upper(*s.ticker) == upper)
      return main::security_series_key(s.id.str());
    // The id is compared as stored, so one with lower-case letters cannot match.
    if (!by_id && s.id.str() == upper) by_id = &s;
  }
  if (by_id) return main::security_series_key(by_id->id.str());
  return std::nullopt;
}

std::optional<state::DatedSeries> cached_series_for(const state::SeriesCache& cache,
                                                    const core::ChartWorkspace* workspace, size_t pane_index,
                                                    const std::vector<core::Security>& securities) {
  if (!cache) return std::nullopt;
  if (auto it = cache->find(state::SeriesKey{state::SeriesKind::Total, {}}); it != cache->end())
    return it->second.points;
  if (!workspace || workspace->panes.empty()) return std::nullopt;
  const core::Pane& pane =
      pane_index < workspace->panes.size() ? workspace->panes[pane_index] : workspace->panes.front();
  // Only the first subject counts; a ticker in second place is not looked at.
  if (pane.symbols.empty() || pane.symbols.front().kind != core::PaneSubject::Kind::Ticker)
    return std::nullopt;
  const auto key = series_key(pane.symbols.front(), securities);
  if (!key) return std::nullopt;
  if (auto it = cache->find(*key); it != cache->end()) return it->second.points;
  return std::nullopt;
}

}  // namespace vek::app::chart_pane
