/*
 * Builds the price chart module's controls, its chart body and the note line below the chart. The
 * header's chips write the signals they are given, and the body passes its inputs, with a chart
 * signal and a note signal of its own, to price_chart_refresh. The chart area and the note line
 * hold those two signals, so new data reaches them without the body being built again.
 */
#include "app/ui/pages/security/price_chart_view.h"

#include <memory>

#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/kit/charts/toggle_chip_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/style_views.h"

namespace vek::app::ui::security {

namespace {
using app::theme::StyleRecord;
using ui::toolkit::Axis;
using ui::toolkit::View;

StyleRecord centred_row(double gap) {
  StyleRecord s;
  s.align_items = app::theme::AlignItems::Center;
  s.column_gap = gap;
  s.row_gap = gap;
  return s;
}

// Without the zero shrink a tight parent could press the chart below its 340 px.
StyleRecord body_style() {
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.height = app::theme::Length::px(340);
  s.flex_shrink = 0;
  return s;
}
}  // namespace

ui::toolkit::View* price_chart_header(reactive::Signal<bool> held, reactive::Signal<bool> trade_markers,
                                      reactive::Signal<app::security::PriceChartRange> range) {
  // The chips move under the Events chip when the card is too narrow for both.
  View* row = ui::toolkit::box(Axis::Flow, [] {
    app::theme::StyleRecord s = centred_row(8);
    s.flex_wrap = app::theme::FlexWrap::Wrap;
    return s;
  });
  row->setObjectName(QStringLiteral("price-chart-controls"));
  auto* events = new View(Axis::Row);
  ui::toolkit::dyn_child(events, [held, trade_markers]() -> QWidget* {
    // The held flag is the one tracked read: selling the last shares removes the chip, while
    // toggling the markers does not rebuild it.
    if (!held.get()) return nullptr;
    return reactive::untrack(
        [&] { return ui::charts::events_toggle_chip(trade_markers, QStringLiteral("price-chart-events")); });
  });
  row->add(events);
  View* chips = ui::toolkit::box(Axis::Row, [] {
    app::theme::StyleRecord s = centred_row(2);
    // Keeps the range chips at their full width, so the group wraps as a whole instead of being
    // squeezed.
    s.flex_shrink = 0;
    return s;
  });
  for (const app::security::PriceChartRange code : app::security::kPriceChartRanges) {
    auto* chip = option_chip(app::security::price_range_label(code), range, code);
    chip->setObjectName(QStringLiteral("price-range-") +
                        ui::toolkit::text_of(app::security::price_range_label(code)));
    chips->add(chip);
  }
  row->add(chips);
  return row;
}

ui::toolkit::View* price_chart_body(const app::security::PriceChartInputs& inputs) {
  View* box = ui::toolkit::box(Axis::Column, body_style);
  box->setObjectName(QStringLiteral("price-chart"));
  app::security::SpecSignal spec;
  app::security::NoteSignal note;
  box->scope().run([&] {
    // Both signals must exist before the refresh receives them. The chart starts with the
    // no-history text, so it has something to show before any prices arrive.
    spec = reactive::create_signal(std::make_shared<const app::charts::ChartSpec>(
        app::security::text_spec(app::security::kNoPriceHistory)));
    note = reactive::create_signal<std::optional<std::string>>(std::nullopt);
    app::security::price_chart_refresh(inputs, spec, note);
  });
  auto* chart = new ui::charts::ChartArea(spec, {});
  chart->setObjectName(QStringLiteral("price-chart-area"));
  chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  box->add(chart);
  box->add(split_note_line(note));
  return box;
}

ui::toolkit::View* split_note_line(app::security::NoteSignal note) {
  auto* host = new View(Axis::Row);
  host->setObjectName(QStringLiteral("price-chart-split-note"));
  // The host stays in the layout; just the label inside it comes and goes with the note.
  ui::toolkit::dyn_child(host, [note]() -> QWidget* {
    const std::optional<std::string> text = note.get();
    if (!text) return nullptr;
    return ui::toolkit::label(*text, app::theme::caption_secondary_style);
  });
  return host;
}

}  // namespace vek::app::ui::security
