/*
 * Builds the views of a card that shows margin histories above a table of ratios. margins_card
 * turns the periods into one margin set and hands it either to overlay_area, for a single chart
 * with a legend, or to trend_area, which asks margin_history_row for one row per series with
 * points. Legend entries and trend rows both take their colour from the series' index in that set.
 * The signals are created in the scope of the view that shows them and filled once, so changed
 * inputs need a new card.
 */
#include "app/ui/pages/security/research/margins_card_view.h"

#include <memory>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/security/research/card_styles.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/security/research/margin_row.h"
#include "app/logic/pages/security/research/margins.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/components/pictures.h"
#include "app/ui/kit/components/segmented_control.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/window/security/shared_views_view.h"

namespace vek::app::ui::security::research {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

View* overlay_area(const app::security::research::MarginSet& margins) {
  // An empty result means there is nothing to plot, so a placeholder is returned before any
  // container is created.
  std::optional<app::charts::ChartSpec> spec = app::security::research::overlay_chart(margins);
  if (!spec) return placeholder_label(std::string(app::security::research::kNoMarginHistory));
  View* column = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(8); });
  View* chart_box = ui::toolkit::box(Axis::Row, app::security::margins::chart_area_style);
  // Declared outside the lambda so that ChartArea can take it afterwards; created inside run so
  // that it belongs to the scope of chart_box. The spec is moved into shared storage there, so
  // *spec must not be read below this point. The legend reads margins instead.
  ui::charts::SpecSignal signal;
  chart_box->scope().run([&] {
    signal = reactive::create_signal(std::shared_ptr<const app::charts::ChartSpec>(
        std::make_shared<const app::charts::ChartSpec>(std::move(*spec))));
  });
  chart_box->add(new ui::charts::ChartArea(signal, {}));
  column->add(chart_box);
  View* legend = ui::toolkit::box(Axis::Flow, app::security::research::legend_row_style);
  // Covers the whole set, including a series without points, which trend_area would skip.
  for (size_t i = 0; i < margins.size(); ++i)
    legend->add(
        ui::components::legend_item(ui::toolkit::text_of(margins[i].label), app::theme::series_color(i)));
  column->add(legend);
  return column;
}

View* trend_area(const app::security::research::MarginSet& margins, const std::string& caption) {
  // Stays null until the first series with points turns up. Null after the loop therefore means
  // that all were empty, and the placeholder replaces the caption as well as the rows.
  View* column = nullptr;
  for (size_t i = 0; i < margins.size(); ++i) {
    // Skipping keeps i tied to the set and not to the row count: if series 0 is empty, series 1
    // becomes the first row but still gets series_color(1), the colour its legend entry has in the
    // overlay.
    if (margins[i].points.empty()) continue;
    if (!column) {
      column = ui::toolkit::box(Axis::Column, app::security::research::trend_column_style);
      auto* named = ui::toolkit::label(caption, app::theme::caption_secondary_style);
      named->setObjectName(QStringLiteral("margin-trend-caption"));
      column->add(named);
    }
    column->add(margin_history_row(margins[i].label, margins[i].points, app::theme::series_color(i)));
  }
  return column ? column : placeholder_label(std::string(app::security::research::kNoMarginHistory));
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

// Text, sparkline data and the sign of the change are worked out once in the model; the rest lays
// them out as cells from left to right. The model is a local, so whatever a closure needs later is
// captured by value.
View* margin_history_row(std::string_view label, std::span<const core::growth::DatedValue> points,
                         core::theme::Color colour) {
  const app::security::research::MarginRow model = app::security::research::margin_row(label, points, colour);
  View* row = ui::toolkit::box(Axis::Row, app::security::research::margin_row_style);
  row->setObjectName(QStringLiteral("margin-history-row"));
  row->add(
      ui::toolkit::box(Axis::Row, [colour] { return app::security::research::margin_swatch_style(colour); }));
  row->add(ui::toolkit::label(label, [] {
    return app::security::research::margin_label_style(app::security::research::kMarginLabelWidth);
  }));
  View* spark_cell = ui::toolkit::box(Axis::Row, app::security::margins::trend_sparkline_cell_style);
  reactive::Signal<app::components::AreaSparklineData> spark;
  spark_cell->scope().run([&] { spark = reactive::create_signal(model.sparkline); });
  auto* sparkline = new ui::components::AreaSparklineView(spark);
  sparkline->setFixedHeight(static_cast<int>(app::security::research::kMarginSparkHeight));
  spark_cell->add(sparkline);
  row->add(spark_cell);
  View* value_cell = ui::toolkit::box(Axis::Row, app::security::margins::trend_value_cell_style);
  value_cell->add(ui::toolkit::label(model.value_text, app::security::research::margin_value_style));
  row->add(value_cell);
  View* change_cell = ui::toolkit::box(Axis::Row, app::security::margins::trend_change_cell_style);
  // Toned by the change as written: one that reads "0.0 pts" is neither up nor down.
  const std::optional<double> shown =
      model.change ? std::optional<double>(model.change_sign) : std::optional<double>();
  // The style gets the model's sign, or an empty optional when there is no change at all, so a
  // missing change stays distinct from a zero one.
  change_cell->add(ui::toolkit::label(
      model.change_text, [shown] { return app::security::research::margin_change_style(shown); }));
  row->add(change_cell);
  // The closure holds its own copy of the text because it runs when the tooltip opens, long after
  // model has gone out of scope.
  new ui::toolkit::TooltipController(
      row, [text = model.tooltip] { return ui::components::tooltip_text(ui::toolkit::text_of(text)); },
      std::chrono::milliseconds(app::security::research::kMarginTooltipDelayMs), true);
  return row;
}

// Without periods the bare placeholder is returned, so the result then has neither the
// "margins-card" name nor a table.
View* margins_card(const MarginsCardInput& input) {
  if (input.periods.empty()) return placeholder_label(std::string(app::security::research::kNoFundamentals));
  View* card = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(14); });
  card->setObjectName(QStringLiteral("margins-card"));
  const app::security::research::MarginSet margins =
      app::security::research::margin_series(input.periods, input.window, input.cadence);
  // The caption names the cadence and window, and is worked out for the trend form alone; the
  // overlay has no caption.
  card->add(input.overlay
                ? overlay_area(margins)
                : trend_area(margins, app::security::research::trend_caption(input.cadence, input.window)));
  // The table is computed from the periods again and not from the margin set, so it appears below
  // both forms, even when the area above shows a placeholder. The overview may be null here, as it
  // is by default, and is passed on as it is.
  card->add(ui::components::mini_table(
      app::security::research::ratio_table(
          app::security::research::ratio_rows(input.periods, input.overview, input.window), input.window,
          input.table_context),
      input.clipboard));
  return card;
}

}  // namespace vek::app::ui::security::research
