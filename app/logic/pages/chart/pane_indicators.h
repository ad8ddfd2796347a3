#pragma once
// A chart pane's indicators over its one series: each computed once through the shared cache,
// over the prices (rebased with them) or in a sub-pane of its own, with the companion series a
// rolling correlation asks for, and how each kind's values read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/pages/chart/pane_history.h"
#include "app/logic/pages/chart/pane_inputs.h"
#include "app/logic/pages/chart/pane_plot.h"
#include "app/logic/pages/chart/pane_records.h"
#include "core/chart/workspace.h"

namespace vek::app::chart_pane {

// How an indicator kind's values read and the range its axis takes.
struct KindLook {
  // Level: a bounded reading in its own units (RSI 0 to 100, a correlation), never signed;
  // Volume: shares, in compact form.
  enum class Format : uint8_t { Money, Percent, Level, Volume } format;
  enum class Range : uint8_t { Auto, Drawdown, Fixed } range;
  double min = 0;
  double max = 0;
};

// Money without one currency (series in several) is written as bare numbers.
charts::ChartValueKind value_kind(KindLook::Format f, std::optional<core::Currency> currency);

// One sub-pane's lines and its label row, before they are published.
struct SubPane {
  KindLook look;
  std::vector<charts::ChartSeries> lines;
  std::vector<SubPaneLabel> labels;
  // Why no line draws, when the indicator itself has nothing (no volume, too short a
  // history); a window too short for a line is told where the range is known.
  std::optional<std::string> why_empty;
};

// What the indicators add besides their lines over the prices.
struct Indicators {
  std::vector<HistoryRequest> companion_requests;
  std::vector<charts::Band> bands;
  std::vector<SubPane> sub_panes;
};

// The pane's indicators over its one series; lines over the prices join `entries`.
Indicators add_indicators(const PaneBodyInputs& in, const core::Pane& pane, const SeriesData& sd,
                          const Plot& plot, const Scale& scale, bool hidden, const Loaded& loaded,
                          const Known& known, const Bounds& bounds, const std::string& benchmark,
                          std::vector<charts::ChartSeries>& entries);

}  // namespace vek::app::chart_pane
