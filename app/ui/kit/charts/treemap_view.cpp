/*
 * Feeds the items, the sub-item switch and the zoom target from signals into one state record,
 * which also holds the size and the pointer. Painting, key stops and hit tests all work from that
 * record, so they agree on where each tile lies. Mouse and key presses are both resolved in
 * `press_at`, and the host's callbacks decide what follows; the zoom changes only through the path
 * signal.
 */
#include "app/ui/kit/charts/treemap_view.h"

#include <QMouseEvent>
#include <QPointer>

#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::charts {

TreemapView::TreemapView(reactive::Signal<std::vector<app::charts::TreemapItem>> items,
                         reactive::Signal<bool> show_children,
                         reactive::Signal<std::vector<std::string>> path, QWidget* parent)
    : ChartWidget(parent) {
  setObjectName(QStringLiteral("vek::views::charts::treemap::TreemapView"));
  take_keys();
  // The effects check this weak pointer before touching the view, since the signals they read may
  // outlive it.
  QPointer<TreemapView> guard(this);
  toolkit::scope_of(this).run([&] {
    reactive::create_effect([guard, items] {
      if (!items.is_alive()) return;
      auto list = items.get();
      if (guard) guard->set_items(std::move(list));
    });
    reactive::create_effect([guard, show_children] {
      if (!show_children.is_alive()) return;
      const bool show = show_children.get();
      if (guard) guard->set_show_children(show);
    });
    reactive::create_effect([guard, path] {
      if (!path.is_alive()) return;
      const auto entries = path.get();
      std::optional<std::string> key;
      // Only the innermost entry matters: a path of "a", "b" zooms to "b", and an empty path
      // leaves the key unset, which means no zoom target.
      if (!entries.empty()) key = entries.back();
      if (guard) guard->set_zoom_key(std::move(key));
    });
  });
}

void TreemapView::set_items(std::vector<app::charts::TreemapItem> items) {
  app::charts::set_items(state_, std::move(items));
  update();
}

void TreemapView::set_show_children(bool show) {
  app::charts::set_show_children(state_, show);
  update();
}

void TreemapView::set_zoom_key(std::optional<std::string> key) {
  app::charts::set_zoom_key(state_, std::move(key));
  update();
}

app::charts::Scene TreemapView::build_scene(const app::charts::ChartLook& look,
                                            const app::charts::MeasureText& measure) {
  return app::charts::treemap_scene(state_, look, measure);
}

bool TreemapView::on_pointer_move(app::charts::Point p) { return app::charts::pointer_move(state_, p); }

bool TreemapView::on_pointer_leave() { return app::charts::pointer_leave(state_); }

// The state carries the size that `treemap_scene` lays out for, so a resize has to be recorded
// here.
void TreemapView::on_resize(double width, double height) { app::charts::set_size(state_, width, height); }

std::vector<app::charts::Point> TreemapView::key_points() { return app::charts::treemap_key_points(state_); }

bool TreemapView::press_at(app::charts::Point p, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  using Kind = app::charts::TreemapHover::Kind;
  const app::charts::TreemapHover hit = app::charts::treemap_hit(state_, p);
  const QPointF window = mapTo(this->window(), QPointF(p.x, p.y));
  if (hit.kind == Kind::None) return false;
  if (button == Qt::RightButton && on_context_click) {
    const bool child = hit.kind == Kind::Child;
    // A hit on child 2 of item 3 is reported as 3, 1, 2; a hit on item 3 itself as 3, 0, 0. The
    // middle value tells the first child from the item.
    on_context_click(hit.item, child ? 1 : 0, child ? hit.child : 0, window.x(), window.y());
    return true;
  }
  // While zoomed, a primary press is not acted on and returns false, so `on_click` only ever gets
  // items of the unzoomed map. The secondary press above works in both states.
  if (button == Qt::LeftButton && !state_.zoom && on_click) {
    on_click(hit.item, (mods & (Qt::ControlModifier | Qt::MetaModifier)) != 0);
    return true;
  }
  return false;
}

// Accepting stops the event at the chart; ignoring it lets the parent widget have the press.
void TreemapView::mousePressEvent(QMouseEvent* event) {
  if (press_at({event->position().x(), event->position().y()}, event->button(), event->modifiers()))
    event->accept();
  else
    event->ignore();
}

}  // namespace vek::app::ui::charts
