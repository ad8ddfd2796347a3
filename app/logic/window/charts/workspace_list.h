#pragma once
// The list of chart workspaces the chart page, the sidebar, the settings and the palette all
// change: a new workspace from the chart settings, rename and delete, the file name an exported
// workspace is offered under, and the sidebar pins of a workspace or a security.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/state/job_slots.h"
#include "app/logic/window/state/signals.h"
#include "core/chart/workspace.h"
#include "core/config/sections.h"
#include "data/repo/workspaces.h"

namespace vek::app::workspace {

using WorkspaceMap = std::map<core::WorkspaceId, core::ChartWorkspace>;
using WorkspaceList = std::vector<data::repo::WorkspaceSummary>;

// ASCII letters and digits lower-cased; every run of other characters one "-", none at
// either end; "workspace-" and the id when nothing is left.
std::string slugify_name(std::string_view name, std::string_view workspace_id);

// Hands the workspace's id, "<slug>.toml" and the folder ("" for none) to `export_file`;
// nothing without one.
void export_file_name(const core::ChartWorkspace& workspace,
                      const state::Launcher<void(const core::WorkspaceId&, const std::string&,
                                                 const std::string&)>& export_file,
                      const std::optional<std::string>& folder);

// A pane of no subjects, indicators or drawings, following the workspace's range.
core::Pane blank_pane(core::ChartType type);
// The panes a layout shows.
size_t pane_capacity(core::LayoutPreset preset);
// The panes take the layout's cells in order; the splits go back to even.
void place_panes(core::ChartWorkspace& ws, core::LayoutPreset preset);
// The list entry's name (when given) and its time of change; nothing for an unlisted id.
void refresh_entry(state::Signal<WorkspaceList> list, const core::WorkspaceId& id, const std::string* name,
                   core::Instant now);

// A workspace of the chart settings' layout, type, crosshair sync and range ("Unnamed
// workspace", Daily, auto-named) under a new id: listed last, loaded, made current, then
// handed to `save` when there is one.
core::ChartWorkspace create_workspace(state::Signal<core::config::LayeredConfig> config,
                                      state::Signal<WorkspaceList> list,
                                      state::Signal<std::optional<core::WorkspaceId>> current,
                                      state::Signal<WorkspaceMap> loaded,
                                      const state::Launcher<void(const core::ChartWorkspace&)>& save,
                                      core::Instant now);

// A workspace the store took in (an imported copy) opened as the current tab: listed last
// unless listed already, loaded, made current.
void open_stored_workspace(core::ChartWorkspace ws, state::Signal<WorkspaceList> list,
                           state::Signal<std::optional<core::WorkspaceId>> current,
                           state::Signal<WorkspaceMap> loaded, core::Instant now);

// Trimmed; a blank name, an unknown id or the same name change nothing. Clears
// `auto_named`, refreshes the list entry and hands a copy to `save`. A name the rule refuses
// changes nothing and is told in an error toast with the rule's whole reason, and false is
// returned: the field that holds it keeps it. The refusal's toast goes once the workspace
// is renamed or the rename ends (`end_workspace_rename`).
bool rename_workspace(const core::WorkspaceId& id, std::string_view name, state::Signal<WorkspaceList> list,
                      state::Signal<WorkspaceMap> registry,
                      const state::Launcher<void(const core::ChartWorkspace&)>& save, core::Instant now);
// A rename field closed without a name taken (Escape): a refusal told for it is over.
void end_workspace_rename();
// Drops the id from the list and the registry; when it was current the tab next to
// `position` (the one before, or the second for the first) takes over. The delete hook
// hears of the id even when nothing was there.
void remove_workspace(const core::WorkspaceId& id, size_t position, state::Signal<WorkspaceList> list,
                      state::Signal<std::optional<core::WorkspaceId>> current,
                      state::Signal<WorkspaceMap> registry,
                      const state::Launcher<void(const core::WorkspaceId&)>& delete_hook);

// The sidebar pins of a workspace and of a security (ASCII case ignored).
bool workspace_pinned(const std::vector<core::config::SidebarPinConfig>& pins, std::string_view id);
bool security_pinned(const std::vector<core::config::SidebarPinConfig>& pins, std::string_view symbol);
// Writes a derived flag only when it changes.
void write_if_changed(state::Signal<bool> flag, bool value);

}  // namespace vek::app::workspace
