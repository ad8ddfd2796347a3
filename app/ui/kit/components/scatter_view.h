#pragma once
// The comparables scatter as a painted view. The builder owns the data and hovered-index
// signals; a press and release on a point hands its label to the click callback.

#include <functional>
#include <optional>
#include <string>

#include "app/logic/kit/components/scatter.h"
#include "app/ui/kit/charts/chart_widget.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

class ScatterView final : public charts::ChartWidget {
  Q_OBJECT

 public:
  ScatterView(reactive::Signal<app::components::ScatterData> data,
              reactive::Signal<std::optional<size_t>> hovered,
              std::function<void(const std::string&)> on_click = {}, QWidget* parent = nullptr);

 protected:
  app::charts::Scene build_scene(const app::charts::ChartLook& look,
                                 const app::charts::MeasureText& measure) override;
  bool on_pointer_move(app::charts::Point p) override;
  bool on_pointer_leave() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  reactive::Signal<app::components::ScatterData> data_;
  reactive::Signal<std::optional<size_t>> hovered_;
  std::function<void(const std::string&)> on_click_;
  app::components::ScatterPointer pointer_;
};

}  // namespace vek::app::ui::components
