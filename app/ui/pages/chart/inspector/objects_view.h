#pragma once
// The chart inspector's Objects tab: a loading bar until the inspector has first slid in,
// then, pane by pane, the drawings and indicators of the shown workspace, each row with
// its buttons (show or hide, lock or unlock, delete, edit in Indicators). A click on a
// drawing row selects that drawing alone, on the chart too.

#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/pages/chart/inspector/objects_model.h"
#include "app/logic/window/state/records.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/chart/workspace.h"
#include "reactive/reactive.h"

namespace vek::app::ui {

// The view's style computed from what `style` reads, again whenever that changes.
void apply_chart_piece_style(toolkit::View* view, std::function<app::theme::StyleRecord()> style);

}  // namespace vek::app::ui

namespace vek::app::ui::inspector {

struct ObjectsTabInputs {
  reactive::Signal<std::optional<core::ChartWorkspace>> workspace;
  reactive::Signal<std::optional<core::WorkspaceId>> workspace_id;
  reactive::Signal<std::vector<core::Security>> securities;
  reactive::Signal<state::HoldingRows> holding_rows;
  reactive::Signal<state::DrawingSelection> selection;
  // The pane's new lists, whole (audited by the page).
  std::function<void(size_t, std::vector<core::Drawing>)> set_drawings;
  std::function<void(size_t, std::vector<core::IndicatorInstance>)> set_indicators;
  std::function<void()> show_indicators_tab;
};

// The tab; `fully_open` holds while the inspector is slid in.
QWidget* objects_tab(const ObjectsTabInputs& in, reactive::Signal<bool> fully_open);
QWidget* objects_tab_body(const ObjectsTabInputs& in, bool ready);

// The panel over the groups, and its parts: a section per pane, each line kept while what it
// shows stays.
toolkit::View* objects_panel(const app::objects::RowContext& c,
                             reactive::Signal<std::vector<app::inspector_lists::PaneObjects>> groups);
toolkit::View* drawing_row(const app::objects::RowContext& c, size_t pane,
                           const app::inspector_lists::ObjectRow& row);
toolkit::View* indicator_row(const app::objects::RowContext& c, size_t pane,
                             const app::inspector_lists::ObjectIndicatorRow& row);

}  // namespace vek::app::ui::inspector
