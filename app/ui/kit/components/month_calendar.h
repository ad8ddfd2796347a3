#pragma once
// The month calendar: the month's name between a previous and a next arrow, the weekday
// letters from Monday, and six weeks of days. A click on a day of the shown month hands it
// to the caller; the calendar keeps only the shown month, and the selected day it was
// built with.

#include <functional>
#include <memory>

#include "app/logic/kit/components/month_grid.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

using app::components::Date;

toolkit::View* month_calendar(Date initial, Date selected, std::function<void(Date)> on_select);
// The six weeks of the month of `shown`; rebuilt by the calendar whenever the month changes.
// `day_style` gives a day's box (in the month shown, selected); none: the calendar's own.
using DayStyle = std::function<app::theme::StyleRecord(bool in_month, bool selected)>;
toolkit::View* day_cells(Date shown, Date selected,
                         std::shared_ptr<const std::function<void(Date)>> on_select, DayStyle day_style = {});

}  // namespace vek::app::ui::components
