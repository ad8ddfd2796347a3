#include "app/ui/toolkit/tooltip.h"

#include <QEvent>
#include <algorithm>

namespace vek::app::ui::toolkit {

TooltipController::TooltipController(QWidget* anchor, std::function<QWidget*()> content,
                                     std::chrono::milliseconds delay, bool open_on_click)
    : QObject(anchor),
      anchor_(anchor),
      content_(std::move(content)),
      delay_(delay),
      open_on_click_(open_on_click) {
  timer_.setSingleShot(true);
  timer_.setInterval(delay_);
  connect(&timer_, &QTimer::timeout, this, &TooltipController::open);
  anchor->installEventFilter(this);
}

bool TooltipController::is_open() const {
  if (!shown_ || !anchor_) return false;
  OverlayHost* host = OverlayHost::find(anchor_->window());
  return host && host->contains(*shown_);
}

void TooltipController::open() {
  timer_.stop();
  if (!anchor_ || is_open() || !content_) return;
  QWidget* window = anchor_->window();
  QWidget* view = content_();
  if (!view) return;
  OverlayHost* host = OverlayHost::of(window);
  shown_ = host->add(view, OverlaySpec{kTooltipZ, false, nullptr, nullptr});
  view->adjustSize();
  // Below the anchor, centred on it, kept inside the window.
  const QPoint below = anchor_->mapTo(window, QPoint(anchor_->width() / 2, anchor_->height() + 4));
  const int x = std::clamp(below.x() - view->width() / 2, 0, std::max(0, window->width() - view->width()));
  int y = below.y();
  if (y + view->height() > window->height())
    y = anchor_->mapTo(window, QPoint(0, 0)).y() - view->height() - 4;
  view->move(x, std::max(0, y));
}

void TooltipController::close() {
  timer_.stop();
  if (!shown_ || !anchor_) return;
  if (OverlayHost* host = OverlayHost::find(anchor_->window())) host->remove(*shown_);
  shown_.reset();
}

bool TooltipController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == anchor_) {
    switch (event->type()) {
      case QEvent::Enter: timer_.start(); break;
      case QEvent::Leave:
      case QEvent::Hide: close(); break;
      case QEvent::MouseButtonPress:
        if (open_on_click_) open();
        break;
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vek::app::ui::toolkit
