#pragma once
// Workspace operations the chart page, the sidebar, the palette and the keys share: a new
// workspace from the chart settings, the file name an exported workspace is offered under, and the texts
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

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/window/state/job_slots.h"
#include "app/logic/window/state/signals.h"
#include "core/chart/workspace.h"
#include "core/config/sections.h"
#include "data/clock.h"

namespace vek::app::workspace {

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
// Whether the page shows a workspace; read tracked, so the page's flag follows it.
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

// New, rename and delete, for the page, its menus, the sidebar and the keys.

// A workspace of the chart settings' layout, type, crosshair sync and range ("Unnamed
// workspace", Daily, auto-named) under a new id: listed last, loaded, made current, then
// handed to `save` when there is one.
core::ChartWorkspace create_workspace(state::Signal<core::config::LayeredConfig> config,
                                      state::Signal<WorkspaceList> list,
                                      state::Signal<std::optional<core::WorkspaceId>> current,
                                      state::Signal<WorkspaceMap> loaded,
                                      const state::Launcher<void(const core::ChartWorkspace&)>& save,
                                      core::Instant now);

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

// Drawing history and clipboard; all but the commit act on the primary pane.

// Keeps the pane's current list for undo (at most 100, redo emptied) when it differs.
void commit_pane_drawings(const Context& c, size_t pane, std::vector<core::Drawing> drawings);
void undo_drawings(const Context& c);
void redo_drawings(const Context& c);
// Locked drawings stay; the pane's selection clears.
void delete_selected_drawings(const Context& c);
void copy_selected_drawings(const Context& c);
// The clipboard under fresh unlocked ids, its centre moved onto the pane's paste point;
// a drawing the move would take out of range is left out.
void paste_drawings(const Context& c);

// Pane and layout actions.

// A pane of no subjects, indicators or drawings, following the workspace's range.
core::Pane blank_pane(core::ChartType type);

void set_layout(const Context& c, core::LayoutPreset preset);
void close_pane(const Context& c, size_t pane);
void set_splits(const Context& c, const core::LayoutSplits& splits);
void set_pane_events(const Context& c, size_t pane, const core::EventVisibility& layers);
// One "chart.events_toggled" entry ("workspace W pane N layer old->new") when the layer
// changed; nothing when it kept its value.
void events_toggled_event(std::vector<ChartAuditEvent>& events, const std::string& workspace_id, size_t pane,
                          std::string_view layer, bool before, bool after);
// 0 trades, 1 dividends, 2 earnings, 3 splits, 4 notes, 5 and above filings.
void toggle_event_layer(const Context& c, uint8_t layer);
void cycle_normalize(const Context& c);
void cycle_chart_type(const Context& c, bool backward);
void apply_drawing_color(const Context& c);
void set_primary_indicators(const Context& c, std::vector<core::IndicatorInstance> indicators);
void set_primary_drawings(const Context& c, std::vector<core::Drawing> drawings);

// Workspace tabs and page actions.

// create_workspace over the page's signals and its plain save.
void new_workspace(const Context& c);
void select_tab(const Context& c, const std::string& id);
void close_tab(const Context& c, const std::string& id);
void rename_tab(const Context& c, const std::string& id, const std::string& name);
// Within the list only; the order is not stored.
void move_tab(const Context& c, size_t from, size_t to);
void cycle_tab(const Context& c, bool backward);
void export_to_default_folder(const Context& c);
// A note on the crosshair's date (else today, UTC) about the primary pane's first subject,
// in the inspector's Events tab.
void pin_note_on_date(const Context& c);
void toggle_page_flag(state::Signal<bool> flag);
// Shows the current workspace: at once while the id stays, 1 ms later after a switch (a
// later switch wins).
void follow_current(const Context& c);

// Small closures the page's views attach.

// The guides page, through the system's handler; nothing without an opener.
void open_guides(const Context& c, std::string_view address);
// The sidebar pins of a workspace and of a security (ASCII case ignored).
bool workspace_pinned(const std::vector<core::config::SidebarPinConfig>& pins, std::string_view id);
bool security_pinned(const std::vector<core::config::SidebarPinConfig>& pins, std::string_view symbol);
// More content than room by over a pixel.
bool overflows(double content, double visible);
// Writes a derived flag only when it changes.
void write_if_changed(state::Signal<bool> flag, bool value);

}  // namespace vek::app::workspace
