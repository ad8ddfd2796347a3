/*
 * Reports a widget's width on each resize through an event filter that is the widget's own child,
 * so the watch ends with the widget and the caller holds no handle.
 */
#include "app/ui/toolkit/width_watch.h"

#include <QEvent>
#include <utility>

namespace vek::app::ui::toolkit {

namespace {
namespace width_watch_detail {

class WidthWatch final : public QObject {
 public:
  WidthWatch(QWidget* watched, std::function<void(double)> on_resize)
      : QObject(watched), on_resize_(std::move(on_resize)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The geometry is already set when Qt sends this event, so width() gives the new value.
    if (event->type() == QEvent::Resize) on_resize_(static_cast<QWidget*>(watched)->width());
    return false;
  }

 private:
  std::function<void(double)> on_resize_;
};

}  // namespace width_watch_detail
}  // namespace

void watch_width(QWidget* widget, std::function<void(double)> on_resize) {
  new width_watch_detail::WidthWatch(widget, std::move(on_resize));
}

}  // namespace vek::app::ui::toolkit
