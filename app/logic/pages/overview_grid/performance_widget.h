#pragma once
// The performance widget's choices: its options read into the range, mode, style and
// benchmark it starts with, the range buttons, and when the summary tiles show.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/window/performance/series.h"
#include "core/chart/time_range.h"
#include "core/datetime.h"
#include "data/config/pref_lists.h"

namespace vek::app::overview_grid {

struct PerformanceOptions {
  core::TimeRange range{core::TimeRange::Kind::Month6};
  bool returns = false;    // "mode" is "return"
  bool area = true;        // "style" is "area"
  bool benchmark = false;  // "benchmark" is JSON true
  friend bool operator==(const PerformanceOptions&, const PerformanceOptions&) = default;
};

// "1M", "3M", "6M", "YTD", "1Y", "3Y" their ranges; any other text the whole history.
core::TimeRange performance_range(std::string_view option);
PerformanceOptions performance_options(const WidgetOptions& options);

struct RangeButton {
  std::string_view label;   // as every chart names the range ("MAX" for the whole history)
  std::string_view option;  // what the widget's "range" option stores ("All" for it)
  core::TimeRange range;
};
// "1M", "3M", "6M", "YTD", "1Y", "MAX".
const std::array<RangeButton, 6>& performance_range_buttons();

inline constexpr std::string_view kValueMode = "Value";
inline constexpr std::string_view kReturnMode = "Return";

// The tiles show at every size but M.
bool performance_tiles_shown(data::config::WidgetSize size);

// A tile's figure from the window's metrics (the money-weighted return as its decimal's
// float).
std::optional<double> stat_tile_figure(widgets::StatTile tile, const performance::PerformanceMetrics& m);

}  // namespace vek::app::overview_grid
