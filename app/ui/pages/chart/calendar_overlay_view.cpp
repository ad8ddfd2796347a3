/*
 * Builds the range calendar's panel and the window layer that holds it. The layer is built once
 * and stays; its style hides it while the target signal is None, so opening and closing are writes
 * to that signal. The panel's title, month names and day grids are bound to the calendar's signals
 * and follow them, while clicks go to the chart_calendar_overlay functions, which change the
 * state. The signals are copied by handle out of the chart and portfolio state, so both sides
 * share them.
 */
#include "app/ui/pages/chart/calendar_overlay_view.h"

#include <QKeyEvent>
#include <memory>
#include <string>

#include "app/logic/kit/chart_shell/control_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/ui/kit/components/month_calendar.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/layer.h"

namespace vek::app::ui::chart {

namespace {
namespace cal = app::chart_calendar_overlay;
using app::components::EventFlow;

toolkit::TextLabel* text_button(const char* name, const char* text,
                                std::function<app::theme::StyleRecord()> style,
                                std::function<EventFlow()> on_click) {
  auto* b = toolkit::label(text, std::move(style));
  b->setObjectName(QString::fromUtf8(name));
  b->set_alignment(Qt::AlignCenter);
  b->set_on_click(std::move(on_click));
  return b;
}

// Called once for each of the two months, so a change to the cells here moves both halves
// together.
toolkit::View* weekday_header() {
  auto* row = toolkit::box(toolkit::Axis::Row, [] { return app::components::day_row_style(); });
  for (size_t i = 0; i < 7; ++i) {
    auto* cell = toolkit::box(toolkit::Axis::Row, cal::weekday_cell_style);
    auto* letter = toolkit::label(app::components::weekday_initial(i), app::theme::caption_secondary_style);
    letter->set_alignment(Qt::AlignCenter);
    cell->add(letter);
    row->add(cell);
  }
  return row;
}

// Used between the weekday headers as well as between the day grids; the two must stay equal or
// the letters drift off their columns.
toolkit::View* month_gap() { return toolkit::box(toolkit::Axis::Row, cal::month_gap_style); }

// The grid of one month: the landed day cells in the calendar's 34 px look.
QWidget* month_grid(const cal::CalendarSignals& c, core::Date month, core::Date selected) {
  // Each day is passed on with a flag saying whether it belongs to this grid's month. In the grid
  // for June 2024, 30 June gives true and 1 July, a day of the next month, gives false. The year
  // is compared too, so that December 2023 is not taken for December 2024.
  auto pick = std::make_shared<const std::function<void(app::components::Date)>>(
      [c, month](app::components::Date day) {
        cal::pick_day(
            c, app::components::DayCell{day, day.year() == month.year() && day.month() == month.month()});
      });
  return components::day_cells(month, selected, pick, cal::day_cell_style);
}
}  // namespace

toolkit::View* calendar_panel(const app::chart_calendar_overlay::CalendarSignals& c,
                              app::chart_calendar_overlay::VisibleMonth visible_month) {
  namespace cal = app::chart_calendar_overlay;
  auto* panel = toolkit::box(toolkit::Axis::Column, cal::panel_style);
  panel->setObjectName(QStringLiteral("range-calendar-panel"));
  // Stops clicks on the panel's empty parts from reaching the layer behind, where a click closes
  // the calendar.
  panel->set_on_click([] { return EventFlow::Stop; });

  auto* title = toolkit::label("", app::chart_shell::caption_tertiary_bottom4_style);
  title->setObjectName(QStringLiteral("range-calendar-title"));
  // Captures the target signal alone and reads it in the binding, so the one panel changes its
  // title when the other bound is picked.
  toolkit::bind_text(title, [target = c.target] { return cal::title_text(target.get()); });
  panel->add(title);

  auto* header = toolkit::box(toolkit::Axis::Row, cal::header_style);
  header->add(text_button("range-calendar-back", "\u2039", cal::arrow_style, [c, visible_month] {
    cal::step_visible_month(c, visible_month, -1);
    return EventFlow::Stop;
  }));
  auto* titles = toolkit::box(toolkit::Axis::Row, cal::month_titles_style);
  auto* left = toolkit::label("", app::theme::centered_hint_style);
  left->set_alignment(Qt::AlignCenter);
  // Both month names are derived from shown_month, as the grids are, so the titles and the days
  // cannot show different months.
  toolkit::bind_text(left, [c, visible_month] {
    return app::components::month_title(cal::shown_month(c, visible_month.get()));
  });
  auto* right = toolkit::label("", app::theme::centered_hint_style);
  right->set_alignment(Qt::AlignCenter);
  toolkit::bind_text(
      right, [c, visible_month] { return cal::next_month_title(cal::shown_month(c, visible_month.get())); });
  titles->add(left);
  titles->add(right);
  header->add(titles);
  header->add(text_button("range-calendar-forward", "\u203a", cal::arrow_style, [c, visible_month] {
    cal::step_visible_month(c, visible_month, 1);
    return EventFlow::Stop;
  }));
  panel->add(header);

  auto* quick = toolkit::box(toolkit::Axis::Row, cal::quick_row_style);
  for (const cal::QuickRange q : cal::kQuickRanges) {
    // The temporary string behind c_str() lives until text_button returns, which has to be done
    // with the pointer by then.
    auto* chip = text_button("range-calendar-quick", std::string(cal::quick_range_label(q)).c_str(),
                             cal::quick_chip_style, [c, q] { return cal::quick_range_click(c, q); });
    quick->add(chip);
  }
  quick->add(toolkit::grow_spacer());
  panel->add(quick);

  auto* weekdays = toolkit::box(toolkit::Axis::Row, cal::weekday_row_style);
  weekdays->add(weekday_header());
  weekdays->add(month_gap());
  weekdays->add(weekday_header());
  panel->add(weekdays);

  auto* grids = new toolkit::View(toolkit::Axis::Row);
  grids->setObjectName(QStringLiteral("range-calendar-grids"));
  // The reads before untrack are the ones that rebuild the grids: the visible month, the target
  // and the range, with whatever shown_month reads.
  toolkit::dyn_child(grids, [c, visible_month]() -> QWidget* {
    const core::Date month = cal::shown_month(c, visible_month.get());
    const state::CalendarTarget target = c.target.get();
    const core::TimeRange range = c.range.get();
    // Signals read while the date is looked up and the cells are built do not become reasons to
    // rebuild; target and range are passed in as values already read.
    return reactive::untrack([&]() -> QWidget* {
      const core::Date selected = cal::selected_date(c, target, range);
      auto* pair = new toolkit::View(toolkit::Axis::Row);
      pair->add(month_grid(c, month, selected));
      pair->add(month_gap());
      // step_month may give no month; the right grid then repeats the left one instead of failing.
      // Normally a left grid of December 2024 is followed by January 2025.
      pair->add(month_grid(c, app::components::step_month(month, 1).value_or(month), selected));
      return pair;
    });
  });
  panel->add(grids);

  auto* footer = toolkit::box(toolkit::Axis::Row, cal::footer_style);
  footer->add(toolkit::grow_spacer());
  footer->add(text_button("range-calendar-cancel", "Cancel", app::chart_shell::caption_action_style,
                          [target = c.target] { return cal::close(target); }));
  panel->add(footer);
  return panel;
}

// Collects the handles the calendar needs from two state objects. `today` is stored as a function
// and not called here, because the layer is built once and a date taken now would grow old.
app::chart_calendar_overlay::CalendarSignals calendar_signals(const state::PortfolioState& portfolio,
                                                              const state::ChartState& chart) {
  app::chart_calendar_overlay::CalendarSignals c;
  c.target = chart.calendar_target;
  c.range = chart.calendar_range;
  c.on_pick = chart.calendar_on_pick;
  c.transaction_rows = portfolio.transaction_rows;
  c.today = ui_context::today;
  c.first_day = chart.calendar_first_day;
  return c;
}

toolkit::View* install_calendar_layer(QWidget* window, const state::PortfolioState& portfolio,
                                      const state::ChartState& chart) {
  // The visible month is passed apart from the other signals because it is the calendar's own
  // position, which the arrows move.
  return install_calendar_layer(window, calendar_signals(portfolio, chart), chart.calendar_month);
}

toolkit::View* install_calendar_layer(QWidget* window, const app::chart_calendar_overlay::CalendarSignals& c,
                                      app::chart_calendar_overlay::VisibleMonth visible_month) {
  namespace cal = app::chart_calendar_overlay;
  toolkit::OverlaySpec spec;
  spec.z = window::kRangeCalendarZ;
  // Escape is handled both in the overlay's spec and on the layer itself; both go through
  // escape_key, so they follow one rule.
  spec.on_key = [target = c.target](const QKeyEvent& e) {
    return cal::escape_key(target, e.key() == Qt::Key_Escape);
  };
  toolkit::View* layer = frame::add_layer(
      window, toolkit::Axis::Column,
      [target = c.target] { return cal::overlay_root_style(target.get() != state::CalendarTarget::None); },
      std::move(spec));
  layer->setObjectName(QStringLiteral("range-calendar"));
  // The layer is the backdrop: a click beside the panel closes.
  layer->set_on_click([target = c.target] { return cal::close(target); });
  layer->set_on_key(
      [target = c.target](const QKeyEvent& e) { return cal::escape_key(target, e.key() == Qt::Key_Escape); });
  // Run in the layer's scope so that the effect and the bindings made here end with the layer.
  layer->scope().run([&] {
    cal::install_visible_month_effect(c, visible_month);
    // From top to bottom: a fixed offset, the band with the panel, then a spacer that takes the
    // remaining height and so keeps the panel up. The spacers on either side of the panel centre
    // it.
    layer->add(toolkit::box(toolkit::Axis::Row, cal::band_offset_style));
    auto* band = toolkit::box(toolkit::Axis::Row, cal::band_style);
    band->add(toolkit::grow_spacer());
    band->add(calendar_panel(c, visible_month));
    band->add(toolkit::grow_spacer());
    layer->add(band);
    layer->add(toolkit::grow_spacer());
  });
  return layer;
}

}  // namespace vek::app::ui::chart
