#pragma once
// Small click handlers of the overview widgets: the allocation body's rows that lead to the
// Allocation page, and the chart widget's value/return toggle and range buttons, which
// change the widget's own signal at once and store the option on the next turn; and the
// texts of the holdings metric widget.

#include <cstddef>
#include <string>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/window/state/app_state.h"
#include "core/chart/time_range.h"

namespace vek::app::overview_grid {

// A dropdown trigger's click: the dropdown's open flag set. Stops.
components::EventFlow dropdown_open_on_click(const state::Signal<bool>& open);

// A bar row, a legend row or the "+N more" label: the Allocation page. Stops.
components::EventFlow open_allocation_page(const state::AppState& s);

// Shows returns (true) or values, and stores "mode" as "return" or "value" on the next
// turn, also when it held that already. Stops.
components::EventFlow toggle_return_mode(const state::AppState& s, const Deferral& later, std::string id,
                                         state::Signal<bool> returns, bool value);

// Shows the range, and stores its label under "range" on the next turn. Stops.
components::EventFlow choose_range(const state::AppState& s, const Deferral& later, std::string id,
                                   state::Signal<core::TimeRange> range, core::TimeRange chosen,
                                   std::string label);

}  // namespace vek::app::overview_grid
