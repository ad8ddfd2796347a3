#pragma once
// The short label of a chart's time range, as the range rows, legends and empty-chart texts
// show it.

#include <string>
#include <string_view>

#include "core/chart/time_range.h"

namespace vek::app::charts {

// The short name of a range: "1D", "5D", "1M", "3M", "6M", "YTD", "1Y", "3Y", "5Y", "MAX",
// "Custom".
std::string_view range_label(core::TimeRange::Kind kind);
// What a chart says when its range holds too few stored points for a line while the
// history has some: "Not enough data for 6M. Try a longer range."
std::string not_enough_data_text(std::string_view range_label);

}  // namespace vek::app::charts
