#pragma once
// The caption a value chart shows when its stored data ends well before today, so a range
// reaching past the data says how much of it there is.

#include <string>

#include "app/logic/kit/charts/line_chart.h"
#include "core/datetime.h"

namespace vek::app::charts {

// "Data to Jun 30" (the year added when it is not now's) while the chart's points end more
// than four days before `now` (a line carrying its last value on ends its data where its
// stored points do); empty otherwise (a weekend and a holiday are no gap) and for a chart
// without points.
std::string data_end_caption(const ChartSpec& spec, core::Instant now);

}  // namespace vek::app::charts
