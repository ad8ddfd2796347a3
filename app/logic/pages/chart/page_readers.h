#pragma once
// What the chart page's views read of the shown workspace and its pane selection, each a
// plain function of the values so a derived signal recomputes it; and the small handlers
// of the pane area (the splitters' commits, the size trackers).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/state/pane_selection.h"
#include "app/logic/window/charts/events_store.h"
#include "app/logic/window/state/records.h"
#include "core/chart/workspace.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::chart_page {

using Workspace = std::optional<core::ChartWorkspace>;

// The pane at the index; null without a workspace or past the last pane.
const core::Pane* pane_at(const Workspace& workspace, size_t index);

// A subject as lists name it: a ticker's label (itself without a security), "Portfolio",
// else its own text.
std::string subject_label(const core::PaneSubject& subject, const std::vector<core::Security>& securities,
                          const std::vector<state::HoldingRow>& rows);
// "Pane 2" without subjects, else "Pane 2 — AAPL, MSFT" (a third subject adds "…").
std::string pane_title_text(size_t index, const std::vector<core::PaneSubject>& subjects,
                            const std::vector<core::Security>& securities,
                            const std::vector<state::HoldingRow>& rows);
// The title of the pane; "Pane N" (counted from 1) without it.
std::string pane_title(size_t primary, const Workspace& workspace,
                       const std::vector<core::Security>& securities,
                       const std::vector<state::HoldingRow>& rows);
core::ChartType primary_chart_type(const state::PaneSelection& selection, const Workspace& workspace);
size_t primary_subject_count(const state::PaneSelection& selection, const Workspace& workspace);
std::vector<core::Drawing> pane_drawings(size_t index, const Workspace& workspace);
std::vector<core::IndicatorInstance> pane_indicators(size_t index, const Workspace& workspace);

// --- handlers of the pane area -----------------------------------------------------------

enum class SplitField : uint8_t { Vertical, Horizontal, RightHorizontal };
// The height always; a width only when it moved by more than half a pixel (and, when
// `positive`, is above 1).
void track_height(reactive::Signal<double> height, double y0, double y1);
void track_width(reactive::Signal<double> width, double x0, double x1, bool positive);

}  // namespace vek::app::chart_page
