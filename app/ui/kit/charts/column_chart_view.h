#pragma once
// The grouped column chart. Its data is fixed when it is built; a page with new data
// builds a new view.

#include "app/logic/kit/charts/column_chart.h"
#include "app/ui/kit/charts/chart_widget.h"

namespace vek::app::ui::charts {

class ColumnChartView final : public ChartWidget {
  Q_OBJECT

 public:
  explicit ColumnChartView(app::charts::ColumnChart chart, QWidget* parent = nullptr);

 protected:
  app::charts::Scene build_scene(const app::charts::ChartLook& look,
                                 const app::charts::MeasureText& measure) override;

 private:
  app::charts::ColumnChart chart_;
};

}  // namespace vek::app::ui::charts
