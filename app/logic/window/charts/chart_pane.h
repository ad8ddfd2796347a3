#pragma once
// What a chart pane draws from the window's price-history cache: the cache key of each
// kind of subject, the series of a pane, the indicator lines over its bars, and the small
// helpers the pane views, the drawing overlay and the indicator views share.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/series_cache.h"
#include "app/logic/window/state/signals.h"
#include "core/chart/indicator.h"
#include "core/chart/workspace.h"
#include "core/records.h"

namespace vek::app::chart_pane {

// The portfolio's total; an account's series under its id; a ticker's bars under its
// security's id (the security whose ticker matches in any ASCII case, else whose id is the
// ticker upper-cased). None for a tag and for a ticker without a security.
std::optional<state::SeriesKey> series_key(const core::PaneSubject& subject,
                                           const std::vector<core::Security>& securities);

// Without a workspace, a copy of the portfolio total; with one, of the series of the pane's
// first subject (a pane past the last reads the first pane), so a ticker's pane never
// shows the portfolio's line. None for a tag, without panes or a cached series.
std::optional<state::DatedSeries> cached_series_for(const state::SeriesCache& cache,
                                                    const core::ChartWorkspace* workspace, size_t pane_index,
                                                    const std::vector<core::Security>& securities);

// --- series operations ---------------------------------------------------------------

// (t, (v / base − 1) × 100) for every point, in order. The base is not checked: a zero
// base gives infinities or NaN.
charts::SharedPoints percent_change_points(std::span<const Point> points, double base);
// The points with from <= t <= to, in order; empty when from > to.
charts::SharedPoints points_in_window(std::span<const Point> points, double from, double to);

// --- indicator lines -------------------------------------------------------------------

// What one indicator draws: one line, or three (Bollinger bands: upper, middle, lower;
// MACD: the line, its signal, its histogram).
struct IndicatorLines {
  enum class Kind : uint8_t { Single, Bands, Macd };
  Kind kind = Kind::Single;
  std::vector<charts::SharedPoints> lines;  // one, or three
};

// The indicator over the bars (oldest first); a rolling correlation reads the companion
// as of each bar's time. Never fails: what cannot be computed is one empty line.
IndicatorLines indicator_series(const core::IndicatorInstance& indicator,
                                std::span<const state::SeriesBar> bars,
                                std::span<const state::DatedPoint> companion);
// (bar time, value) for each bar whose paired value is present, up to the shorter list.
charts::SharedPoints points_from_values(std::span<const state::SeriesBar> bars,
                                        std::span<const std::optional<double>> values);

// --- pane helpers ----------------------------------------------------------------------

// The style's "#rrggbb" (surrounding blanks and any number of leading "#" ignored, digits
// in either case) as an opaque colour; else the series palette entry of the kind.
theme::Color style_color(const core::IndicatorInstance& indicator);
// The palette index an indicator kind falls back to.
size_t fallback_palette_index(core::IndicatorKind kind);

// A cached point's time as a UTC date and the seconds into that day.
struct BarTime {
  core::Date date{};
  int64_t seconds_of_day = 0;
  friend bool operator==(const BarTime&, const BarTime&) = default;
};
// The times of the cached points of the pane's primary series (its first subject: a
// ticker, or the portfolio); empty for any other subject or nothing cached.
std::vector<BarTime> pane_bar_times(const state::Signal<std::optional<core::ChartWorkspace>>& workspace,
                                    size_t pane_index, const state::SeriesCache& cache,
                                    const std::vector<core::Security>& securities);
// The ticker of the pane's first subject, when that is a ticker.
std::optional<std::string> pane_ticker(const state::Signal<std::optional<core::ChartWorkspace>>& workspace,
                                       size_t pane_index);
// Hands the pane's drawings with `drawing` appended to `changed`; nothing when the
// workspace or the pane is missing.
using DrawingsChanged = std::function<void(size_t pane_index, std::vector<core::Drawing>)>;
void append_drawing(size_t pane_index, const core::Drawing& drawing,
                    const state::Signal<std::optional<core::ChartWorkspace>>& workspace,
                    const DrawingsChanged& changed);

// One crosshair tick 160 ms from now: while `active` holds it adds 1 to `tick` and arms
// the next, else it clears `running`. A tick whose signals are gone stops.
struct CrosshairTicker {
  std::shared_ptr<animation::Scheduler> scheduler;
  state::Signal<bool> active;
  state::Signal<uint32_t> tick;
  state::Signal<bool> running;
};
void defer_160ms(const CrosshairTicker& ticker);
// Starts the chain when `active` holds and none runs: at most one per pane.
void start_ticker(const CrosshairTicker& ticker);

}  // namespace vek::app::chart_pane
