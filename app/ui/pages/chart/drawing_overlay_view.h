#pragma once
// The drawing overlay over a chart pane's plot: it takes the pointer while no drawing tool is
// active, hands each event to the overlay's logic and passes on what that does not stop (the
// pointer's moves to the chart below, a secondary press off any drawing to the pane's frame).
// It paints only the date-range band and the selection rectangle.

#include <QPointer>

#include "app/logic/pages/chart/drawing_overlay.h"
#include "app/ui/kit/charts/chart_widget.h"

namespace vek::app::ui::chart {

class DrawingOverlay final : public charts::ChartWidget {
 public:
  // `below` receives the moves and leaves the overlay passes on.
  DrawingOverlay(app::drawing_overlay::Overlay overlay, QWidget* below, reactive::Signal<bool> takes_pointer);

  const app::drawing_overlay::Overlay& overlay() const { return o_; }

 protected:
  app::charts::Scene build_scene(const app::charts::ChartLook& look,
                                 const app::charts::MeasureText& measure) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  app::drawing_overlay::PointerEvent pointer(const QMouseEvent* event) const;
  void pass_on(QMouseEvent* event);

  app::drawing_overlay::Overlay o_;
  QPointer<QWidget> below_;
};

}  // namespace vek::app::ui::chart
