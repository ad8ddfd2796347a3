#pragma once
// The horizontal share bars, fed from a breakdown's treemap items: one effect converts the
// items and sends them with the mode whenever either changes.

#include <vector>

#include "app/logic/kit/charts/bar_chart.h"
#include "app/logic/kit/charts/treemap.h"
#include "app/ui/kit/charts/chart_widget.h"
#include "reactive/reactive.h"

namespace vek::app::ui::charts {

class BarChartView final : public ChartWidget {
  Q_OBJECT

 public:
  BarChartView(reactive::Signal<std::vector<app::charts::TreemapItem>> items, reactive::Signal<bool> rows,
               QWidget* parent = nullptr);

  // Replaces the entries and the mode.
  void update_entries(std::vector<app::charts::BarEntry> entries, bool rows);

 protected:
  app::charts::Scene build_scene(const app::charts::ChartLook& look,
                                 const app::charts::MeasureText& measure) override;

 private:
  std::vector<app::charts::BarEntry> entries_;
  bool rows_ = false;
};

}  // namespace vek::app::ui::charts
