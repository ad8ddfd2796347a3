#include "app/ui/kit/toolkit/pointer_motion.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

namespace vek::app::ui::toolkit {
namespace {

// Sees every pointer motion: the window system's move reaches the top-level QWindow first,
// then (a copy with the same time and place) the widget under the pointer, with the Enter
// and Leave it brings sent in between. A widget's move that belongs to a window move to a new
// place is motion; a held Enter inside it then counts.
class Motion final : public QObject {
 public:
  static Motion* get() {
    static QPointer<Motion> one;
    if (!one && qApp) one = new Motion;
    return one;
  }

  void hold(QWidget* w, const QObject* by, std::function<void()> arrived) {
    std::erase_if(held_, [w, by](const Held& h) { return !h.widget || (h.widget == w && h.by == by); });
    held_.push_back({w, by, std::move(arrived)});
  }

  void drop(QWidget* w) {
    std::erase_if(held_, [w](const Held& h) { return !h.widget || h.widget == w; });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseMove) return false;
    const auto* move = static_cast<const QMouseEvent*>(event);
    const QPointF at = move->globalPosition();
    if (watched->isWindowType()) {
      moving_ = !at_ || *at_ != at;
      at_ = at;
      stamp_ = move->timestamp();
      return false;
    }
    if (held_.empty() || !moving_ || !watched->isWidgetType() || move->timestamp() != stamp_ || at != *at_)
      return false;
    std::vector<Held> now;
    std::erase_if(held_, [&](Held& h) {
      if (!h.widget) return true;
      if (!h.widget->isVisible() || !h.widget->rect().contains(h.widget->mapFromGlobal(at).toPoint()))
        return false;
      now.push_back(std::move(h));
      return true;
    });
    // Outermost first, as the Enters came.
    for (auto it = now.begin(); it != now.end(); ++it)
      if (it->widget) it->arrived();
    return false;
  }

 private:
  struct Held {
    QPointer<QWidget> widget;
    const QObject* by = nullptr;
    std::function<void()> arrived;
  };

  Motion() : QObject(qApp) {
    qApp->installEventFilter(this);
    at_ = QCursor::pos();
  }

  std::vector<Held> held_;
  std::optional<QPointF> at_;
  bool moving_ = false;
  quint64 stamp_ = 0;
};

class Arrival final : public QObject {
 public:
  Arrival(QWidget* w, std::function<void()> arrived) : QObject(w), arrived_(std::move(arrived)) {
    track_pointer_motion();
    w->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Enter) hold_until_pointer_moves(w, this, arrived_);
    if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) drop_pointer_hold(w);
    return false;
  }

 private:
  std::function<void()> arrived_;
};

}  // namespace

void track_pointer_motion() { Motion::get(); }

void hold_until_pointer_moves(QWidget* w, const QObject* by, std::function<void()> arrived) {
  if (Motion* m = Motion::get()) m->hold(w, by, std::move(arrived));
}

void drop_pointer_hold(QWidget* w) {
  if (Motion* m = Motion::get()) m->drop(w);
}

void on_pointer_arrival(QWidget* w, std::function<void()> arrived) { new Arrival(w, std::move(arrived)); }

}  // namespace vek::app::ui::toolkit
