/*
 * Shows a tooltip for an anchor widget as an overlay of its window. The event filter turns the
 * anchor's pointer events into calls on the shared timing record, and that record's show and hide
 * callbacks build, place and remove the content. Whether the tip is open is checked against the
 * overlay host, since the overlay can go without this controller removing it.
 */
#include "app/ui/toolkit/tooltip.h"

#include <QEvent>
#include <algorithm>

#include "app/logic/ui_context/ui_context.h"
#include "app/ui/animation/qt_scheduler.h"

namespace vek::app::ui::toolkit {

namespace {

// Picks the scheduler in order: the one given, the current UI context's, then a new Qt one.
std::shared_ptr<app::animation::Scheduler> tooltip_scheduler(
    std::shared_ptr<app::animation::Scheduler> given) {
  if (given) return given;
  if (const auto* ctx = app::ui_context::current(); ctx && ctx->scheduler) return ctx->scheduler;
  return std::make_shared<ui::animation::QtScheduler>();
}

}  // namespace

TooltipController::TooltipController(QWidget* anchor, std::function<QWidget*()> content,
                                     std::chrono::milliseconds delay, bool open_on_click,
                                     std::shared_ptr<app::animation::Scheduler> scheduler)
    : QObject(anchor),
      anchor_(anchor),
      content_(std::move(content)),
      timing_(std::make_shared<app::components::TooltipTiming>()),
      scheduler_(tooltip_scheduler(std::move(scheduler))) {
  timing_->delay = delay;
  timing_->open_on_click = open_on_click;
  timing_->show = [this] { show_content(); };
  timing_->hide = [this] { remove_content(); };
  anchor->installEventFilter(this);
}

bool TooltipController::is_open() const {
  if (!shown_ || !anchor_) return false;
  OverlayHost* host = OverlayHost::find(anchor_->window());
  return host && host->contains(*shown_);
}

// Brings the timing record back in line when it says open but the host no longer holds the
// overlay. It runs before an opening, an enter or a press, so those don't act on a tip that is
// gone.
void TooltipController::forget_stale_opening() {
  if (timing_->open && !is_open()) {
    timing_->open = false;
    shown_.reset();
  }
}

void TooltipController::open() {
  forget_stale_opening();
  app::components::tooltip_open(*timing_);
}

void TooltipController::close() { app::components::tooltip_close(*timing_); }

void TooltipController::show_content() {
  if (!anchor_ || !content_) return;
  QWidget* window = anchor_->window();
  QWidget* view = content_();
  if (!view) return;
  OverlayHost* host = OverlayHost::of(window);
  shown_ = host->add(view, OverlaySpec{kTooltipZ, false, nullptr, nullptr});
  // The position below is worked out from the view's size, so it is sized first.
  view->adjustSize();
  // Below the anchor, centred on it, kept inside the window.
  const QPoint below = anchor_->mapTo(window, QPoint(anchor_->width() / 2, anchor_->height() + 4));
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires, when the
  // view is wider than the window. In a window 300 wide, a tip of 100 centred at 280 would start
  // at 230 and is moved to 200.
  const int x = std::clamp(below.x() - view->width() / 2, 0, std::max(0, window->width() - view->width()));
  int y = below.y();
  // A tip that would pass the bottom goes above the anchor: in a window 600 high, an anchor at 570
  // and 24 high puts a tip of 30 at 598, so it moves to 536.
  if (y + view->height() > window->height())
    y = anchor_->mapTo(window, QPoint(0, 0)).y() - view->height() - 4;
  view->move(x, std::max(0, y));
}

void TooltipController::remove_content() {
  if (!shown_ || !anchor_) return;
  if (OverlayHost* host = OverlayHost::find(anchor_->window())) host->remove(*shown_);
  shown_.reset();
}

bool TooltipController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == anchor_) {
    switch (event->type()) {
      case QEvent::Enter:
        forget_stale_opening();
        app::components::tooltip_pointer_entered(timing_, *scheduler_);
        break;
      case QEvent::Leave:
      // Hiding the anchor counts as the pointer leaving it.
      case QEvent::Hide: app::components::tooltip_pointer_left(*timing_); break;
      case QEvent::MouseButtonPress:
        forget_stale_opening();
        app::components::tooltip_pressed(*timing_);
        break;
      default: break;
    }
  }
  // The events are only observed; the base filter returns false, so the anchor still receives
  // them.
  return QObject::eventFilter(watched, event);
}

}  // namespace vek::app::ui::toolkit
