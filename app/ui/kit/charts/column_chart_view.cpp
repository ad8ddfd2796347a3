/*
 * Draws from data held since construction, handing it with the widget's current size and the base
 * class's `hover_` to the scene builder each time, so no layout is kept here.
 */
#include "app/ui/kit/charts/column_chart_view.h"

namespace vek::app::ui::charts {

ColumnChartView::ColumnChartView(app::charts::ColumnChart chart, QWidget* parent)
    : ChartWidget(parent), chart_(std::move(chart)) {
  setObjectName(QStringLiteral("vek::views::charts::column_chart::ColumnChartView"));
}

app::charts::Scene ColumnChartView::build_scene(const app::charts::ChartLook& look,
                                                const app::charts::MeasureText& measure) {
  return app::charts::column_chart_scene(chart_, width(), height(), hover_, look, measure);
}

}  // namespace vek::app::ui::charts
