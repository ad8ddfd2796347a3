#pragma once
// The body of one chart pane: the reactive computation that turns pane N of the shown
// workspace into what its chart view draws (series, indicator lines and sub-panes,
// markers, drawings, the legend rows) and asks the history queue for what is missing.
// The pane view installs the effect once per pane over the signals of pane_inputs.h; the
// run's steps are in pane_history, pane_plot, pane_indicators and pane_markers.

#include <optional>
#include <vector>

#include "app/logic/pages/chart/pane_inputs.h"
#include "core/chart/workspace.h"
#include "reactive/reactive.h"

namespace vek::app::chart_pane {

// What the pane's last run was for; a change starts a new history generation.
struct PaneLoadKey {
  core::TimeRange range{core::TimeRange::Kind::All};
  core::Normalize normalize = core::Normalize::Absolute;
  std::vector<core::PaneSubject> subjects;
  friend bool operator==(const PaneLoadKey&, const PaneLoadKey&) = default;
};

// One run: reads the inputs (tracked), writes the outputs, sends the history requests and
// returns the load key for the next run.
PaneLoadKey update_pane_chart(const PaneBodyInputs& in, const std::optional<PaneLoadKey>& previous);
// The effect the pane view creates, keeping each run's key for the next.
reactive::Effect install_pane_body(PaneBodyInputs in);

}  // namespace vek::app::chart_pane
