#pragma once
// Workspace operations the chart page, the sidebar, the palette and the keys share: a new
// blank workspace, the file name an exported workspace is offered under, and the texts
// the audit log keeps of a drawing and an indicator; and the chart page's changes of its
// open workspace. Every change is made in place on the current workspace's entry of the
// open workspaces, in one update, and a full copy goes to the richest store hook present
// (many audit events, one, or none); with no hook the change lives in memory only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/animation/scheduler.h"
#include "app/logic/platform/opener.h"
#include "app/logic/state/app_state.h"
#include "app/logic/views/chart/page_state.h"
#include "core/chart/workspace.h"
#include "data/clock.h"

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

using ChartAuditEvent = data::repo::WorkspaceAuditEvent;
using WorkspaceMap = std::map<core::WorkspaceId, core::ChartWorkspace>;
using WorkspaceList = std::vector<data::repo::WorkspaceSummary>;

// The stores a change is handed to; any may be empty.
struct Hooks {
  state::Launcher<void(const core::ChartWorkspace&)> save;
  state::Launcher<void(const core::ChartWorkspace&, const std::string& action, const std::string& detail)>
      save_with_audit;
  state::Launcher<void(const core::ChartWorkspace&, const std::vector<ChartAuditEvent>&)>
      save_with_audit_many;
  state::Launcher<void(const core::WorkspaceId&)> delete_workspace;
  state::Launcher<void(const core::WorkspaceId&, const std::string&, const std::string&)> export_workspace;
};
Hooks hooks_of(const state::JobSlots& jobs);

// What the page's changes work over; made once by the page root.
struct Context {
  chart::ChartPageState page;
  Hooks hooks;
  std::shared_ptr<const data::Clock> clock;            // null: the system clock
  std::shared_ptr<animation::Scheduler> scheduler;     // null: deferred work never runs
  std::optional<std::filesystem::path> config_folder;  // where the last inspector tab is kept
  std::shared_ptr<platform::Opener> opener;            // the guides link
};

// The selected panes of the page, as a pane argument.
inline constexpr size_t ALL_SELECTED = std::numeric_limits<size_t>::max();

// Pane settings and chart type.

// "charts.broadcast_modifier": "ctrl" is Control (or Command), "alt" Alt, anything else
// (case counts, nothing trimmed) Shift.
bool broadcast_modifier_held(const core::config::LayeredConfig& layers, const state::HeldModifiers& held);
bool workspace_present(const Context& c);
// Saved without audit, and only when the scale changes.
void set_pane_normalize(const Context& c, size_t pane, core::Normalize normalize);
// Every equal subject goes; pane 0 of an auto-named workspace renames it. Always saved.
void remove_pane_subject(const Context& c, size_t pane, const core::PaneSubject& subject);
// One pane, ALL_SELECTED, or with `broadcast` every pane and the workspace; the page's
// range follows even when the workspace is gone. Always saved.
void set_time_range(const Context& c, size_t pane, const core::TimeRange& range, bool broadcast);
// A plain Baseline (RangeStart) takes "charts.types.baseline.default_anchor"; only a real
// change is saved, with "chart.type_changed".
void set_chart_type(const Context& c, size_t pane, const core::ChartType& type);
void set_chart_type(const Context& c, const core::ChartType& type);  // the primary pane
// "line", "candles", …: the names the audit details use.
std::string_view chart_type_id(const core::ChartType& type);
std::string_view layout_id(core::LayoutPreset preset);

// The pane's new indicator list, whole: one added, updated or removed event per change.
void set_pane_indicators(const Context& c, size_t pane, std::vector<core::IndicatorInstance> indicators);
// The audit events of replacing `before` with `after` (empty for a reordering).
std::vector<ChartAuditEvent> indicator_events(const std::string& workspace_id, size_t pane,
                                              const std::vector<core::IndicatorInstance>& before,
                                              const std::vector<core::IndicatorInstance>& after);
// The pane's new drawing list, whole: one created, updated or deleted event per change.
void set_pane_drawings(const Context& c, size_t pane, std::vector<core::Drawing> drawings);
std::vector<ChartAuditEvent> drawing_events(const std::string& workspace_id, size_t pane,
                                            const std::vector<core::Drawing>& before,
                                            const std::vector<core::Drawing>& after);

// Rename and delete, for the page, its menus and the sidebar.

// Trimmed; a blank name, an unknown id or the same name change nothing. Clears
// `auto_named`, refreshes the list entry and hands a copy to `save`.
void rename_workspace(const core::WorkspaceId& id, std::string_view name, state::Signal<WorkspaceList> list,
                      state::Signal<WorkspaceMap> registry,
                      const state::Launcher<void(const core::ChartWorkspace&)>& save, core::Instant now);
// Drops the id from the list and the registry; when it was current the tab next to
// `position` (the one before, or the second for the first) takes over. The delete hook
// hears of the id even when nothing was there.
void remove_workspace(const core::WorkspaceId& id, size_t position, state::Signal<WorkspaceList> list,
                      state::Signal<std::optional<core::WorkspaceId>> current,
                      state::Signal<WorkspaceMap> registry,
                      const state::Launcher<void(const core::WorkspaceId&)>& delete_hook);

}  // namespace vek::app::workspace
