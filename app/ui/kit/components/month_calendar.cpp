/*
 * Builds a month view from toolkit widgets around one signal, the first day of the shown month.
 * The two arrows write that signal, the title follows it, and the day grid is built anew when it
 * changes, while the header and the weekday row are built once. The selected day is a plain value,
 * so a pick goes out through the callback and does not move the highlight by itself.
 */
#include "app/ui/kit/components/month_calendar.h"

#include <memory>
#include <string>

#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

namespace {

namespace logic = app::components;
using logic::EventFlow;

// `step` counts months: -1 for the left arrow, 1 for the right. The handler reads the month at the
// time of the click, so repeated clicks add up.
toolkit::TextLabel* month_arrow(const char* glyph, reactive::Signal<Date> shown, int step) {
  auto* arrow = new toolkit::TextLabel(QString::fromUtf8(glyph));
  toolkit::bind(arrow, [] { return logic::month_arrow_style(); });
  arrow->set_on_click([shown, step] {
    // A step past the representable dates leaves the month as it is.
    if (const auto next = logic::step_month(shown.get_untracked(), step)) shown.set(*next);
    return EventFlow::Stop;
  });
  return arrow;
}

}  // namespace

toolkit::View* day_cells(Date shown, Date selected,
                         std::shared_ptr<const std::function<void(Date)>> on_select, DayStyle day_style) {
  if (!day_style) day_style = logic::day_box_style;
  auto* grid = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(grid, [] { return logic::day_row_style(); });
  // The cells come as one flat run, seven to a week: week 2, day 3 is cell 17. Six rows are built
  // for every month, so the grid keeps its row count.
  const auto cells = logic::day_cells(shown);
  for (size_t week = 0; week < 6; ++week) {
    auto* row = new toolkit::View(toolkit::Axis::Row);
    toolkit::bind(row, [] { return logic::day_row_style(); });
    for (size_t d = 0; d < 7; ++d) {
      const logic::DayCell cell = cells[week * 7 + d];
      const bool is_selected = logic::day_selected(cell, selected);
      auto* box = new toolkit::View(toolkit::Axis::Row);
      toolkit::bind(box, [cell, is_selected, day_style] { return day_style(cell.in_month, is_selected); });
      auto* label = new toolkit::TextLabel(QString::fromStdString(logic::day_label(cell.date)));
      toolkit::bind(label, [cell, is_selected] {
        return app::theme::selected_caption_text_style(cell.in_month, is_selected);
      });
      label->set_alignment(Qt::AlignCenter);
      box->add(label);
      // `on_select` is dereferenced at the click, so the pointer must not be null.
      box->set_on_click([cell, on_select] { return logic::pick_day(cell, *on_select); });
      row->add(box);
    }
    grid->add(row);
  }
  return grid;
}

toolkit::View* month_calendar(Date initial, Date selected, std::function<void(Date)> on_select) {
  auto* calendar = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(calendar, [] { return logic::month_calendar_style(); });
  // The day is cut to the 1st, so 31 March is held as 1 March: every month has a 1st, and a step
  // never starts from a day the next month lacks.
  auto shown = calendar->scope().run(
      [&] { return reactive::create_signal(Date{initial.year() / initial.month() / std::chrono::day{1}}); });
  auto pick = std::make_shared<const std::function<void(Date)>>(std::move(on_select));

  auto* header = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(header, [] { return logic::month_header_style(); });
  header->add(month_arrow("\u2039", shown, -1));
  auto* title = new toolkit::TextLabel;
  toolkit::bind(title, [] { return app::theme::centered_hint_style(); });
  toolkit::bind_text(title, [shown] { return logic::month_title(shown.get()); });
  title->set_alignment(Qt::AlignCenter);
  header->add(title);
  header->add(month_arrow("\u203a", shown, 1));
  calendar->add(header);

  auto* weekdays = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(weekdays, [] { return logic::weekday_row_style(); });
  for (size_t i = 0; i < 7; ++i) {
    auto* box = new toolkit::View(toolkit::Axis::Row);
    toolkit::bind(box, [] { return logic::weekday_box_style(); });
    auto* letter = new toolkit::TextLabel(QString::fromStdString(std::string(logic::weekday_initial(i))));
    toolkit::bind(letter, [] { return app::theme::caption_secondary_style(); });
    letter->set_alignment(Qt::AlignCenter);
    box->add(letter);
    weekdays->add(box);
  }
  calendar->add(weekdays);

  auto* days = new toolkit::View(toolkit::Axis::Column);
  // Only `shown` is tracked here: signals read while the grid is being built must not make it
  // build again.
  toolkit::dyn_child(days, [shown, selected, pick]() -> QWidget* {
    const Date month = shown.get();
    return reactive::untrack([&] { return day_cells(month, selected, pick); });
  });
  calendar->add(days);
  return calendar;
}

}  // namespace vek::app::ui::components
