#pragma once
// The chart page: the workspace tab row with its overflow menu, the chart-type slot, the
// workspace's panes in the multi-pane host (or the empty chart while no workspace shows),
// and the two rails floating over the column's edges. Built once by the page host.

#include <QWidget>
#include <functional>
#include <memory>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/components/empty_state.h"
#include "app/ui/window/notes/inline_note_editor.h"
#include "data/clock.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::ui::chart_shell {

struct ChartPageDeps {
  std::shared_ptr<const data::Clock> clock;         // null: the UI context's, else the system's
  std::shared_ptr<animation::Scheduler> scheduler;  // null: the UI context's
};

// `notes` is the Events tab's note editor; empty: the tab offers none.
QWidget* chart_page(const state::AppState& s, ChartPageDeps deps = {},
                    ui::notes::InlineNoteEditing notes = {});

// The workspace menu's rows over the window's saved workspaces, the shown one marked; a row
// shows its workspace, then `close` runs.
QWidget* workspace_menu(const state::AppState& s, std::function<void()> close);

// The panel shown while there is nothing to plot, with its two actions' shortcut hints.
QWidget* empty_chart(app::components::KeymapSignal keymap, std::function<void()> add_symbol,
                     std::function<void()> open_workspace);

}  // namespace vek::app::ui::chart_shell
