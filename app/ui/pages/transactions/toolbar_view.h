#pragma once
// The items at the end of the transactions toolbar after the Layout switch: the Export
// button and the sort-direction button.

#include <QWidget>
#include <functional>
#include <string>

#include "app/logic/pages/transactions/page_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::transactions {

// A download icon and "Export"; a click runs the action.
ui::toolkit::View* export_button(std::function<void()> export_action);
// The sort's label; a click flips its direction.
ui::toolkit::View* sort_control(
    reactive::Signal<std::optional<app::components::table::TableSort>> table_sort);

}  // namespace vek::app::ui::transactions
