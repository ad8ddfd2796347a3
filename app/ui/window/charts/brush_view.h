#pragma once
// The range brush strip as a widget: it paints the strip's scene and hands the pointer to
// the strip's handlers. The press takes Qt's implicit grab, so a drag keeps its moves and
// its release when the pointer leaves the strip.

#include "app/logic/window/charts/brush.h"
#include "app/ui/kit/charts/chart_widget.h"

namespace vek::app::ui::chart {

class BrushStripView final : public charts::ChartWidget {
  Q_OBJECT

 public:
  BrushStripView(reactive::Signal<app::brush::SharedBrushData> data, reactive::Signal<core::TimeRange> range,
                 QWidget* parent = nullptr);

  // The creator's optional signals; set before the strip is shown.
  app::brush::BrushStrip& strip() { return strip_; }

 protected:
  app::charts::Scene build_scene(const app::charts::ChartLook& look,
                                 const app::charts::MeasureText& measure) override;
  bool on_pointer_move(app::charts::Point p) override;
  bool on_pointer_leave() override;
  void on_resize(double width, double height) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  app::brush::BrushStrip strip_;
};

}  // namespace vek::app::ui::chart
