/*
 * Works out what the range calendar shows from the window's signals, and turns a click back into a
 * range. The target signal is also the open state: None is closed, and the other values name the
 * end being picked. A day click and a quick chip both end in apply_quick_range, which orders the
 * two days, hands them to the callback and closes. The month shown is separate state, placed by an
 * effect that follows target and range and then moved by the arrows. The click handlers read the
 * signals untracked, so they subscribe to nothing.
 */
#include "app/logic/pages/chart/chart_calendar_overlay.h"

#include <algorithm>

#include "app/logic/kit/chart_shell/control_styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/scaled_text.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/charts/date_range_inputs.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/logic/window/state/chart_state.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/chart/time_range.h"
#include "data/clock.h"

namespace vek::app::chart_calendar_overlay {

namespace {
using state::CalendarTarget;
using theme::Length;
using theme::StyleRecord;
using T = theme::ThemeToken;

// The date `months` away, the day kept and clamped to the month's end; the date itself
// when the month lies beyond the calendar.
core::Date add_months(core::Date date, int months) {
  // Moves the year and month first and fits the day afterwards: 31 January 2024 plus one month
  // gives February 2024, whose last day is 29, so the result is 29 February. The range check uses
  // the 1st because every month has one.
  const std::chrono::year_month ym =
      std::chrono::year_month(date.year(), date.month()) + std::chrono::months(months);
  if (!ym.ok() || !core::in_time_range(core::Date(ym / std::chrono::day(1)))) return date;
  const std::chrono::day last =
      std::chrono::year_month_day_last(ym.year(), std::chrono::month_day_last(ym.month())).day();
  return core::Date(ym.year(), ym.month(), std::min(date.day(), last));
}

// The day every range of the name starts on.
core::Date preset_start(core::TimeRange::Kind kind, core::Date today) {
  // Without a first day the range shrinks to today alone.
  return core::time_range::first_day(core::TimeRange{kind}, today).value_or(today);
}

}  // namespace

// An empty std::function throws when called, so it is tested first.
core::Date today_of(const CalendarSignals& c) { return c.today ? c.today() : data::local_today(); }

date_range_inputs::Bounds bounds_of(const CalendarSignals& c, const core::TimeRange& range) {
  // The signal can be gone while the calendar still holds its handle, so is_alive is asked before
  // the read. The read is untracked, so callers do not come to follow the pane's first day.
  const std::optional<core::Date> first = c.first_day.is_alive() ? c.first_day.get_untracked() : std::nullopt;
  return date_range_inputs::effective_bounds(range, today_of(c), first);
}

std::string title_text(state::CalendarTarget target) {
  switch (target) {
    case state::CalendarTarget::Start: return "Pick start date";
    case state::CalendarTarget::End: return "Pick end date";
    case state::CalendarTarget::None: break;
  }
  // Reached for None; the switch has no default, which lets the compiler warn when an enumerator
  // is added.
  return {};
}

core::Date first_of_month(core::Date date) { return date.year() / date.month() / std::chrono::day(1); }

std::string next_month_title(core::Date shown) {
  return components::month_title(components::step_month(shown, 1).value_or(first_of_month(shown)));
}

core::Date shown_month(const CalendarSignals& c, const std::optional<core::Date>& visible) {
  return visible ? first_of_month(*visible) : first_of_month(today_of(c));
}

void place_visible_month(const CalendarSignals& c, VisibleMonth visible_month) {
  // Both signals are read with tracking before the early return, so the effect follows target and
  // range even after a run that finds the calendar closed.
  const state::CalendarTarget target = c.target.get();
  const core::TimeRange range = c.range.get();
  if (target == state::CalendarTarget::None) return;
  // Nothing in here may subscribe the effect to the visible month. If it did, each arrow click
  // would run the effect again and put the month back to that of the picked end.
  reactive::untrack([&] {
    const auto b = bounds_of(c, range);
    const core::Date month = first_of_month(target == state::CalendarTarget::End ? b.end : b.start);
    // Skips the write when the month already stands, so its followers are not woken for nothing;
    // an unset month differs from any date and is written.
    if (visible_month.get_untracked() != month) visible_month.set(month);
  });
}

void install_visible_month_effect(const CalendarSignals& c, VisibleMonth visible_month) {
  // Captures by value because the effect runs again long after the arguments of this call are
  // gone.
  reactive::create_effect([c, visible_month] { place_visible_month(c, visible_month); });
}

void step_visible_month(const CalendarSignals& c, VisibleMonth visible_month, int months) {
  // With no month placed yet the step counts from today's month.
  const core::Date shown = shown_month(c, visible_month.get_untracked());
  if (const auto next = components::step_month(shown, months)) visible_month.set(*next);
}

core::Date selected_date(const CalendarSignals& c, state::CalendarTarget target,
                         const core::TimeRange& range) {
  const auto b = bounds_of(c, range);
  return target == state::CalendarTarget::End ? b.end : b.start;
}

void apply_quick_range(const CalendarSignals& c, core::Date a, core::Date b) {
  // Picking 20 March as the start while the end is 10 March arrives here as (20, 10) and leaves as
  // 10 to 20 March. Two equal days stay a range of one day.
  if (b < a) std::swap(a, b);
  // The local copy of the shared pointer keeps the callback alive even if it replaces the signal's
  // value while running. Both the pointer and the function inside it may be empty, hence the two
  // tests. Closing comes last, so the callback still finds the target set.
  const OnPick pick = c.on_pick.get_untracked();
  if (pick && *pick) (*pick)(-1, core::TimeRange{core::TimeRange::Kind::Custom, a, b}, false);
  close(c.target);
}

components::EventFlow pick_day(const CalendarSignals& c, const components::DayCell& cell) {
  if (!cell.in_month) return components::EventFlow::Stop;
  const state::CalendarTarget target = c.target.get_untracked();
  const auto b = bounds_of(c, c.range.get_untracked());
  // Every target except End replaces the start, the same rule as in selected_date.
  if (target == state::CalendarTarget::End) {
    apply_quick_range(c, b.start, cell.date);
  } else {
    apply_quick_range(c, cell.date, b.end);
  }
  return components::EventFlow::Stop;
}

std::string_view quick_range_label(QuickRange quick) {
  switch (quick) {
    case QuickRange::Ytd: return "YTD";
    case QuickRange::Year1: return "1Y";
    case QuickRange::Year5: return "5Y";
    case QuickRange::LastQuarter: return "Last quarter";
    case QuickRange::SinceFirstBuy: return "Since first buy";
  }
  return {};
}

std::pair<core::Date, core::Date> quick_range_dates(QuickRange quick, core::Date today,
                                                    const std::vector<state::TransactionRow>& rows) {
  switch (quick) {
    case QuickRange::Ytd: return {preset_start(core::TimeRange::Kind::Ytd, today), today};
    case QuickRange::Year1: return {preset_start(core::TimeRange::Kind::Year1, today), today};
    case QuickRange::Year5: return {preset_start(core::TimeRange::Kind::Year5, today), today};
    case QuickRange::LastQuarter: {
      const unsigned m = static_cast<unsigned>(today.month());
      // Steps back to the first month of the quarter: August is 8, (8 - 1) % 3 is 1, so 7, July.
      // Three months earlier is April, and the range is 1 April to 30 June, the day before 1 July.
      // In February the subtraction carries into the year before and gives 1 October to 31
      // December.
      const std::chrono::year_month this_quarter{today.year(), std::chrono::month(m - (m - 1) % 3)};
      const std::chrono::year_month start = this_quarter - std::chrono::months(3);
      if (!start.ok()) return {today, today};
      const core::Date first = start / std::chrono::day(1);
      const core::Date next = add_months(first, 3);
      // add_months returns its input when the target month is out of range; the end would then
      // fall one day before the start, so today alone is used.
      if (next == first) return {today, today};
      return {first, core::Date(std::chrono::sys_days(next) - std::chrono::days(1))};
    }
    case QuickRange::SinceFirstBuy: {
      std::optional<core::Date> first;
      for (const auto& row : rows) {
        // Rows may come in any order, since the smallest date is kept. Invalid dates are left out
        // before the comparison, where one could pass as the earliest.
        if (row.kind != core::TransactionKind::Buy || !row.trade_date.ok()) continue;
        if (!first || row.trade_date < *first) first = row.trade_date;
      }
      return {first.value_or(today), today};
    }
  }
  return {today, today};
}

components::EventFlow quick_range_click(const CalendarSignals& c, QuickRange quick) {
  const auto [a, b] = quick_range_dates(quick, today_of(c), c.transaction_rows.get_untracked());
  apply_quick_range(c, a, b);
  return components::EventFlow::Stop;
}

components::EventFlow close(reactive::Signal<state::CalendarTarget> target) {
  // Closing a closed calendar writes nothing, so the target's followers are not notified.
  if (target.get_untracked() != state::CalendarTarget::None) target.set(state::CalendarTarget::None);
  return components::EventFlow::Stop;
}

components::EventFlow escape_key(reactive::Signal<state::CalendarTarget> target, bool escape) {
  if (!escape) return components::EventFlow::Continue;
  // Escape is stopped even when the calendar is already closed, because close returns Stop in both
  // cases.
  return close(target);
}

theme::StyleRecord overlay_root_style(bool open) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset = {0, 0, 0, 0};
  s.z_index = window::kRangeCalendarZ;
  // With all insets at 0 the root covers its whole parent, so it has to leave the layout while
  // closed or it would lie over the page.
  if (!open) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord band_offset_style() {
  StyleRecord s;
  s.height = Length::px(140);
  // The minimum equals the height, so a short window cannot squeeze the offset.
  s.min_height = Length::px(140);
  return s;
}

theme::StyleRecord band_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Start;
  return s;
}

theme::StyleRecord panel_style() {
  theme::StyleRecord s = chart_shell::floating_card_style();
  // Clears the card's gaps; the header, quick row and footer bring their own spacing.
  s.row_gap = 0;
  s.column_gap = 0;
  return s;
}

theme::StyleRecord arrow_style() {
  StyleRecord s = theme::scaled_text(theme::current().fonts.size_body, T::TextSecondary);
  s.set_padding(8, 2);
  s.radius = 3;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(T::BgHover);
  s.hover.edit().color = theme::color(T::TextPrimary);
  return s;
}

theme::StyleRecord header_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.padding.bottom = 8;
  s.width = Length::percent(100);
  return s;
}

theme::StyleRecord month_titles_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.row_gap = 20;
  // The same 20 as month_gap_style, so titles and months are spaced alike; change them together.
  s.column_gap = 20;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord quick_row_style() {
  StyleRecord s;
  s.row_gap = 6;
  s.column_gap = 6;
  s.padding.top = 8;
  s.padding.bottom = 10;
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  s.margin.bottom = 10;
  return s;
}

theme::StyleRecord quick_chip_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t.fonts.size_caption, T::TextSecondary);
  s.set_padding(10, 5);
  s.radius = 4;
  s.set_border(1, theme::color(t, T::BorderDefault));
  s.background = theme::color(t, T::BgSurface);
  s.cursor = theme::Cursor::Pointer;
  StyleRecord& hover = s.hover.edit();
  hover.background = theme::color(t, T::BgHover);
  hover.color = theme::color(t, T::TextPrimary);
  // Keeps the resting border's width of 1, so hovering changes the colour and not the chip's size.
  hover.set_border(1, theme::color(t, T::BorderFocus));
  return s;
}

theme::StyleRecord weekday_row_style() {
  theme::StyleRecord s;
  s.padding.bottom = 4;
  return s;
}

theme::StyleRecord weekday_cell_style() {
  StyleRecord s;
  s.width = Length::px(34);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

// A date can appear in two grids, once in its own month and once as a neighbour's filler: 1 April
// may also close the March grid. Requiring in_month marks it only in its own.
theme::StyleRecord day_cell_style(bool in_month, bool selected) {
  // Only days of the month shown light up under the pointer.
  return theme::segment_button_style(in_month && selected, in_month);
}

theme::StyleRecord footer_style() {
  StyleRecord s;
  s.margin.top = 10;
  s.padding.top = 10;
  s.border_top = {1, theme::color(T::BorderSubtle)};
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord month_gap_style() {
  StyleRecord s;
  s.width = Length::px(20);
  // The minimum keeps the empty column from collapsing when room is short.
  s.min_width = Length::px(20);
  return s;
}

}  // namespace vek::app::chart_calendar_overlay
