#pragma once
// What a chart pane reads of the cached history and asks the history queue for: the window's
// bounds, each series' cached points inside them, the requests for what is missing or starts
// too late, the bars candles and indicators need, and how far back each request reaches.

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/pages/chart/pane_inputs.h"
#include "app/logic/pages/chart/pane_series.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/series_cache.h"
#include "core/chart/workspace.h"
#include "core/datetime.h"

namespace vek::app::chart_pane {

enum class HistoryRequestKind : uint8_t { Extend = 0, Initial = 1 };

// `symbol` is the security id the series lives under, `label` its market symbol.
struct HistoryRequest {
  std::string symbol;
  std::string label;
  HistoryRequestKind kind = HistoryRequestKind::Initial;
  friend bool operator==(const HistoryRequest&, const HistoryRequest&) = default;
};

inline constexpr double kInf = std::numeric_limits<double>::infinity();

// The window a run reads; open at both ends under All.
struct Bounds {
  std::optional<double> start;
  std::optional<double> end;
  double lo() const { return start.value_or(-kInf); }
  double hi() const { return end.value_or(kInf); }
};

Bounds window_bounds(const core::TimeRange& range, core::Date today);
// The stored points inside the bounds.
charts::PointList window_points(const state::PackedPoints& points, const Bounds& b);

// What one series brings to the run.
struct SeriesData {
  PaneSeries r;
  const state::CachedSeries* cached = nullptr;
  charts::PointList window;
  bool no_data = false;
  bool none_stored = false;  // offline, and the read of its stored bars found none
  bool rates_wait = false;   // amounts with no rate into the base: no figure
};

// The person's securities and accounts, and where each series' fetch stands.
struct Known {
  std::vector<core::Security> securities;
  state::HoldingRows rows;
  std::vector<core::Account> accounts;
  std::set<std::string> loading;
  std::set<std::string> no_history;
  std::set<std::string> unavailable;
  std::set<std::string> none_stored;  // offline only: nothing stored, so nothing to ask for

  // Given up: the worker found no history, or the store marks the security unavailable.
  bool finished(const std::string& id) const { return no_history.contains(id) || unavailable.contains(id); }
  bool is_security(const std::string& id) const { return security_of(id, securities) != nullptr; }
};

Known read_known(const PaneBodyInputs& in);

// The series with their cached history, and the history still to ask for.
struct Loaded {
  state::SeriesCache cache;
  state::FirstHistoryDates first_dates;
  std::vector<SeriesData> data;
  std::vector<HistoryRequest> requests;
  std::optional<std::pair<int64_t, int64_t>> extent;  // the first and last time cached
};

// Each series with its cached points in the window, and the requests for what is missing.
Loaded load_series(const PaneBodyInputs& in, std::vector<PaneSeries> resolved, const Known& known,
                   const Bounds& bounds, core::TimeRange::Kind kind);
// A pane drawing candles or columns, or computing indicators, reads its securities' bars,
// which the cache keeps only once asked for. The first such run marks them wanted and asks
// again for a series cached without them; until they come it draws from the points.
std::vector<HistoryRequest> ask_for_bars(const PaneBodyInputs& in, const core::Pane& pane,
                                         const std::vector<SeriesData>& data);
// The series' requests, then the companions', each reaching back as far as the range needs.
void fetch_history(const PaneBodyInputs& in, core::TimeRange::Kind range,
                   std::vector<HistoryRequest> requests, std::vector<HistoryRequest> companions,
                   core::Instant now);

// Seconds a ticker's cached history may start after the window does before more is asked
// for; none: never (All).
std::optional<int64_t> backfill_tolerance(core::TimeRange::Kind kind);
// Days a request reaches back for the range; none for an extension under All (from 1970).
std::optional<int64_t> request_lookback_days(core::TimeRange::Kind kind, HistoryRequestKind request);

}  // namespace vek::app::chart_pane
