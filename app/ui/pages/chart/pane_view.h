#pragma once
// The chart pane views: one pane's frame with its plot stack (the chart, the drawing
// overlay's slot, the annotation editor, the empty state, the crosshair overlay), its
// indicator sub-panes, the legend's and the control box's places over the plot and its
// footer row; and the builder that makes the views of the workspace's layout, rebuilt only
// when the layout or the number of panes changes.

#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

#include "app/logic/pages/chart/pane_menu.h"
#include "app/logic/pages/chart/pane_model.h"
#include "app/logic/pages/chart/shell/range_panel.h"
#include "app/logic/pages/chart/workspace.h"
#include "reactive/reactive.h"

namespace vek::app::ui::chart {

// What the pane views take beside the page's state.
struct PaneViewContext {
  // The pane body's window inputs for a pane index (the page's workspace is set over them).
  std::function<app::chart_pane::PaneBodyInputs(size_t)> body_inputs;
  app::chart_pane::PaneModelDeps deps;
  // The range the date row previews (start, end in seconds); the selected panes show it.
  reactive::Signal<std::optional<std::pair<double, double>>> range_preview;
  // Where the window shows the context menu; a secondary press writes it.
  reactive::Signal<std::optional<app::state::WindowPoint>> context_menu_position;
  // The pane's drawings changed (a text annotation added): pane index and the new list.
  app::chart_pane::DrawingsChanged drawings_changed;
  // A divider's drag ended: the workspace's new splits. Empty: they go nowhere.
  std::function<void(const core::LayoutSplits&)> set_splits;
  // The window's context-menu entries (the pane menu and the legend rows' menus fill them)
  // and what the pane menu's entries do.
  reactive::Signal<std::vector<app::state::ContextMenuItem>> context_menu_items;
  app::chart_pane::PaneMenuActions menu_actions;
  std::optional<app::chart_pane::RowMenuSignals> row_menu;
  std::function<void(size_t, const core::PaneSubject&)> remove_subject;
  std::function<void(size_t, std::vector<core::IndicatorInstance>)> set_indicators;
  // The footer's range controls: whether a click's modifiers reach every pane, and the
  // window's calendar.
  std::function<bool(std::optional<core::keymap::ChordFlags>)> broadcast;
  reactive::Signal<app::state::CalendarTarget> calendar_target;
  reactive::Signal<std::optional<core::Date>> calendar_first_day;  // where All starts in it
  // The empty state's actions; empty: not offered.
  std::function<void()> add_symbol;
  std::function<void()> open_workspace;
  // What the drawing overlay and the drawing tools commit through (the page root's, with its
  // store hooks); none: one over the page alone, whose changes stay in memory.
  std::optional<app::workspace::Context> workspace;
  // Opens a note (its id) on the Notes page; empty: a note's pin opens nothing.
  std::function<void(const std::string&)> open_note;
  // Counts every pane view built (tests and the gallery read it).
  std::shared_ptr<size_t> built = std::make_shared<size_t>(0);
};

// One pane; its state lives in the widget's reactive scope. `state_out` receives it.
QWidget* pane_view(size_t pane_index, size_t pane_count, const app::chart::ChartPageState& page,
                   const PaneViewContext& ctx, app::chart_pane::PaneModel* state_out = nullptr);

// The pane views of the workspace's layout in the multi-pane host; rebuilt in a fresh scope
// only when (preset, pane count) changes.
QWidget* pane_views(const app::chart::ChartPageState& page, const PaneViewContext& ctx);

// One line of readouts: a swatch, a label and a value per entry; no room when empty.
QWidget* readout_strip(const std::vector<app::chart_pane::ReadoutEntry>& entries);

}  // namespace vek::app::ui::chart
