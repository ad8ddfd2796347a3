/*
 * Translates a dropdown button's popup request into an anchored popover, and keeps a widget's
 * laid-out length in a signal. The popup half holds no state of its own: the caller's `open`
 * signal is what tells a click whether to open or close. The length half lives in an event filter
 * attached to the watched widget.
 */
#include "app/ui/kit/components/popup_toggle.h"

#include <QEvent>
#include <utility>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/popovers.h"
#include "app/ui/kit/components/anchored_popover.h"

namespace vek::app::ui::components {

namespace {
// Follows one side of the widget's geometry on every resize.
class LengthFollower final : public QObject {
 public:
  // The widget is also the parent, so the follower is deleted with it and nobody else has to keep
  // or free it.
  LengthFollower(QWidget* widget, reactive::Signal<double> stored, double threshold, bool vertical)
      : QObject(widget), widget_(widget), stored_(stored), threshold_(threshold), vertical_(vertical) {
    widget->installEventFilter(this);
    follow();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Resize) follow();
    return QObject::eventFilter(watched, event);
  }

 private:
  void follow() {
    const QRect r = widget_->geometry();
    if (vertical_) {
      // The far edge is top plus height, not QRect::bottom(), which is one pixel less: top 10 and
      // height 40 give 50 here, where bottom() gives 49.
      app::components::follow_length(stored_, r.top(), r.top() + r.height(), threshold_);
    } else {
      app::components::follow_length(stored_, r.left(), r.left() + r.width(), threshold_);
    }
  }

  QWidget* widget_;
  reactive::Signal<double> stored_;
  double threshold_;
  bool vertical_;
};
}  // namespace

void popup_toggle(QWidget* button, reactive::Signal<std::optional<toolkit::OverlayId>> open,
                  PopupParams params) {
  AnchoredPopoverSpec spec;
  // Worked out at the click from the button's width at that moment.
  spec.width = app::components::select_popover_width(button->width(), params.min_width);
  spec.content = std::move(params.content);
  spec.on_close = std::move(params.on_close);
  toggle_anchored_popover(button, open, std::move(spec));
}

void follow_width(QWidget* widget, reactive::Signal<double> width, double threshold) {
  new LengthFollower(widget, width, threshold, false);
}

void follow_height(QWidget* widget, reactive::Signal<double> height, double threshold) {
  new LengthFollower(widget, height, threshold, true);
}

}  // namespace vek::app::ui::components
