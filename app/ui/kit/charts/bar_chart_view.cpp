/*
 * Feeds a bar chart from two reactive signals. An effect made in the constructor reads both,
 * converts the items and stores the result through update_entries, which asks for a repaint. The
 * paint then reaches build_scene, which draws from the stored entries and does not read the
 * signals.
 */
#include "app/ui/kit/charts/bar_chart_view.h"

#include <QPointer>

#include "app/logic/kit/charts/bar_feed.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::charts {

BarChartView::BarChartView(reactive::Signal<std::vector<app::charts::TreemapItem>> items,
                           reactive::Signal<bool> rows, QWidget* parent)
    : ChartWidget(parent) {
  setObjectName(QStringLiteral("vek::views::charts::bar_chart::BarChartView"));
  QPointer<BarChartView> guard(this);
  toolkit::scope_of(this).run([&] {
    reactive::create_effect([guard, items, rows] {
      // Once either signal is disposed, the last entries stay on screen.
      if (!items.is_alive() || !rows.is_alive()) return;
      const bool mode = rows.get();
      auto entries = app::charts::bar_entries(items.get());
      if (guard) guard->update_entries(std::move(entries), mode);
    });
  });
}

void BarChartView::update_entries(std::vector<app::charts::BarEntry> entries, bool rows) {
  entries_ = std::move(entries);
  rows_ = rows;
  update();
}

app::charts::Scene BarChartView::build_scene(const app::charts::ChartLook& look,
                                             const app::charts::MeasureText& measure) {
  return app::charts::bar_chart_scene(entries_, rows_, width(), height(), hover_, look, measure);
}

}  // namespace vek::app::ui::charts
