#pragma once
// The window's range calendar without a display: its title, the month it shows and where
// that month goes on opening, a click on a day, the five quick ranges, the ways it closes,
// and its looks. One calendar serves the whole window; the chart page's date fields open
// it and the chart page receives what is picked.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/month_grid.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/charts/date_range_inputs.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/chart/time_range.h"
#include "reactive/reactive.h"

namespace vek::app::state {
enum class CalendarTarget : uint8_t;
}  // namespace vek::app::state

namespace vek::app::chart_calendar_overlay {

using OnPick = std::shared_ptr<const std::function<void(int64_t, const core::TimeRange&, bool)>>;
using Today = std::function<core::Date()>;

// The window-wide signals the calendar works over.
struct CalendarSignals {
  reactive::Signal<state::CalendarTarget> target;  // None: closed
  reactive::Signal<core::TimeRange> range;
  reactive::Signal<OnPick> on_pick;
  reactive::Signal<state::TransactionRows> transaction_rows;
  Today today;  // empty: the local today
  // Where All starts: the first plotted day of the pane that opened it (not alive or none:
  // All's fallback start).
  reactive::Signal<std::optional<core::Date>> first_day;
};
core::Date today_of(const CalendarSignals& c);
// The two days the calendar works with, All starting on the opening pane's first day.
date_range_inputs::Bounds bounds_of(const CalendarSignals& c, const core::TimeRange& range);

// "Pick start date", "Pick end date", "" while closed.
std::string title_text(state::CalendarTarget target);
// "%B %Y" of the month after the one shown (of the one shown when that cannot be formed).
std::string next_month_title(core::Date shown);
// The 1st of the date's month.
core::Date first_of_month(core::Date date);

// The month the calendar shows is kept as its 1st; none before the first opening, which
// reads as the month of today.
using VisibleMonth = reactive::Signal<std::optional<core::Date>>;
core::Date shown_month(const CalendarSignals& c, const std::optional<core::Date>& visible);
// Opening (and any change of the range while open) shows the month of the end being
// picked; closing leaves the month as it was.
void place_visible_month(const CalendarSignals& c, VisibleMonth visible_month);
void install_visible_month_effect(const CalendarSignals& c, VisibleMonth visible_month);
// One month back or on; the ends of the calendar leave it as it is.
void step_visible_month(const CalendarSignals& c, VisibleMonth visible_month, int months);

// The day the grids mark: the end being picked (the start unless it is the end).
core::Date selected_date(const CalendarSignals& c, state::CalendarTarget target,
                         const core::TimeRange& range);

// The ordered Custom range of the two days to the pick callback (every pane, no broadcast),
// when one is installed; the calendar closes either way.
void apply_quick_range(const CalendarSignals& c, core::Date a, core::Date b);
// A click on a day: a day of a neighbouring month does nothing; any other replaces the end
// being picked (a reversed result swaps the ends) and closes. Stops either way.
components::EventFlow pick_day(const CalendarSignals& c, const components::DayCell& cell);

enum class QuickRange : uint8_t { Ytd, Year1, Year5, LastQuarter, SinceFirstBuy };
inline constexpr QuickRange kQuickRanges[] = {QuickRange::Ytd, QuickRange::Year1, QuickRange::Year5,
                                              QuickRange::LastQuarter, QuickRange::SinceFirstBuy};
std::string_view quick_range_label(QuickRange quick);
// The two days a chip applies on `today`; the first buy is the earliest Buy row of any
// account (today without one).
std::pair<core::Date, core::Date> quick_range_dates(QuickRange quick, core::Date today,
                                                    const std::vector<state::TransactionRow>& rows);
components::EventFlow quick_range_click(const CalendarSignals& c, QuickRange quick);

// Cancel and the backdrop close; Escape closes and stops, other keys go on.
components::EventFlow close(reactive::Signal<state::CalendarTarget> target);
components::EventFlow escape_key(reactive::Signal<state::CalendarTarget> target, bool escape);

// Looks: the whole-window root, which is the backdrop (hidden while closed); the 140 px
// above the band that centres the panel; the panel, its title, the arrow and Cancel
// buttons, the two-month header, the quick row and its chips, the weekday rows and cells,
// a day cell, the footer.
theme::StyleRecord overlay_root_style(bool open);
theme::StyleRecord band_offset_style();
theme::StyleRecord band_style();
theme::StyleRecord panel_style();
theme::StyleRecord arrow_style();
theme::StyleRecord header_style();
theme::StyleRecord month_titles_style();
theme::StyleRecord quick_row_style();
theme::StyleRecord quick_chip_style();
theme::StyleRecord weekday_row_style();
theme::StyleRecord weekday_cell_style();
theme::StyleRecord day_cell_style(bool in_month, bool selected);
theme::StyleRecord footer_style();
// The empty column between the two months.
theme::StyleRecord month_gap_style();

}  // namespace vek::app::chart_calendar_overlay
