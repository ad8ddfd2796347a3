#pragma once
// The two ways something reaches the chart from elsewhere in the window: onto the shown
// workspace's selected pane (a workspace made first when there is none), or into a
// workspace of its own. Both end on the chart page and hand the workspace to the save job.

#include <memory>

#include "core/chart/workspace.h"
#include "data/clock.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::chart {

// A subject already in the pane is not added again (nor saved; a toast says so); the pane's first subject
// takes the chart defaults' type for the workspace's range, a further one moves a pane off line and log line
// to the several-series type. Pane 0 of an automatically named workspace renames it.
void add_to_chart(const state::AppState& s, const core::PaneSubject& subject,
                  const data::Clock& clock = *data::SystemClock::shared());
// A new one-pane workspace of the subject, named after it, on the configured default range.
void open_in_new_workspace(const state::AppState& s, const core::PaneSubject& subject,
                           const data::Clock& clock = *data::SystemClock::shared());

}  // namespace vek::app::chart
