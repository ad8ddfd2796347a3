#pragma once
// The chart settings that pick a new pane's range and chart type, read afresh from the
// merged configuration on every call; anything missing or malformed takes its default.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/chart/chart_type.h"
#include "core/chart/time_range.h"
#include "core/config/config.h"
#include "core/datetime.h"

namespace vek::app::charts {

// An absent type means automatic: the pane takes `default_type`.
struct ChartDefaults {
  core::ChartType default_type;
  std::optional<core::ChartType> single_symbol_short_range;
  std::optional<core::ChartType> single_symbol_long_range;
  std::optional<core::ChartType> multi_symbol;
  uint32_t short_range_cutoff = 183;  // days
  friend bool operator==(const ChartDefaults&, const ChartDefaults&) = default;
};

// "charts.default_range" as a range label; All when unset, not text or unknown.
core::TimeRange default_range_setting(const core::config::LayeredConfig& layers);
// "charts.default_type" as a chart type id; Line when unset, not text or unknown.
core::ChartType default_type_setting(const core::config::LayeredConfig& layers);
// One of the "charts.defaults." type keys: "auto" (any case) is absent, a known id its
// type, anything else `fallback`.
std::optional<core::ChartType> chart_type_setting(const core::config::LayeredConfig& layers,
                                                  std::string_view key,
                                                  std::optional<core::ChartType> fallback);
// `now` places YTD for the cutoff.
ChartDefaults load_chart_defaults(const core::config::LayeredConfig& layers, core::Instant now);

// The chart type of a new pane plotting `subjects` series over `range`: several series
// draw a line or a log line only.
core::ChartType pane_chart_type(const ChartDefaults& defaults, const core::TimeRange& range, size_t subjects,
                                core::Instant now);

}  // namespace vek::app::charts
