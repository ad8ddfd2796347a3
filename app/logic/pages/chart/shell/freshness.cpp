/*
 * Scans the workspace's tickers for cached histories that end too long ago and turns them into
 * fetch requests grouped by start time. The decision is a plain function of its arguments and the
 * request log; the effect around it supplies the signals, the clock and the fetch. The log is
 * stamped before the fetch runs, so a re-run caused by arriving bars does not ask again within the
 * throttle.
 */
#include "app/logic/pages/chart/shell/freshness.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>

#include "app/logic/window/charts/chart_pane.h"
#include "data/clock.h"

namespace vek::app::freshness {

namespace {
// Seconds an instant holds without overflow, with room for the overlap.
constexpr int64_t kLimit = 9'000'000'000;

core::Instant instant_of(int64_t seconds, int64_t now) {
  // A time outside the limits is replaced by now, so a wildly old last bar asks for the last five
  // days.
  const int64_t s = seconds > -kLimit && seconds < kLimit ? seconds : now;
  return core::Instant(std::chrono::seconds(s));
}
}  // namespace

std::vector<Request> due_requests(const core::ChartWorkspace& workspace,
                                  const std::vector<core::Security>& securities,
                                  const state::SeriesCache& cache, int64_t now, RequestLog& log) {
  struct Due {
    std::string id;
    std::string ticker;
    int64_t last = 0;
  };
  std::vector<Due> due;
  std::set<std::string> seen;
  for (const core::Pane& pane : workspace.panes)
    for (const core::PaneSubject& subject : pane.symbols) {
      // The same ticker text in several panes is looked at once.
      if (subject.kind != core::PaneSubject::Kind::Ticker || !seen.insert(subject.text).second) continue;
      const auto key = chart_pane::series_key(subject, securities);
      if (!key || key->name.empty() || !cache) continue;
      const auto it = cache->find(*key);
      if (it == cache->end() || it->second->points.empty()) continue;
      // Takes the last point as the newest, so the points must be in ascending time.
      const int64_t last = it->second->points.back().time;
      // At now 1,000,000 a last bar at 900,000 is 100,000 seconds old and due; its request starts
      // at 468,000.
      if (now - last <= kStaleAfter) continue;
      if (const auto logged = log.find(subject.text);
          logged != log.end() && now - logged->second <= kThrottle)
        continue;
      due.push_back({key->name, subject.text, last});
    }
  std::vector<Request> out;
  if (due.empty()) return out;
  // Stamped whatever the fetch later returns, so a failing ticker waits out the throttle too.
  for (const Due& d : due) log.insert_or_assign(d.ticker, now);
  const core::Instant end = instant_of(now, now);
  for (const Due& d : due) {
    const core::Instant start = instant_of(d.last, now) - std::chrono::seconds(kOverlap);
    // Tickers whose last bars share a second go into one request; the end is the same for all.
    auto group = std::find_if(out.begin(), out.end(), [&](const Request& r) { return r.start == start; });
    if (group == out.end()) {
      out.push_back({{}, start, end});
      group = std::prev(out.end());
    }
    group->pairs.emplace_back(d.id, d.ticker);
  }
  return out;
}

void install_stale_refresh(const StaleInputs& in) {
  if (!in.fetch) return;
  reactive::create_effect([in] {
    if (!in.workspace.is_alive() || !in.securities.is_alive() || !in.history.is_alive()) return;
    // These tracked reads come before the ready test, so a run that stops there stays subscribed
    // and a later change tries again.
    const auto workspace = in.workspace.get();
    const auto securities = in.securities.get();
    const state::SeriesCache cache = in.history.get();
    if (!workspace || (in.ready && !reactive::untrack(in.ready))) return;
    const auto wall = data::wall_of(in.clock);
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(wall.time_since_epoch()).count();
    std::vector<Request> requests = due_requests(*workspace, securities, cache, now, *in.log);
    if (requests.empty()) return;
    // Signals the fetch reads must not become dependencies of this effect.
    reactive::untrack([&] {
      for (Request& r : requests) in.fetch(std::move(r.pairs), r.start, r.end);
    });
  });
}

}  // namespace vek::app::freshness
