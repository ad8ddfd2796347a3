#pragma once
// The chart's date-range row without a display: the calendar days a time range covers, the
// time window a pane shows for it, typed dates, the live preview of a typed end, committing
// it as a Custom range, the span label and the calendar buttons.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/chart/time_range.h"
#include "reactive/reactive.h"

namespace vek::app::state {
enum class CalendarTarget : uint8_t;
}  // namespace vek::app::state
namespace vek::app::charts {
struct ChartSpec;
}  // namespace vek::app::charts

namespace vek::app::date_range_inputs {

// First and last day of the range as of `today`: presets count back from today (calendar
// months keep the day, clamped to the month's end) and end today; All has no start;
// Custom gives its own dates.
std::pair<std::optional<core::Date>, core::Date> range_start_date(const core::TimeRange& range,
                                                                  core::Date today);
// The same as of the local today.
std::pair<std::optional<core::Date>, core::Date> range_start_date(const core::TimeRange& range);

// Unix seconds, both ends included.
struct SecondsWindow {
  int64_t start = 0;
  int64_t end = 0;
  friend bool operator==(const SecondsWindow&, const SecondsWindow&) = default;
};

// A range with days: from 00:00:00 UTC of its first day to 23:59:59 UTC of its last. All:
// the explicit window when there is one, else the first and last bar ((0, 0) without bars).
SecondsWindow range_bounds(const core::TimeRange& range, const state::DatedSeries& bars,
                           const std::optional<SecondsWindow>& explicit_window, core::Date today);
SecondsWindow range_bounds(const core::TimeRange& range, const state::DatedSeries& bars,
                           const std::optional<SecondsWindow>& explicit_window);

// The two days every editor of a range works with: All starts on the first day the pane
// plots, so the fields and the span say what the chart shows; before any data, 60 months
// before today.
struct Bounds {
  core::Date start;
  core::Date end;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};
Bounds effective_bounds(const core::TimeRange& range, core::Date today,
                        std::optional<core::Date> all_from = std::nullopt);

// The first day the pane plots; none before its data (read inside an effect, it is followed).
using FirstDay = std::function<std::optional<core::Date>()>;
// The UTC day of the earliest point or bar the chart draws; none without any.
std::optional<core::Date> first_plotted_day(const charts::ChartSpec& spec);

// The date in the first of nine forms that takes the whole trimmed text: 2024-03-05,
// 03/05/2024, 3/5/2024, 03-05-2024, 3-5-2024, then English month names abbreviated or full
// before the day and ", year" ("Mar 5, 2024", "March 05, 2024"). Day-first forms, year-first
// slashes and names without the comma are refused.
std::optional<core::Date> parse_date_text(std::string_view text);
// "today" in any ASCII case is `today`; else the parsed text.
std::optional<core::Date> typed_date(std::string_view text, core::Date today);

enum class RangeBound : uint8_t { Start, End };
state::CalendarTarget target_of(RangeBound bound);
core::Date bound_date(const Bounds& bounds, RangeBound bound);
// The range with one end replaced by `date`, ordered: a reversed entry swaps the ends.
core::TimeRange with_bound(const core::TimeRange& range, RangeBound bound, core::Date date, core::Date today,
                           std::optional<core::Date> all_from = std::nullopt);

// 00:00:00 UTC of the first day to 23:59:59 UTC of the last.
std::pair<double, double> preview_window(core::Date first, core::Date last);

using Today = std::function<core::Date()>;

// One date field of the row: its text and editing flag, its fixed end, the workspace range
// it edits, the pane's preview it writes, and where a committed range goes.
struct DateInput {
  reactive::Signal<std::string> text;
  reactive::Signal<bool> editing;
  RangeBound bound = RangeBound::Start;
  reactive::Signal<core::TimeRange> range;
  reactive::Signal<std::optional<std::pair<double, double>>> preview;
  std::function<void(const core::TimeRange&)> on_change;
  Today today;
  FirstDay first_day;  // empty: All's fallback start
  // Why the committed text is no date, until the text is edited again.
  reactive::Signal<std::optional<std::string>> refusal;
};
inline constexpr std::string_view kNoSuchDate = "No such date: type 2024-03-05, 03/05/2024 or Mar 5, 2024";
DateInput make_date_input(RangeBound bound, reactive::Signal<core::TimeRange> range,
                          reactive::Signal<std::optional<std::pair<double, double>>>& preview,
                          std::function<void(const core::TimeRange&)> on_change, Today today,
                          FirstDay first_day = {});

// While editing, a text that reads as a date previews the window it would make; any other
// text leaves the preview as it was.
void preview_typed_text(const DateInput& input);
// An effect that previews on every change of the text.
void install_preview_effect(const DateInput& input);
// A date: the ordered Custom range goes to `on_change` (unless the date is this end as it
// is) and the text becomes the date as "%Y-%m-%d". A blank text goes back to this end of
// the range; any other that is no date stays as typed, the range as it was, and the
// refusal says why.
void commit_date_text(const DateInput& input);
// Enter commits and clears the preview (the key stops here); other keys go on.
components::EventFlow date_input_key(const DateInput& input, bool enter);
// Focus sets the editing flag; losing it commits, clears the flag and the preview.
void date_input_focus(const DateInput& input, bool focused);
// Both texts follow the range (now, and on every change).
void install_text_sync(reactive::Signal<core::TimeRange> range, reactive::Signal<std::string> start_text,
                       reactive::Signal<std::string> end_text, Today today, FirstDay first_day = {});

// "(3m)": the span from the first to the last day.
std::string span_text(const core::TimeRange& range, core::Date today,
                      std::optional<core::Date> all_from = std::nullopt);

// Where the window's calendar learns the first day of the pane whose button opens it, so
// under All it starts where that pane's fields do. `shown` not alive: nothing is told.
struct CalendarFirstDay {
  reactive::Signal<std::optional<core::Date>> shown;
  FirstDay first_day;
};

// A calendar button's click: opens the calendar for its end (telling it the pane's first
// day), switches an open calendar to it, or closes the calendar already open for it.
components::EventFlow calendar_button_click(reactive::Signal<state::CalendarTarget> target, RangeBound bound,
                                            const CalendarFirstDay& first = {});

// The date field: 120 wide, caption size, on the surface, the focus colour on its border;
// the border in the negative colour while its text is refused.
theme::StyleRecord date_input_style(bool refused = false);
// The calendar button's icon: 14 px in the primary text colour.
theme::StyleRecord calendar_button_icon_style();
// The row: 4 apart, centred, never shrinking.
theme::StyleRecord date_range_row_style();

}  // namespace vek::app::date_range_inputs
