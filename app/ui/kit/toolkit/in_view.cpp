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
  ViewWatch(QWidget* watched, std::function<void()> once, int margin, int screens)
      : QObject(watched), widget_(watched), once_(std::move(once)), margin_(margin), screens_(screens) {
    watched->installEventFilter(this);
  }

  void look() {
    if (!widget_ || !once_) return;
    if (!attached_) attach();
    if (!in_view(widget_, margin_, screens_)) return;
    std::function<void()> once = std::move(once_);
    once_ = nullptr;
    for (const QPointer<QObject>& o : watched_)
      if (o) o->removeEventFilter(this);
    widget_->removeEventFilter(this);
    deleteLater();
    once();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ParentChange:
        // It or a box above it put in another place: the boxes up to the scroll area (and
        // the area itself) are others now, as for a list built before its page went in one.
        attached_ = false;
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
  int screens_ = 0;
  bool attached_ = false;
  std::vector<QPointer<QObject>> watched_;
  std::vector<QMetaObject::Connection> scrolls_;
};
}  // namespace

bool in_view(const QWidget* widget, int margin, int screens) {
  if (!widget || !widget->isVisible()) return false;
  QAbstractScrollArea* area = scroll_area_around(widget);
  if (!area) return true;
  const QWidget* viewport = area->viewport();
  const QRect place(widget->mapTo(viewport, QPoint(0, 0)), widget->size().expandedTo(QSize(1, 1)));
  const int reach = margin + screens * viewport->height();
  return place.intersects(viewport->rect().adjusted(-margin, -reach, margin, reach));
}

void when_in_view(QWidget* widget, std::function<void()> once, int margin, int screens) {
  auto* watch = new ViewWatch(widget, std::move(once), margin, screens);
  // A widget already in place sends no event until it moves: look once the call returns.
  QMetaObject::invokeMethod(
      watch, [watch] { watch->look(); }, Qt::QueuedConnection);
}

}  // namespace vek::app::ui::toolkit
