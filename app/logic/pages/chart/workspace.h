#pragma once
// The chart page's changes of its open workspace, and the texts the audit log keeps of a
// drawing and an indicator. Every change is made in place on the current workspace's entry
// of the open workspaces, in one update, and a full copy goes to the richest store hook
// present (many audit events, one, or none); with no hook the change lives in memory only.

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
#include "app/logic/window/charts/workspace_list.h"
#include "app/logic/window/effects/preference_effects.h"
#include "app/logic/window/state/job_slots.h"
#include "app/logic/window/state/signals.h"
#include "core/chart/workspace.h"
#include "core/config/sections.h"
#include "core/keymap/keymap.h"
#include "data/clock.h"

namespace vek::app::workspace {

// The one-line texts the audit log keeps of a drawing ("kind=fib id=d-1-1 locked=false
// hidden=false") and of an indicator ("sma(50) target=main visible=on"; the first of the
// window, period and fast parameters in brackets, none without them).
std::string describe_drawing(const core::Drawing& drawing);
std::string describe_indicator(const core::IndicatorInstance& indicator);

using ChartAuditEvent = data::repo::WorkspaceAuditEvent;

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
  std::shared_ptr<const data::Clock> clock;                // null: the system clock
  std::shared_ptr<animation::Scheduler> scheduler;         // null: deferred work never runs
  std::optional<window::ConfigWriteTarget> config_target;  // where the last inspector tab is kept
  std::shared_ptr<platform::Opener> opener;                // the guides link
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
// The range key: the primary pane's range (its own, else the workspace's) one preset on or
// back, given to the selected panes as a preset click gives it to its pane.
void cycle_time_range(const Context& c, core::keymap::CycleDirection direction);
void apply_drawing_color(const Context& c);
void set_primary_indicators(const Context& c, std::vector<core::IndicatorInstance> indicators);
void set_primary_drawings(const Context& c, std::vector<core::Drawing> drawings);

// Workspace tabs and page actions.

// create_workspace over the page's signals and its plain save.
void new_workspace(const Context& c);
void select_tab(const Context& c, const std::string& id);
void close_tab(const Context& c, const std::string& id);
// False when the name was refused (told in a toast): the tab's field keeps it.
bool rename_tab(const Context& c, const std::string& id, const std::string& name);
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
// More content than room by over a pixel.
bool overflows(double content, double visible);

}  // namespace vek::app::workspace
