/*
 * Hangs an event filter on a widget and hands each new size to a callback, with the width-only
 * form wrapping its callback in the two-value one.
 */
#include "app/ui/kit/toolkit/width_watch.h"

#include <QEvent>
#include <utility>

namespace vek::app::ui::toolkit {

namespace {
class SizeWatch final : public QObject {
 public:
  SizeWatch(QWidget* watched, std::function<void(double, double)> on_resize)
      : QObject(watched), on_resize_(std::move(on_resize)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const auto* w = static_cast<QWidget*>(watched);
      // The widget already has its new geometry when Qt sends the event.
      on_resize_(w->width(), w->height());
    }
    return false;
  }

 private:
  std::function<void(double, double)> on_resize_;
};
}  // namespace

void watch_width(QWidget* widget, std::function<void(double)> on_resize) {
  // A change of height alone calls back too, with the width unchanged.
  new SizeWatch(widget, [on_resize = std::move(on_resize)](double width, double) { on_resize(width); });
}

void watch_size(QWidget* widget, std::function<void(double, double)> on_resize) {
  new SizeWatch(widget, std::move(on_resize));
}

}  // namespace vek::app::ui::toolkit
