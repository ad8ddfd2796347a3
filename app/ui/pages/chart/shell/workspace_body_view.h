#pragma once
// The chart workspace body: the panes in the multi-pane host with the inspector beside
// them (docked) or over their right edge (a narrow page), and under them the range brush
// and the event ribbon. It installs the inspector's effects, the refresh of aged history
// and the page's range callbacks (the calendar's pick, the window reset).

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/logic/pages/chart/chart_commands.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/ui/pages/chart/pane_view.h"
#include "app/ui/window/notes/inline_note_editor.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::ui::chart_shell {

// Read while the body is built; the body copies what it keeps.
struct WorkspaceBodyContext {
  const state::AppState& s;
  app::chart::ChartPageState page;
  ui::chart::PaneViewContext panes;
  app::chart_commands::PageCallbacks callbacks;
  std::shared_ptr<const data::Clock> clock;
  reactive::Signal<bool> narrow;  // the page is under 1,100 px: the inspector floats
  // Builds the panes area; empty: the workspace's pane views.
  std::function<QWidget*()> panes_area;
  // The Events tab's note editor and save; empty: the tab offers no editor.
  ui::notes::InlineNoteEditing notes;
};

QWidget* workspace_body(const WorkspaceBodyContext& c);

}  // namespace vek::app::ui::chart_shell
