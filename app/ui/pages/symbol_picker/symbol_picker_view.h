#pragma once
// The global search over the window: built once, shown while the window's search flag is
// set. The card holds the field with its clear button, the indexing banner, the grouped
// result list (rebuilt whole from the popover's signals, the highlighted row kept in view)
// and the key hints; Enter adds the highlighted row to the chart, Ctrl+Enter opens it in
// a workspace of its own, Escape or a click beside the card closes it.

#include <QWidget>

#include "app/logic/pages/symbol_picker/search.h"
#include "app/logic/window/effects/remote_search.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::symbol_picker {

struct Overlay {
  ui::toolkit::View* backdrop = nullptr;
  app::symbol_picker::PickerState picker;
};

// The window's: its services and the chart's two adding routes.
Overlay overlay(QWidget* window, const state::AppState& s);
// With the state, services and routes given (tests and still pictures).
Overlay overlay(QWidget* window, const state::AppState& s, app::symbol_picker::PickerState picker,
                window::SymbolSearchServices services, app::symbol_picker::PickRoutes routes);

// The window's routes: `main::add_to_chart` and `main::open_in_new_workspace`.
app::symbol_picker::PickRoutes window_routes(const state::AppState& s);

}  // namespace vek::app::ui::symbol_picker
