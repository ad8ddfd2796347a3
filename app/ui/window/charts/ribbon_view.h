#pragma once
// The event ribbon as a widget: it paints the ribbon's scene, reports the events under the
// pointer through the ribbon's outputs and opens a clicked filing's document.

#include <functional>
#include <memory>
#include <string>

#include "app/logic/window/charts/ribbon.h"
#include "app/ui/kit/charts/chart_widget.h"

namespace vek::app::platform {
class Opener;
}

namespace vek::app::ui::chart {

class RibbonView final : public charts::ChartWidget {
  Q_OBJECT

 public:
  // `now` gives UTC Unix seconds; links open through `opener` (none: they are not opened).
  RibbonView(reactive::Signal<app::ribbon::SharedRibbonData> data,
             std::optional<reactive::Signal<std::optional<app::events_store::EventMarker>>> hovered_event,
             std::shared_ptr<app::platform::Opener> opener, std::function<double()> now,
             QWidget* parent = nullptr);

  // The creator may set `hovered_group`, or replace how links open (tests), before showing it.
  app::ribbon::Ribbon& ribbon() { return ribbon_; }

 protected:
  app::charts::Scene build_scene(const app::charts::ChartLook& look,
                                 const app::charts::MeasureText& measure) override;
  bool on_pointer_move(app::charts::Point p) override;
  bool on_pointer_leave() override;
  void on_resize(double width, double height) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  app::ribbon::Ribbon ribbon_;
};

}  // namespace vek::app::ui::chart
