#include "app/ui/kit/toolkit/in_view.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <utility>
#include <vector>

namespace vek::app::ui::toolkit {

namespace {
QAbstractScrollArea* scroll_area_around(const QWidget* widget) {
  for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
      return area;
  return nullptr;
}

// Watches the widget and, once it has a place in the tree, every box between it and the
// scroll area's viewport: a box above it that grows or shrinks moves it without an event of
// its own.
class ViewWatch final : public QObject {
 public:
  ViewWatch(QWidget* watched, std::function<void()> once, int margin)
      : QObject(watched), widget_(watched), once_(std::move(once)), margin_(margin) {
    watched->installEventFilter(this);
  }

  void look() {
    if (!widget_ || !once_) return;
    if (!attached_) attach();
    if (!in_view(widget_, margin_)) return;
    std::function<void()> once = std::move(once_);
    once_ = nullptr;
    for (const QPointer<QObject>& o : watched_)
      if (o) o->removeEventFilter(this);
    widget_->removeEventFilter(this);
    deleteLater();
    once();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ParentChange:
        if (watched == widget_) attached_ = false;
        [[fallthrough]];
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize: look(); break;
      default: break;
    }
    return false;
  }

 private:
  void attach() {
    for (const QPointer<QObject>& o : watched_)
      if (o) o->removeEventFilter(this);
    watched_.clear();
    for (const QMetaObject::Connection& c : scrolls_) disconnect(c);
    scrolls_.clear();
    QAbstractScrollArea* area = scroll_area_around(widget_);
    for (QWidget* p = widget_->parentWidget(); p && (!area || p != area->viewport()); p = p->parentWidget()) {
      p->installEventFilter(this);
      watched_.emplace_back(p);
    }
    if (area) {
      area->viewport()->installEventFilter(this);
      watched_.emplace_back(area->viewport());
      for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        scrolls_.push_back(connect(bar, &QScrollBar::valueChanged, this, [this] { look(); }));
    }
    attached_ = true;
  }

  QPointer<QWidget> widget_;
  std::function<void()> once_;
  int margin_ = 0;
  bool attached_ = false;
  std::vector<QPointer<QObject>> watched_;
  std::vector<QMetaObject::Connection> scrolls_;
};
}  // namespace

bool in_view(const QWidget* widget, int margin) {
  if (!widget || !widget->isVisible()) return false;
  QAbstractScrollArea* area = scroll_area_around(widget);
  if (!area) return true;
  const QWidget* viewport = area->viewport();
  const QRect place(widget->mapTo(viewport, QPoint(0, 0)), widget->size().expandedTo(QSize(1, 1)));
  return place.intersects(viewport->rect().adjusted(-margin, -margin, margin, margin));
}

void when_in_view(QWidget* widget, std::function<void()> once, int margin) {
  auto* watch = new ViewWatch(widget, std::move(once), margin);
  // A widget already in place sends no event until it moves: look once the call returns.
  QMetaObject::invokeMethod(
      watch, [watch] { watch->look(); }, Qt::QueuedConnection);
}

}  // namespace vek::app::ui::toolkit
