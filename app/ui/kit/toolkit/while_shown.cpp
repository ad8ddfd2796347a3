#include "app/ui/kit/toolkit/while_shown.h"

#include <QEvent>
#include <utility>

namespace vek::app::ui::toolkit {

namespace {
// Qt sends Show and Hide to every child whose visibility changes with a box above it, so
// watching the widget alone covers a page host that hides.
class ShownPoll final : public QObject {
 public:
  ShownPoll(QWidget* watched, QTimer* timer, std::function<void()> read)
      : QObject(watched), widget_(watched), timer_(timer), read_(std::move(read)) {
    watched->installEventFilter(this);
    QObject::connect(timer_, &QTimer::timeout, this, [this] {
      if (widget_->isVisible()) read_();
    });
    if (widget_->isVisible()) timer_->start();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show && widget_->isVisible() && !timer_->isActive()) {
      read_();
      timer_->start();
    } else if (event->type() == QEvent::Hide) {
      timer_->stop();
    }
    return false;
  }

 private:
  QWidget* widget_;
  QTimer* timer_;
  std::function<void()> read_;
};
}  // namespace

QTimer* poll_while_shown(QWidget* widget, int interval_ms, std::function<void()> read) {
  auto* timer = new QTimer(widget);
  timer->setInterval(interval_ms);
  new ShownPoll(widget, timer, std::move(read));
  return timer;
}

}  // namespace vek::app::ui::toolkit
