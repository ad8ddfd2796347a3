#include "app/ui/pages/security/research/margins_card_view.h"

#include <memory>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/security/research/card_styles.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/security/research/margin_row.h"
#include "app/logic/pages/security/research/margins.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/components/pictures.h"
#include "app/ui/kit/components/segmented_control.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/window/security/shared_views_view.h"

namespace vek::app::security::research {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

View* overlay_area(const MarginSet& margins) {
  std::optional<charts::ChartSpec> spec = overlay_chart(margins);
  if (!spec) return placeholder_label(std::string(kNoMarginHistory));
  View* column = ui::toolkit::box(Axis::Column, [] { return stack_style(8); });
  View* chart_box = ui::toolkit::box(Axis::Row, margins::chart_area_style);
  ui::charts::SpecSignal signal;
  chart_box->scope().run([&] {
    signal = reactive::create_signal(std::shared_ptr<const charts::ChartSpec>(
        std::make_shared<const charts::ChartSpec>(std::move(*spec))));
  });
  chart_box->add(new ui::charts::ChartArea(signal, {}));
  column->add(chart_box);
  View* legend = ui::toolkit::box(Axis::Flow, legend_row_style);
  for (size_t i = 0; i < margins.size(); ++i)
    legend->add(ui::components::legend_item(ui::toolkit::text_of(margins[i].label), theme::series_color(i)));
  column->add(legend);
  return column;
}

View* trend_area(const MarginSet& margins) {
  View* column = nullptr;
  for (size_t i = 0; i < margins.size(); ++i) {
    if (margins[i].points.empty()) continue;
    if (!column) column = ui::toolkit::box(Axis::Column, trend_column_style);
    column->add(margin_history_row(margins[i].label, margins[i].points, theme::series_color(i)));
  }
  return column ? column : placeholder_label(std::string(kNoMarginHistory));
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

View* margin_history_row(std::string_view label, std::span<const core::growth::DatedValue> points,
                         core::theme::Color colour) {
  const MarginRow model = margin_row(label, points, colour);
  View* row = ui::toolkit::box(Axis::Row, margin_row_style);
  row->setObjectName(QStringLiteral("margin-history-row"));
  row->add(ui::toolkit::box(Axis::Row, [colour] { return margin_swatch_style(colour); }));
  row->add(ui::toolkit::label(label, [] { return margin_label_style(kMarginLabelWidth); }));
  View* spark_cell = ui::toolkit::box(Axis::Row, margins::trend_sparkline_cell_style);
  reactive::Signal<components::AreaSparklineData> spark;
  spark_cell->scope().run([&] { spark = reactive::create_signal(model.sparkline); });
  auto* sparkline = new ui::components::AreaSparklineView(spark);
  sparkline->setFixedHeight(static_cast<int>(kMarginSparkHeight));
  spark_cell->add(sparkline);
  row->add(spark_cell);
  View* value_cell = ui::toolkit::box(Axis::Row, margins::trend_value_cell_style);
  value_cell->add(ui::toolkit::label(model.value_text, margin_value_style));
  row->add(value_cell);
  View* change_cell = ui::toolkit::box(Axis::Row, margins::trend_change_cell_style);
  change_cell->add(
      ui::toolkit::label(model.change_text, [change = model.change] { return margin_change_style(change); }));
  row->add(change_cell);
  new ui::toolkit::TooltipController(
      row, [text = model.tooltip] { return ui::components::tooltip_text(ui::toolkit::text_of(text)); },
      std::chrono::milliseconds(kMarginTooltipDelayMs), true);
  return row;
}

View* margins_card(const MarginsCardInput& input) {
  if (input.periods.empty()) return placeholder_label(std::string(kNoFundamentals));
  View* card = ui::toolkit::box(Axis::Column, [] { return stack_style(14); });
  card->setObjectName(QStringLiteral("margins-card"));
  const MarginSet margins = margin_series(input.periods, input.window, input.cadence);
  card->add(input.overlay ? overlay_area(margins) : trend_area(margins));
  const std::optional<core::Decimal> roa =
      input.overview ? input.overview->return_on_assets : std::optional<core::Decimal>();
  card->add(ui::components::mini_table(
      ratio_table(ratio_rows(input.periods, roa, input.window), input.window, input.table_context),
      input.clipboard));
  return card;
}

}  // namespace vek::app::security::research
