/*
 * Connects Qt's painting and mouse events to the scatter logic, which works on plain data. The
 * view adds only the pointer state, which moves, presses and releases all pass along, so a release
 * is judged against the press before it. New data asks for a repaint through an effect, while
 * pointer moves and leaves report back to the base class with a bool.
 */
#include "app/ui/kit/components/scatter_view.h"

#include <QMouseEvent>
#include <QPointer>

#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::components {

namespace lc = app::components;

ScatterView::ScatterView(reactive::Signal<lc::ScatterData> data,
                         reactive::Signal<std::optional<size_t>> hovered,
                         std::function<void(const std::string&)> on_click, QWidget* parent)
    : ChartWidget(parent), data_(data), hovered_(hovered), on_click_(std::move(on_click)) {
  // The effect holds a guarded pointer, so a run after the view is gone does nothing.
  QPointer<ScatterView> guard(this);
  toolkit::scope_of(this).run([&] {
    reactive::create_effect([guard, data] {
      data.track();
      if (guard) guard->update();
    });
  });
}

app::charts::Scene ScatterView::build_scene(const app::charts::ChartLook& look,
                                            const app::charts::MeasureText& measure) {
  // Nothing is tracked while the scene is built; the constructor's effect is what turns new data
  // into a repaint.
  return lc::scatter_scene(data_.get_untracked(), width(), height(), pointer_, hovered_.get_untracked(), look,
                           measure);
}

bool ScatterView::on_pointer_move(app::charts::Point p) {
  return lc::scatter_pointer_move(pointer_, hovered_, data_.get_untracked(), width(), height(), p);
}

bool ScatterView::on_pointer_leave() { return lc::scatter_pointer_leave(pointer_, hovered_); }

void ScatterView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return event->ignore();
  lc::scatter_pointer_down(pointer_, hovered_.get_untracked());
  // Qt sends the release only to the view that took the press.
  event->accept();
}

void ScatterView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return event->ignore();
  // An empty result means the release does not count as a click on a point. The callback is
  // optional too, so both are tested before the call.
  const auto label = lc::scatter_pointer_up(pointer_, hovered_.get_untracked(), data_.get_untracked());
  if (label && on_click_) on_click_(*label);
  event->ignore();
}

}  // namespace vek::app::ui::components
