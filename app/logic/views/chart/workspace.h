#pragma once
// Workspace operations the chart page, the sidebar, the palette and the keys share: a new
// blank workspace, the file name an exported workspace is offered under, and the texts
// the audit log keeps of a drawing and an indicator.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/state/app_state.h"
#include "core/chart/workspace.h"

namespace vek::app::workspace {

// A blank workspace ("Unnamed workspace", one empty Area pane, Single layout, Daily, All)
// under a new id: listed last, loaded, made current and shown on the chart page, then
// handed to `save` when there is one.
core::ChartWorkspace create_workspace(state::Signal<state::View> current_view,
                                      state::Signal<std::vector<data::repo::WorkspaceSummary>> list,
                                      state::Signal<std::optional<core::WorkspaceId>> current,
                                      state::Signal<std::map<core::WorkspaceId, core::ChartWorkspace>> loaded,
                                      const state::Launcher<void(const core::ChartWorkspace&)>& save,
                                      core::Instant now);

// ASCII letters and digits lower-cased; every run of other characters one "-", none at
// either end; "workspace-" and the id when nothing is left.
std::string slugify_name(std::string_view name, std::string_view workspace_id);

// Hands the workspace's id, "<slug>.toml" and the folder ("" for none) to `export_file`;
// nothing without one.
void export_file_name(const core::ChartWorkspace& workspace,
                      const state::Launcher<void(const core::WorkspaceId&, const std::string&,
                                                 const std::string&)>& export_file,
                      const std::optional<std::string>& folder);

// The one-line texts the audit log keeps of a drawing ("kind=fib id=d-1-1 locked=false
// hidden=false") and of an indicator ("sma(50) target=main visible=on"; the first of the
// window, period and fast parameters in brackets, none without them).
std::string describe_drawing(const core::Drawing& drawing);
std::string describe_indicator(const core::IndicatorInstance& indicator);

}  // namespace vek::app::workspace
