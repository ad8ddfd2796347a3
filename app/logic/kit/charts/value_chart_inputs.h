#pragma once
// Keeps a value chart's inputs (its segments, centre value and centre label) in step with
// what they are computed from: one effect each, re-run when a signal its source reads
// changes (the hide-amounts flag among them), writing the chart's signal only when the
// value differs, so the chart repaints on a real change alone.

#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/donut.h"
#include "reactive/reactive.h"

namespace vek::app::charts {

struct ValueChartInputs {
  reactive::Signal<std::vector<DonutSlice>> segments;
  reactive::Signal<std::string> centre_value;
  reactive::Signal<std::string> centre_label;
};

struct ValueChartSources {
  std::function<std::vector<DonutSlice>()> segments;
  std::function<std::string()> centre_value;
  std::function<std::string()> centre_label;
};

// The effects belong to the current reactive scope. A source left empty leaves its input
// as it is.
void watch_value_chart_inputs(const ValueChartInputs& chart, ValueChartSources sources);

}  // namespace vek::app::charts
