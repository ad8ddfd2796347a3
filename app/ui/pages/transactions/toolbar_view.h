#pragma once
// The three items at the end of the transactions toolbar: the Layout switch, the Export
// button and the sort-direction button, and the selectable chip the switch and the pager's
// page sizes share.

#include <QWidget>
#include <functional>
#include <string>

#include "app/logic/pages/transactions/page_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::transactions {

// A text chip selected while `selected` answers true (re-read when what it reads changes);
// a primary click runs `choose`.
ui::toolkit::View* choice_chip(const std::string& label, std::function<bool()> selected,
                               std::function<void()> choose);
// "Layout" and the Grouped and Flat chips over `flat`.
ui::toolkit::View* view_mode_switch(reactive::Signal<bool> flat);
// A download icon and "Export"; a click runs the action.
ui::toolkit::View* export_button(std::function<void()> export_action);
// The sort's label; a click flips its direction.
ui::toolkit::View* sort_control(reactive::Signal<std::optional<components::table::TableSort>> table_sort);

}  // namespace vek::app::transactions
