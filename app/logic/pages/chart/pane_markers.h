#pragma once
// The event markers a chart pane shows over its time axis, from the events store and the
// market's earnings and filings, kept to the drawn span.

#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/pages/chart/pane_history.h"
#include "app/logic/pages/chart/pane_inputs.h"
#include "app/logic/pages/chart/pane_plot.h"
#include "core/chart/workspace.h"

namespace vek::app::chart_pane {

// The markers on the time axis: buys, sells, dividends and notes as pins; splits, cash,
// earnings and filings as lines across the chart; only those over the drawn span.
struct Pins {
  std::vector<charts::EventPin> pins;
  std::vector<charts::EventPin> lines;
};

Pins event_pins(const PaneBodyInputs& in, const core::Pane& pane,
                const std::vector<core::PaneSubject>& subjects, const std::vector<SeriesData>& data,
                const Known& known, const Span& span);

}  // namespace vek::app::chart_pane
