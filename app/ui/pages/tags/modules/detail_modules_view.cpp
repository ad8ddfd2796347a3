/*
 * Builds card bodies as view trees from the values or signals handed in. Earnings and notes are
 * drawn once from their data, while the performance body stays live: history and range feed an
 * effect that computes a chart spec into a signal of its own, which the chart and the hash
 * property read. The range chips write a range signal and the performance body reads one, so both
 * must be given the same signal for a chip to change the chart.
 */
#include "app/ui/pages/tags/modules/detail_modules_view.h"

#include <QPointer>
#include <QVariant>
#include <string>
#include <utility>

#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/tags/detail/page_model.h"
#include "app/logic/pages/tags/handlers.h"
#include "app/logic/pages/tags/modules/module_styles.h"
#include "app/logic/pages/tags/modules/tag_notes.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/tags/picker_styles.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/kit/components/chips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/tags/compare_legend_view.h"
#include "app/ui/window/security/shared_views_view.h"

namespace vek::app::ui::tags {

namespace {
namespace toolkit = ui::toolkit;
using toolkit::Axis;
using toolkit::View;

app::theme::StyleRecord full_width() {
  app::theme::StyleRecord s;
  s.width = app::theme::Length::percent(100);
  return s;
}
}  // namespace

// Captions follow the order of the list given; an empty list leaves an empty row with no
// placeholder text.
ui::toolkit::View* earnings_module(const std::vector<app::tags::MemberEarnings>& earnings) {
  View* row = toolkit::box(Axis::Flow, app::tags::earnings_row_style);
  row->setObjectName(QStringLiteral("tag-earnings"));
  for (const app::tags::MemberEarnings& e : earnings)
    row->add(ui::components::name_date_caption(e.ticker, e.date, e.days_until));
  return row;
}

// Once loaded this gives an empty view instead of null, so the status slot has a widget to hold in
// both cases.
QWidget* performance_status(bool loading) {
  if (!loading) return new ui::toolkit::View;
  return security::placeholder_label("Loading member performance\u2026");
}

// Stacks status, chart and legend in one column. Status and legend are remade when the history
// changes, while the chart widget is made once and receives new specs through its signal.
ui::toolkit::View* performance_module(reactive::Signal<std::optional<state::TagInsights>> history,
                                      reactive::Signal<app::tags::TagChartRange> range,
                                      std::function<core::Date()> today) {
  View* column = toolkit::box(Axis::Column, app::tags::performance_column_style);
  column->setObjectName(QStringLiteral("tag-performance"));

  View* status = toolkit::box(Axis::Column, full_width);
  toolkit::dyn_child(status, [history]() -> QWidget* {
    const bool loading = !history.get().has_value();
    return reactive::untrack([&] { return performance_status(loading); });
  });
  column->add(status);

  ui::charts::SpecSignal spec;
  // Signal and effect are created in the column's scope, which ties their life to the column. The
  // handle itself is declared outside because the chart and the hash effect below need it too.
  column->scope().run([&] {
    // The signal starts with an empty chart carrying the no-history text, so its readers find a
    // spec even before the effect has set one.
    app::charts::ChartSpec empty;
    empty.empty_text = std::string(app::tags::kNoPriceHistory);
    spec = reactive::create_signal(std::shared_ptr<const app::charts::ChartSpec>(
        std::make_shared<const app::charts::ChartSpec>(std::move(empty))));
    reactive::create_effect([history, range, spec, today = std::move(today)] {
      // Range and history are both read tracked, so a change of either computes a new spec. A
      // history that has not arrived is passed on as an empty optional, not skipped.
      const app::tags::TagChartRange r = range.get();
      auto next = history.with([&](const std::optional<state::TagInsights>& data) {
        return std::make_shared<const app::charts::ChartSpec>(app::tags::tag_chart_spec(data, r, today()));
      });
      // The write is untracked, so nothing read while the new spec is passed on counts as an input
      // of this effect.
      reactive::untrack([&] { spec.set(std::move(next)); });
    });
  });
  View* chart_box = toolkit::box(Axis::Row, app::tags::tag_chart_area_style);
  chart_box->setObjectName(QStringLiteral("tag-performance-chart"));
  chart_box->add(new ui::charts::ChartArea(spec, {}));
  // What is drawn, for checks from outside: the drawn data's hash.
  chart_box->scope().run([&] {
    // The guarded pointer turns null when the chart box is destroyed, so a late run sets no
    // property on a dead widget. A null spec reports hash 0.
    reactive::create_effect([spec, box = QPointer<QWidget>(chart_box)] {
      const uint64_t hash = spec.with([](const auto& v) { return v ? v->content_hash : 0; });
      if (box) box->setProperty("chart_hash", QVariant::fromValue<qulonglong>(hash));
    });
  });
  column->add(chart_box);

  View* legend = toolkit::box(Axis::Column, full_width);
  toolkit::dyn_child(legend, [history]() -> QWidget* {
    std::shared_ptr<const app::tags::CompareLegendKey> key;
    // Reading through with avoids copying the insights. The key stays null until data arrives, and
    // compare_legend is called with that null.
    history.with([&](const std::optional<state::TagInsights>& data) {
      if (data) key = std::make_shared<const app::tags::CompareLegendKey>(app::tags::legend_key(*data));
    });
    return reactive::untrack([&] { return compare_legend(key); });
  });
  column->add(legend);
  return column;
}

ui::toolkit::View* performance_range_chips(reactive::Signal<app::tags::TagChartRange> range) {
  View* row = toolkit::box(Axis::Row, app::tags::range_chips_style);
  row->setObjectName(QStringLiteral("tag-range-chips"));
  for (app::tags::TagChartRange r : app::tags::kTagChartRanges) {
    toolkit::TextLabel* chip = toolkit::label(app::tags::range_label(r), [range, r] {
      // Each chip's style reads the range, so a choice restyles the old and the new chip without
      // rebuilding the row. The range belongs to the caller and may end before the chips do; then
      // no chip is marked and a click changes nothing.
      return app::components::chip_style({}, range.is_alive() && range.get() == r);
    });
    chip->setObjectName(QStringLiteral("tag-range-%1").arg(toolkit::text_of(app::tags::range_label(r))));
    chip->set_on_click([range, r] {
      if (range.is_alive()) range.set(r);
      return app::components::EventFlow::Stop;
    });
    row->add(chip);
  }
  return row;
}

ui::toolkit::View* member_count_caption(uint64_t count) {
  return ui::toolkit::label(app::tags::member_count_text(count), app::theme::caption_secondary_style);
}

ui::toolkit::View* note_row(const state::AppState& s, const core::UserEvent& note) {
  View* row = toolkit::box(Axis::Column, app::tags::note_row_style);
  row->setObjectName(QStringLiteral("tag-note-row"));
  View* header = toolkit::box(Axis::Row, app::tags::note_header_style);
  // The colour is settled here against the current look and captured by value, so another pin
  // colour takes a newly built row.
  const core::theme::Color colour =
      app::charts::event_pins::resolve_pin_color(app::charts::current_look(), note.color);
  header->add(toolkit::box(Axis::Row, [colour] { return app::tags::label_dot_style(colour); }));
  header->add(toolkit::label(app::charts::event_pins::date_span_label(note.event_date, note.end_date),
                             app::theme::small_secondary_noshrink_style));
  header->add(toolkit::label(note.title, app::theme::caption_fill_text_style));
  row->add(header);
  // A note without a preview gets no second line, just its header.
  if (std::optional<std::string> preview = app::tags::note_preview(note.body))
    row->add(toolkit::label(*preview, app::theme::indented_secondary_style));
  // The click keeps the note's id, not the reference, because the list the note sits in need not
  // outlive this call.
  row->set_on_click([s, id = note.id] { return app::tags::open_note(s, id); });
  return row;
}

ui::toolkit::View* notes_module(const state::AppState& s, const core::TagId& tag,
                                std::shared_ptr<const std::vector<core::UserEvent>> notes) {
  View* body = toolkit::box(Axis::Column, app::tags::notes_body_style);
  body->setObjectName(QStringLiteral("tag-notes"));
  // A null list is treated like one with no notes for this tag: both end in the placeholder above
  // an empty column of rows.
  const std::vector<core::UserEvent> taken =
      notes ? app::tags::tag_notes(tag, *notes) : std::vector<core::UserEvent>{};
  if (taken.empty()) body->add(security::placeholder_label(std::string(app::tags::kNoTagNotes)));
  View* rows = toolkit::box(Axis::Column, full_width);
  for (const core::UserEvent& note : taken) rows->add(note_row(s, note));
  body->add(rows);
  return body;
}

ui::toolkit::View* new_note_button(const state::AppState& s, const core::TagId& tag) {
  ui::toolkit::TextLabel* button = ui::toolkit::label("+ Note", app::theme::accent_text_button_style);
  button->setObjectName(QStringLiteral("tag-add-note"));
  // State and tag are captured by value, so the button does not depend on the caller's references.
  button->set_on_click([s, tag] { return app::tags::add_tag_note(s, tag); });
  return button;
}

}  // namespace vek::app::ui::tags
