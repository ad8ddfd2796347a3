/*
 * Computes a Monday-first calendar of 42 days around a given month and turns a picked day into
 * text for a bound field. The cells made by day_cells carry an in_month flag, which pick_day,
 * day_selected and day_box_style each check, so days of the neighbouring months fill the grid but
 * can be neither picked nor drawn selected. No state is kept here: the month shown is passed in on
 * each call.
 */
#include "app/logic/kit/components/month_grid.h"

#include <array>
#include <cstdio>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::components {

namespace {

using core::theme::ThemeToken;
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;
using namespace std::chrono;

constexpr std::array<std::string_view, 12> kCalendarMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

void calendar_gaps(StyleRecord& s, double g) {
  s.row_gap = g;
  s.column_gap = g;
}

}  // namespace

std::array<DayCell, kDayCells> day_cells(Date shown) {
  const year_month first_month = shown.year() / shown.month();
  const sys_days first{first_month / day{1}};
  // Monday is 0 … Sunday 6.
  const unsigned from_monday = (weekday{first}.c_encoding() + 6) % 7;
  // c_encoding counts from Sunday as 0, so adding 6 modulo 7 puts Monday at 0. March 2025 begins
  // on a Saturday: (6 + 6) % 7 = 5, so its grid starts on 24 February. At most 6 leading days and
  // 31 of the month make 37, which is why 42 cells hold any month.
  const sys_days start = first - days{from_monday};
  std::array<DayCell, kDayCells> cells;
  for (size_t i = 0; i < kDayCells; ++i) {
    const Date d{start + days{static_cast<int>(i)}};
    cells[i] = {d, d.year() == first_month.year() && d.month() == first_month.month()};
  }
  return cells;
}

std::optional<Date> step_month(Date shown, int months) {
  // Leaving the day out avoids dates that do not exist: one month after 31 January is 1 February.
  const year_month next = shown.year() / shown.month() + std::chrono::months{months};
  if (!next.ok()) return std::nullopt;
  return next / day{1};
}

std::string month_title(Date month) {
  const unsigned m = static_cast<unsigned>(month.month());
  // The names are indexed from 0, so a month outside 1 to 12 gives an empty title instead of a
  // read past the array.
  if (m < 1 || m > 12) return {};
  return std::string(kCalendarMonthNames[m - 1]) + " " + std::to_string(static_cast<int>(month.year()));
}

std::string format_date(Date date) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return buf;
}

std::string_view weekday_initial(size_t index) {
  static constexpr std::array<std::string_view, 7> kLetters = {"M", "T", "W", "T", "F", "S", "S"};
  return index < kLetters.size() ? kLetters[index] : std::string_view();
}

std::string day_label(Date date) { return std::to_string(static_cast<unsigned>(date.day())); }

bool day_selected(const DayCell& cell, const Date& selected) {
  return cell.in_month && cell.date == selected;
}

EventFlow pick_day(const DayCell& cell, const std::function<void(Date)>& on_pick) {
  if (cell.in_month && on_pick) on_pick(cell.date);
  return EventFlow::Stop;
}

void write_picked_date(reactive::Signal<std::string> text, const std::function<void()>& on_change,
                       Date date) {
  // The text is written before the callback, so on_change can already read the new date.
  text.try_set(format_date(date));
  if (on_change) on_change();
}

StyleRecord month_arrow_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.color = theme::color(t, ThemeToken::TextSecondary);
  s.set_padding(6, 2);
  s.radius = 3;
  s.cursor = theme::Cursor::Pointer;
  StyleRecord& hover = s.hover.edit();
  hover.background = theme::color(t, ThemeToken::BgHover);
  hover.color = theme::color(t, ThemeToken::TextPrimary);
  return s;
}

StyleRecord month_header_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.width = Length::percent(100);
  s.padding.bottom = 6;
  return s;
}

StyleRecord weekday_row_style() {
  StyleRecord s;
  calendar_gaps(s, 2);
  s.padding.bottom = 4;
  return s;
}

StyleRecord weekday_box_style() {
  StyleRecord s;
  // The same 28 as in day_box_style, with the same gap of 2 in both rows, keeps each letter above
  // its column. Seven boxes and six gaps take 208 of the calendar's 210.
  s.width = Length::px(28);
  s.align_items = AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

StyleRecord day_row_style() {
  StyleRecord s;
  calendar_gaps(s, 2);
  return s;
}

StyleRecord day_box_style(bool in_month, bool selected) {
  StyleRecord s;
  s.width = Length::px(28);
  s.padding.top = 4;
  s.padding.bottom = 4;
  s.align_items = AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.radius = 3;
  s.cursor = theme::Cursor::Pointer;
  if (in_month && selected) {
    // Kept under the pointer too.
    s.background = theme::color(ThemeToken::TextAccent);
    s.hover.edit().background = s.background;
  } else if (in_month) {
    s.hover.edit().background = theme::color(ThemeToken::BgHover);
  }
  return s;
}

StyleRecord month_calendar_style() {
  StyleRecord s;
  s.width = Length::px(210);
  calendar_gaps(s, 0);
  return s;
}

}  // namespace vek::app::components
