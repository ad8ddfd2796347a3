// The chart's date ranges: the date-range row (normal, editing a text that is no date,
// narrow), the range menu with a preset and with a custom range, the range calendar open
// for each end over the M portfolio's first buy, and the Baseline anchor rows.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/chart/chart_calendar_overlay.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/pages/chart/anchor_rows_view.h"
#include "app/ui/pages/chart/calendar_overlay_view.h"
#include "app/ui/pages/chart/date_range_row_view.h"
#include "app/ui/pages/chart/shell/range_panel_view.h"
#include "bench/support/portfolio.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace chart_ranges_parts {

using core::TimeRange;
using K = TimeRange::Kind;
namespace dri = app::date_range_inputs;
namespace cal = app::chart_calendar_overlay;

// Builds the date as given, with no check here that the day exists. The bad date 2024-02-30 used
// further down goes to an editor as text and does not pass through this function.
core::Date ymd(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// A fixed today keeps the pictures the same from day to day.
const core::Date kToday = ymd(2025, 2, 14);
// A function and not just the constant, because the date row, the range menu and the calendar each
// take their today as something to call.
core::Date today() { return kToday; }

// The ends are stored in the order given, start first; nothing here swaps them if a is later than
// b.
TimeRange custom(core::Date a, core::Date b) { return TimeRange{K::Custom, a, b}; }

// The M portfolio's earliest buy.
core::Date first_buy() {
  // The portfolio is generated once, on the first call, and the date is kept for later calls: both
  // calendar pictures ask for it.
  static const core::Date date = [] {
    const bench::Portfolio gen = bench::generate(bench::Size::M);
    std::optional<core::Date> first;
    for (const core::Transaction& t : gen.transactions) {
      // The scan does not rely on the transactions being sorted: it keeps the smallest trade date
      // among the buys and passes over other kinds. Buys on 2024-03-05, 2024-01-10 and 2024-02-01
      // would leave 2024-01-10.
      if (t.kind == core::TransactionKind::Buy && (!first || t.trade_date < *first)) first = t.trade_date;
    }
    // With no buy at all, the fixed today is the fallback.
    return first.value_or(kToday);
  }();
  return date;
}

// Puts the widget in a box whose width and least width are equal, so that a crowded flow does not
// shrink the box. The widget itself is not resized here, which lets the 300 px picture show how
// the row copes with a narrow box.
QWidget* sized(QWidget* w, int width) {
  auto* box = new toolkit::View(toolkit::Axis::Row);
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(width);
  s.min_width = app::theme::Length::px(width);
  box->set_layer(0, s);
  box->add(w);
  return box;
}

// Each call makes its own signals, so one picture cannot change another. Without a start text the
// row is left as built; the range callback does nothing.
QWidget* row(TimeRange range, std::optional<std::string> start_text = std::nullopt) {
  auto preview = reactive::create_signal(std::optional<std::pair<double, double>>{});
  auto* view = chart::date_range_row(
      reactive::create_signal(range), reactive::create_signal(state::CalendarTarget::None), preview,
      [](const TimeRange&) {}, today);
  if (start_text) {
    // The field is looked up by its object name. If no text input has that name, the picture shows
    // an unedited row and nothing reports it.
    if (auto* field = view->findChild<components::TextInput*>(QStringLiteral("range-start-field"))) {
      // The text goes straight into the editor and not through the range signal, since a range
      // carries dates and February 2024 ends on the 29th. The states are pinned so the field looks
      // edited without real input.
      field->editor()->setText(QString::fromStdString(*start_text));
      field->pin_states(toolkit::ViewStates{false, false, true, false});
    }
  }
  return view;
}

// The range goes into two separate signals, one for the menu and one for its date row. Both start
// from the same value, so the marked preset and the dates agree.
QWidget* panel(TimeRange range) {
  chart::DateRowInputs inputs{reactive::create_signal(range),
                              reactive::create_signal(state::CalendarTarget::None),
                              reactive::create_signal(std::optional<std::pair<double, double>>{}),
                              today,
                              {},
                              {}};
  return sized(chart::range_panel([](int64_t, const TimeRange&, bool) {}, reactive::create_signal(range),
                                  inputs, app::chart_shell::PresetContext{}),
               380);
}

QWidget* calendar(state::CalendarTarget target) {
  cal::CalendarSignals c;
  c.target = reactive::create_signal(target);
  c.range = reactive::create_signal(custom(first_buy(), ymd(2025, 1, 31)));
  c.on_pick = reactive::create_signal(cal::OnPick{});
  c.transaction_rows = reactive::create_signal(state::TransactionRows());
  c.today = today;
  auto month = reactive::create_signal(std::optional<core::Date>());
  // Target, range and today are filled in first, because this call gets them through c. The month
  // signal starts empty, and the same signal then goes to the panel.
  cal::place_visible_month(c, month);
  return chart::calendar_panel(c, month);
}

// The flag picks the exact date row or the value row. The text is a plain starting string that is
// not parsed here, so an empty one gives the empty picture.
QWidget* anchor(bool date, std::string text) {
  chart::AnchorCommit commit{reactive::create_signal(std::move(text)), nullptr, nullptr};
  return sized(date ? chart::anchor_date_row(commit) : chart::anchor_value_row(commit), 300);
}

}  // namespace chart_ranges_parts
}  // namespace

void chart_ranges_sheet(toolkit::View& page) {
  using namespace chart_ranges_parts;
  auto* rows = section(QStringLiteral("Date-range row"));
  auto* rows_flow = flow(24, 14);
  rows_flow->add(captioned(QStringLiteral("custom 2024-01-10 to 2024-03-20"),
                           row(custom(ymd(2024, 1, 10), ymd(2024, 3, 20)))));
  // A preset carries its kind and leaves both dates blank. The day in the caption is written by
  // hand and has to match kToday.
  rows_flow->add(captioned(QStringLiteral("1Y on 2025-02-14"), row(TimeRange{K::Year1, {}, {}})));
  rows_flow->add(captioned(QStringLiteral("editing the start: 2024-02-30 is no date"),
                           row(custom(ymd(2024, 1, 10), ymd(2024, 3, 20)), "2024-02-30")));
  rows_flow->add(captioned(QStringLiteral("in 300 px: the row keeps its width"),
                           sized(row(TimeRange{K::All, {}, {}}), 300)));
  rows->add(rows_flow);
  page.add(rows);

  auto* panels = section(QStringLiteral("Range menu"));
  auto* panels_flow = flow(24, 14, app::theme::AlignItems::Start);
  panels_flow->add(captioned(QStringLiteral("1Y marked"), panel(TimeRange{K::Year1, {}, {}})));
  panels_flow->add(captioned(QStringLiteral("custom: no preset marked"),
                             panel(custom(ymd(2024, 1, 10), ymd(2024, 3, 20)))));
  panels->add(panels_flow);
  page.add(panels);

  // The end date in this heading repeats the one set in calendar(); change them together.
  auto* calendars = section(QStringLiteral("Range calendar: the M portfolio's first buy to 2025-01-31"));
  auto* calendars_flow = flow(24, 14, app::theme::AlignItems::Start);
  calendars_flow->add(captioned(QStringLiteral("picking the start"), calendar(state::CalendarTarget::Start)));
  calendars_flow->add(captioned(QStringLiteral("picking the end"), calendar(state::CalendarTarget::End)));
  calendars->add(calendars_flow);
  page.add(calendars);

  auto* anchors = section(QStringLiteral("Baseline anchor rows"));
  auto* anchors_flow = flow(24, 14);
  anchors_flow->add(captioned(QStringLiteral("exact date, empty"), anchor(true, "")));
  anchors_flow->add(captioned(QStringLiteral("exact date, typed"), anchor(true, "2024-03-05")));
  anchors_flow->add(captioned(QStringLiteral("value, empty"), anchor(false, "")));
  anchors_flow->add(captioned(QStringLiteral("value, typed"), anchor(false, "100.00")));
  anchors->add(anchors_flow);
  page.add(anchors);
}

}  // namespace vek::app::ui::gallery
