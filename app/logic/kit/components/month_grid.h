#pragma once
// The month calendar without a display: six weeks of day cells from the Monday on or before
// the 1st, stepping the shown month by one, the title and the picked date's text, what a
// click on a day does, and the calendar's looks.

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "reactive/reactive.h"

namespace vek::app::components {

using Date = std::chrono::year_month_day;

struct DayCell {
  Date date;
  bool in_month = false;  // same year and month as the month shown
  friend bool operator==(const DayCell&, const DayCell&) = default;
};

inline constexpr size_t kDayCells = 42;
// 42 days from the Monday on or before the 1st of the month of `shown` (its day ignored).
std::array<DayCell, kDayCells> day_cells(Date shown);
// The 1st of the month `months` away from the month of `shown`; none when that month lies
// beyond the dates the calendar can represent.
std::optional<Date> step_month(Date shown, int months);
// "March 2025".
std::string month_title(Date month);
// "2024-03-03".
std::string format_date(Date date);
// "M", "T", "W", "T", "F", "S", "S".
std::string_view weekday_initial(size_t index);
// The day of the month without a leading zero.
std::string day_label(Date date);
// Drawn selected: the selected date, inside the month shown.
bool day_selected(const DayCell& cell, const Date& selected);

// A click on a day: a day of the month shown is handed to `on_pick`; a day of a neighbouring
// month does nothing. Stops either way.
EventFlow pick_day(const DayCell& cell, const std::function<void(Date)>& on_pick);
// The picked date written into the bound field's text as "%Y-%m-%d" (what the field held is
// replaced), then `on_change`.
void write_picked_date(reactive::Signal<std::string> text, const std::function<void()>& on_change, Date date);

// Looks: the arrows ("‹", "›"), the header row, the weekday row and one letter's box, the
// day rows, one day's box, and the whole calendar (210 wide).
theme::StyleRecord month_arrow_style();
theme::StyleRecord month_header_style();
theme::StyleRecord weekday_row_style();
theme::StyleRecord weekday_box_style();
theme::StyleRecord day_row_style();
theme::StyleRecord day_box_style(bool in_month, bool selected);
theme::StyleRecord month_calendar_style();

}  // namespace vek::app::components
