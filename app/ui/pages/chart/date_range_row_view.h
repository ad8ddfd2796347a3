#pragma once
// The chart's date-range row: the start and end fields, each with its calendar button, an
// arrow between them and the span of the range. Typing a date previews its window in the
// pane; Enter or leaving the field applies it as a Custom range.

#include <functional>

#include "app/logic/window/charts/date_range_inputs.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::chart {

// The 28 px calendar button of one end: opens the calendar on it (telling it where All
// starts in this pane), or closes it.
QWidget* date_field(reactive::Signal<state::CalendarTarget> target, app::date_range_inputs::RangeBound bound,
                    app::date_range_inputs::CalendarFirstDay first = {});

// `today` empty: the window clock's local date. `axis` Flow wraps the row where it is
// narrower than its fields (the range menu's 220 px popup). `first_day`: where All starts;
// `calendar_first_day`: the window calendar's copy of it, set when a button opens it.
toolkit::View* date_range_row(reactive::Signal<core::TimeRange> range,
                              reactive::Signal<state::CalendarTarget> calendar_target,
                              reactive::Signal<std::optional<std::pair<double, double>>>& range_preview,
                              std::function<void(const core::TimeRange&)> on_change,
                              app::date_range_inputs::Today today = {},
                              toolkit::Axis axis = toolkit::Axis::Row,
                              app::date_range_inputs::FirstDay first_day = {},
                              reactive::Signal<std::optional<core::Date>> calendar_first_day = {});

}  // namespace vek::app::ui::chart
