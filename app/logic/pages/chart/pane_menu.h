#pragma once
// The chart pane's menus in the window's context menu: the pane menu (add a symbol or an
// indicator, chart type and scale submenus that replace the entries with "‹ Back" first, the
// legend toggle, close), and a legend row's menu (open in research, tags, a note, remove).
// Every action only writes signals or calls the callbacks it was given.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/shared_records.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/pages/chart/legend.h"
#include "app/logic/pages/chart/pane_records.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/overlay_state.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/subject_state.h"

namespace vek::app::chart_pane {

using MenuItems = std::vector<state::ContextMenuItem>;

// What the pane's owner does for the menu; an empty one leaves its entry inert.
struct PaneMenuActions {
  std::function<void()> add_symbol;
  std::function<void(size_t)> close_pane;
  std::function<void(size_t, const core::ChartType&)> set_chart_type;
  std::function<void(size_t, core::Normalize)> set_normalize;
};

struct PaneMenu {
  size_t pane_index = 0;
  state::Signal<std::optional<core::ChartWorkspace>> workspace;
  state::Signal<bool> legend_hidden;
  SettingWriter writer;
  state::Signal<bool> inspector_open;
  state::Signal<state::InspectorTab> inspector_tab;
  state::Signal<MenuItems> entries;                 // the window's
  std::shared_ptr<animation::Scheduler> scheduler;  // the deferred replace; none: at once
  PaneMenuActions actions;
};

// A copy of the menu's pane as the workspace holds it now; none when the workspace is gone
// or has fewer panes.
std::optional<core::Pane> pane_snapshot(size_t pane_index,
                                        const state::Signal<std::optional<core::ChartWorkspace>>& workspace);
// "Linear", "Percent change", "Logarithmic".
std::string_view scale_name(core::Normalize normalize);
// The pane's entries: "Add symbol…", "Add indicator…", a divider, "Chart type: X ›",
// "Scale: X ›", a divider, the legend toggle and, with two panes or more, "Close pane".
MenuItems pane_menu_entries(const PaneMenu& m);
// "‹ Back", a divider, then the types (only Line and Log Line for several symbols), the
// current one checked by its name (Line for a pane that is gone); choosing one hands it to
// `set_chart_type`, Baseline always from the range's start.
MenuItems chart_type_submenu(const PaneMenu& m);
// "‹ Back", a divider, then the three scales, the current one checked ("Linear" for a missing pane).
MenuItems scale_submenu(const PaneMenu& m);
state::ContextMenuItem back_entry(const PaneMenu& m);
// Replaces the open menu's entries on the next turn, so the row being clicked outlives its
// own handler.
void replace_entries(const state::Signal<MenuItems>& entries,
                     const std::shared_ptr<animation::Scheduler>& scheduler, MenuItems items);

// --- a legend row's menu ---------------------------------------------------------------------

struct RowMenuSignals {
  state::Signal<std::vector<std::string>> security_extra_selection;
  state::Signal<std::optional<state::View>> return_view;
  state::Signal<std::optional<state::RecentSecurity>> open_security;
  state::Signal<state::View> current_view;
  state::Signal<std::optional<state::SecurityTarget>> tag_picker_target;
  state::Signal<std::optional<state::NoteEditorRequest>> note_editor_request;
  state::Signal<MenuItems> entries;
  state::Signal<std::optional<state::WindowPoint>> position;
};
RowMenuSignals row_menu_signals(const state::NavigationState& nav, const state::OverlayState& overlays,
                                const state::SubjectState& subject);

using RemoveSubject = std::function<void(const core::PaneSubject&)>;

// The security page of the row's market symbol, the chart kept as the page to return to.
void open_in_research(const RowMenuSignals& s, const std::string& label, const std::string& research_symbol);
// A new note linked to the row's subject (the portfolio for the portfolio's row).
void add_note_for_subject(const RowMenuSignals& s, const core::PaneSubject& subject);
// None for a row without a market symbol: such a row has no menu.
std::optional<MenuItems> legend_row_menu_entries(const RowMenuSignals& s, const LegendRow& row,
                                                 RemoveSubject remove);
// A secondary press at `at` (the row's window origin plus the press point) opens it.
void open_legend_row_menu(const RowMenuSignals& s, const LegendRow& row, RemoveSubject remove,
                          state::WindowPoint at);

}  // namespace vek::app::chart_pane
