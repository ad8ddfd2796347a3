#pragma once
// The nested rectangles of a breakdown, zoomed into the item the drill-down path names.
// A primary click (not while zoomed) and a secondary click go to the host's callbacks.

#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/treemap.h"
#include "app/ui/kit/charts/chart_widget.h"
#include "reactive/reactive.h"

namespace vek::app::ui::charts {

class TreemapView final : public ChartWidget {
  Q_OBJECT

 public:
  using OnClick = std::function<void(size_t item, bool command)>;
  // kind 0 for an item, 1 for a child.
  using OnContextClick =
      std::function<void(size_t first, int kind, size_t child, double window_x, double window_y)>;

  // `path` holds the drill-down path's entries by name; the last one chooses the zoom.
  TreemapView(reactive::Signal<std::vector<app::charts::TreemapItem>> items,
              reactive::Signal<bool> show_children, reactive::Signal<std::vector<std::string>> path,
              QWidget* parent = nullptr);

  void set_items(std::vector<app::charts::TreemapItem> items);
  void set_show_children(bool show);
  void set_zoom_key(std::optional<std::string> key);

  OnClick on_click;
  OnContextClick on_context_click;

  const app::charts::TreemapState& state() const { return state_; }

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
  app::charts::TreemapState state_;
};

}  // namespace vek::app::ui::charts
