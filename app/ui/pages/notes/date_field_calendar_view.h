#pragma once
// The calendar a note's date field opens: the month of the day its text names (today for
// "today" or anything that does not parse), that day marked; a picked day is written back
// into the text as "YYYY-MM-DD" and the popover closes.

#include <QWidget>
#include <functional>
#include <string>

#include "reactive/reactive.h"

namespace vek::app::ui::notes {

// The content builder of the field's calendar popover; `close` is the popover's.
QWidget* date_field_calendar(reactive::Signal<std::string> text, std::function<void()> close);

}  // namespace vek::app::ui::notes
