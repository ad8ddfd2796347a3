#pragma once
// What the Performance page's range brush and event ribbon draw, and the range kept
// sensible: the overview series thinned to 120 points with the span of data and the chosen
// window; the earliest first activity of the accounts shown; and a preset that reaches back
// before that activity moved to MAX.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/performance/page_state.h"
#include "app/logic/window/charts/brush.h"
#include "app/logic/window/charts/ribbon.h"
#include "app/logic/window/performance/series.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/history_state.h"

namespace vek::app::performance {

// The events a strip `columns` pixels wide over `start`..`end` draws as ticks: in each pixel
// column the last event of each kind in it (the one drawn on top), in time order; none
// outside.
std::vector<events_store::EventMarker> strip_ticks(std::span<const events_store::EventMarker> events,
                                                   double start, double end, size_t columns);

// The brush's and the ribbon's models for one scope; `today` ends a preset's window. Their
// events are the ticks a strip `width` pixels wide shows (`strip_ticks`).
std::pair<brush::BrushData, ribbon::RibbonData> brush_models(
    const AccountScope& scope, const state::SeriesCache& cache, const core::TimeRange& range,
    std::span<const events_store::EventMarker> events, const FirstActivityDates& first,
    std::span<const std::pair<std::string, std::string>> accounts, core::Date today,
    double width = kDefaultChartWidth);

// Both models while the page shows, worked out on the window's workers (`s`'s, at once
// without them) and each published only when it changed.
void brush_effect(const PerformancePageState& page, const state::AppState& s,
                  reactive::Signal<brush::SharedBrushData> brush_out,
                  reactive::Signal<ribbon::SharedRibbonData> ribbon_out);
// The scope's earliest first activity into `page.activity_start`, on every run while the
// page shows.
void activity_start_effect(const PerformancePageState& page);
// Runs on each publish of the activity start alone: a preset starting before it becomes MAX.
void range_clamp_effect(const PerformancePageState& page);

}  // namespace vek::app::performance
