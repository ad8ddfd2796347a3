#pragma once
// The axes of the line chart: which ticks the value and time axes show this frame, and
// their grid lines and labels faded by each tick's opacity.

#include <span>
#include <vector>

#include "app/logic/kit/charts/scale.h"
#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/charts/ticks.h"
#include "app/logic/kit/charts/value_format.h"

namespace vek::app::charts {

// Log ticks on a logarithmic axis (the remembered step is cleared), else nice ticks for the
// plot's height with the set's remembered step, which the result replaces, never closer
// than `min_step` (smallest_tick_step of the axis's kind). A flat series (`flat`, its one
// value: line_chart::flat_value) has that value alone: the 1.0 its range is padded by either
// way is no scale of the data, and ticks across it would write a $35M line in cents.
std::vector<double> value_axis_ticks(const ChartScale& scale, TickSet& set,
                                     std::optional<double> min_step = std::nullopt,
                                     std::optional<double> flat = std::nullopt);
// Nice ticks over the time domain, or six of the first series' dates when ticks sit at the
// data (`data_times` is that series' times; none gives no ticks).
std::vector<double> time_axis_ticks(const ChartScale& scale, bool at_data,
                                    std::span<const double> data_times);

// Monospace, 10 px, regular.
TextStyle axis_label_style(const ChartLook& look);

// The room right of the plot the value labels of `set` take: their widest text (as
// painted, so masked while amounts are hidden) with the 6 px gap before it and 4 after.
double value_axis_width(const ChartScale& scale, const TickSet& set, const ChartValueKind& kind,
                        const ChartLook& look, const MeasureText& measure);

// Grid lines (when asked for) and labels right of the plot; money labels follow the
// hide-amounts switch. Money is written in one form for the scale's range whatever the
// plot's height: compact, or whole units or cents where compact ticks would repeat.
void paint_value_axis(Scene& scene, const ChartScale& scale, const TickSet& set, const ChartValueKind& kind,
                      bool show_grid, const ChartLook& look, const MeasureText& measure);
// Labels centred under their times, kept inside the plot; a label that would repeat the one
// before it is left out (a short span of data under day labels), so no two neighbours read
// the same.
void paint_time_axis(Scene& scene, const ChartScale& scale, const TickSet& set, TimeLabel label,
                     const ChartLook& look, const MeasureText& measure);

}  // namespace vek::app::charts
