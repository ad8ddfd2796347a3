#pragma once
// The ring chart of a breakdown. Its inputs arrive through one effect each; a primary click
// on a slice and a secondary click on a slice or sub-slice go to the host's callbacks.

#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/donut.h"
#include "app/ui/kit/charts/chart_widget.h"
#include "reactive/reactive.h"

namespace vek::app::ui::charts {

class DonutChartView final : public ChartWidget {
  Q_OBJECT

 public:
  using OnClick = std::function<void(size_t slice, bool command)>;
  using OnContextClick =
      std::function<void(size_t slice, bool is_child, size_t child, double window_x, double window_y)>;

  DonutChartView(reactive::Signal<std::vector<app::charts::DonutSlice>> slices,
                 reactive::Signal<std::string> title, reactive::Signal<std::string> subtitle,
                 reactive::Signal<bool> show_children, QWidget* parent = nullptr);

  void set_data(std::vector<app::charts::DonutSlice> slices, std::string title, std::string subtitle);
  void set_show_children(bool show);
  void set_center_summary(app::charts::DonutCenterSummary order);
  void set_currency(core::Currency currency);

  OnClick on_click;
  OnContextClick on_context_click;

  const app::charts::DonutState& state() const { return state_; }

 protected:
  app::charts::Scene build_scene(const app::charts::ChartLook& look,
                                 const app::charts::MeasureText& measure) override;
  bool on_pointer_move(app::charts::Point p) override;
  bool on_pointer_leave() override;
  void on_resize(double width, double height) override;
  std::vector<app::charts::Point> key_points() override;
  bool press_at(app::charts::Point p, Qt::MouseButton button, Qt::KeyboardModifiers mods) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  app::charts::DonutState state_;
};

}  // namespace vek::app::ui::charts
