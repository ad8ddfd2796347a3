#pragma once
// Keeps the daily history of the tickers the chart page shows fresh: a cached history that
// ends more than a day ago is asked for again from five days before its last bar, at most
// once an hour per ticker while the page lives. It only decides what to ask for; the
// page's history fetch does the rest, and its bars re-run it through the cache.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/window/state/series_cache.h"
#include "core/chart/workspace.h"
#include "core/datetime.h"
#include "core/records.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::freshness {

inline constexpr int64_t kStaleAfter = 86'400;  // a history older than this is stale
inline constexpr int64_t kThrottle = 3'599;     // asked again only past this
inline constexpr int64_t kOverlap = 432'000;    // a request starts this long before the last bar

// Ticker as written to the Unix seconds of its last request; one per page, never pruned.
using RequestLog = std::unordered_map<std::string, int64_t>;

// (security id, ticker as written in the pane).
using Pairs = std::vector<std::pair<std::string, std::string>>;
struct Request {
  Pairs pairs;
  core::Instant start{};
  core::Instant end{};
  friend bool operator==(const Request&, const Request&) = default;
};

// The requests one run makes at `now` (Unix seconds), one per window in the order first
// found, with `log` stamped for every ticker asked for. Tickers without a security or
// without cached bars are left to the panes' own loading.
std::vector<Request> due_requests(const core::ChartWorkspace& workspace,
                                  const std::vector<core::Security>& securities,
                                  const state::SeriesCache& cache, int64_t now, RequestLog& log);

using HistoryFetch = std::function<void(Pairs, core::Instant, core::Instant)>;

struct StaleInputs {
  reactive::Signal<std::optional<core::ChartWorkspace>> workspace;
  reactive::Signal<std::vector<core::Security>> securities;
  reactive::Signal<state::SeriesCache> history;
  std::shared_ptr<RequestLog> log = std::make_shared<RequestLog>();
  HistoryFetch fetch;  // empty: nothing is asked for
  // Whether the fetch can take requests now (the window's history queue may come up after
  // the page); a run before that asks nothing and logs nothing. Empty: always.
  std::function<bool()> ready;
  std::shared_ptr<const data::Clock> clock;
};

// The effect, in the current scope: re-runs on the workspace, the securities and the cache.
void install_stale_refresh(const StaleInputs& in);

}  // namespace vek::app::freshness
