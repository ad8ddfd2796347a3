/*
 * Keeps one state record that the signals, the setters, the widget's size and the pointer write
 * to, and from which the paint operations, the key stops and the hit tests are computed. The
 * constructor binds the signals to the setters, and each setter asks for a repaint after changing
 * the state. Presses from the mouse and from the keys meet in `press_at`, which reports them to
 * the host's callbacks.
 */
#include "app/ui/kit/charts/donut_view.h"

#include <QMouseEvent>
#include <QPointer>

#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::charts {

DonutChartView::DonutChartView(reactive::Signal<std::vector<app::charts::DonutSlice>> slices,
                               reactive::Signal<std::string> title, reactive::Signal<std::string> subtitle,
                               reactive::Signal<bool> show_children, QWidget* parent)
    : ChartWidget(parent) {
  setObjectName(QStringLiteral("vek::views::charts::donut::DonutChartView"));
  take_keys();
  // A QPointer turns null once the view is destroyed, so an effect that runs late finds nothing to
  // update.
  QPointer<DonutChartView> guard(this);
  toolkit::scope_of(this).run([&] {
    // The slices and both texts share one effect, so a change to any of them hands over all three
    // together; if one signal is dead, none is read.
    reactive::create_effect([guard, slices, title, subtitle] {
      if (!slices.is_alive() || !title.is_alive() || !subtitle.is_alive()) return;
      auto s = slices.get();
      auto t = title.get();
      auto st = subtitle.get();
      if (guard) guard->set_data(std::move(s), std::move(t), std::move(st));
    });
    reactive::create_effect([guard, show_children] {
      if (!show_children.is_alive()) return;
      const bool show = show_children.get();
      if (guard) guard->set_show_children(show);
    });
  });
}

void DonutChartView::set_data(std::vector<app::charts::DonutSlice> slices, std::string title,
                              std::string subtitle) {
  state_.slices = std::move(slices);
  state_.center_title = std::move(title);
  state_.center_subtitle = std::move(subtitle);
  update();
}

void DonutChartView::set_show_children(bool show) {
  app::charts::set_show_children(state_, show);
  update();
}

void DonutChartView::set_center_summary(app::charts::DonutCenterSummary order) {
  state_.center_summary = order;
  update();
}

void DonutChartView::set_currency(core::Currency currency) {
  state_.currency = currency;
  update();
}

app::charts::Scene DonutChartView::build_scene(const app::charts::ChartLook& look,
                                               const app::charts::MeasureText& measure) {
  return app::charts::donut_scene(state_, look, measure);
}

bool DonutChartView::on_pointer_move(app::charts::Point p) { return app::charts::pointer_move(state_, p); }

bool DonutChartView::on_pointer_leave() { return app::charts::pointer_leave(state_); }

// `donut_scene` is given no width or height, so the state has to learn of every resize here.
void DonutChartView::on_resize(double width, double height) { app::charts::set_size(state_, width, height); }

std::vector<app::charts::Point> DonutChartView::key_points() { return app::charts::donut_key_points(state_); }

bool DonutChartView::press_at(app::charts::Point p, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  // The callbacks get window coordinates: with the chart at (200, 100) in its window, a press at
  // (30, 40) is reported as (230, 140).
  const QPointF window = mapTo(this->window(), QPointF(p.x, p.y));
  if (button == Qt::LeftButton && on_click) {
    if (auto slice = app::charts::donut_outer_hit(state_, p)) {
      on_click(*slice, (mods & (Qt::ControlModifier | Qt::MetaModifier)) != 0);
      return true;
    }
  } else if (button == Qt::RightButton && on_context_click) {
    if (auto hit = app::charts::donut_hit(state_, p)) {
      // A hit on the slice itself passes false and 0. Since 0 can also be the first child's index,
      // the flag has to be read before the index.
      on_context_click(hit->slice, hit->child.has_value(), hit->child.value_or(0), window.x(), window.y());
      return true;
    }
  }
  return false;
}

// An ignored press goes on to the parent widget, so one that hits nothing or has no callback set
// can still be handled there.
void DonutChartView::mousePressEvent(QMouseEvent* event) {
  if (press_at({event->position().x(), event->position().y()}, event->button(), event->modifiers()))
    event->accept();
  else
    event->ignore();
}

}  // namespace vek::app::ui::charts
