#include "app/ui/kit/toolkit/tooltip.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <algorithm>
#include <functional>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/ui/kit/animation/qt_scheduler.h"

namespace vek::app::ui::toolkit {

namespace {

std::shared_ptr<app::animation::Scheduler> tooltip_scheduler(
    std::shared_ptr<app::animation::Scheduler> given) {
  if (given) return given;
  if (const auto* ctx = app::ui_context::current(); ctx && ctx->scheduler) return ctx->scheduler;
  return std::make_shared<ui::animation::QtScheduler>();
}

// Hands every event of the application to a callback and lets it pass.
class EventWatch final : public QObject {
 public:
  EventWatch(QObject* parent, std::function<void(QObject*, QEvent*)> on_event)
      : QObject(parent), on_event_(std::move(on_event)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    on_event_(watched, event);
    return false;
  }

 private:
  std::function<void(QObject*, QEvent*)> on_event_;
};

// The lowest layer of the window's popups (pickers, menus, select lists, popovers, dialogs);
// the drawers below it leave the page beside them to the pointer.
constexpr int kLowestPopupZ = 100;

// Whether a popup (an overlay that takes keys or presses) lies over the anchor: one stacked
// above the overlay holding the anchor, or above the page for an anchor on it. With `only`,
// whether that overlay is such a popup.
bool popup_over(const QWidget* anchor, const QWidget* only = nullptr) {
  for (const OverlayHost::Entry* e : OverlayHost::stacked_in(anchor->window())) {
    if (!e->view) continue;
    // The anchor's own layer, and what lies under it, is no popup over it.
    if (e->view == anchor || e->view->isAncestorOf(anchor)) return false;
    const bool popup = e->spec.z >= kLowestPopupZ && (e->spec.on_key || e->spec.on_outside_press);
    if (only) {
      if (e->view == only) return popup;
    } else if (popup) {
      return true;
    }
  }
  return false;
}

// `shown` is an overlay just shown in the anchor's window, a popup over the anchor.
bool opens_popup_over(const QWidget* shown, const QWidget* anchor) {
  if (!shown->parentWidget() || !OverlayHost::find(shown->parentWidget())) return false;
  return popup_over(anchor, shown);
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
  app_watch_ = new EventWatch(this, [this](QObject* o, QEvent* e) { watch_keys_and_clicks(o, e); });
  anchor->installEventFilter(this);
}

TooltipController::~TooltipController() {
  // The anchor is going: nothing may call back into this controller, and its tooltip goes too.
  timing_->show = nullptr;
  timing_->hide = nullptr;
  remove_content();
}

bool TooltipController::is_open() const { return shown_ && host_ && host_->contains(*shown_); }

void TooltipController::forget_stale_opening() {
  if (timing_->open && !is_open()) {
    timing_->open = false;
    remove_content();
  }
}

void TooltipController::open() {
  forget_stale_opening();
  app::components::tooltip_open(*timing_);
}

void TooltipController::close() {
  app::components::tooltip_close(*timing_);
  if (qApp && !timing_->open) qApp->removeEventFilter(app_watch_);
}

void TooltipController::pointer_entered() {
  forget_stale_opening();
  app::components::tooltip_pointer_entered(timing_, *scheduler_);
  // A key, a click or a popup while the rest's wait runs drops it, as they close a shown tooltip.
  qApp->installEventFilter(app_watch_);
}

void TooltipController::show_content() {
  if (!anchor_ || !content_) return;
  QWidget* window = anchor_->window();
  if (popup_over(anchor_)) {
    app::components::tooltip_close(*timing_);
    return;
  }
  QWidget* view = content_();
  if (!view) return;
  // Placed before it shows, and never under the pointer: a tooltip that appeared over its
  // anchor, even for a moment, took the pointer from it, and the anchor's leave closed the
  // tooltip before it had opened, so it stayed for good.
  view->setAttribute(Qt::WA_TransparentForMouseEvents);
  view->setParent(window);
  view->adjustSize();
  // Below the anchor, centred on it, kept inside the window.
  const QPoint below = anchor_->mapTo(window, QPoint(anchor_->width() / 2, anchor_->height() + 4));
  const int x = std::clamp(below.x() - view->width() / 2, 0, std::max(0, window->width() - view->width()));
  int y = below.y();
  if (y + view->height() > window->height())
    y = anchor_->mapTo(window, QPoint(0, 0)).y() - view->height() - 4;
  view->move(x, std::max(0, y));
  host_ = OverlayHost::of(window);
  shown_ = host_->add(view, OverlaySpec{kTooltipZ, false, nullptr, nullptr});
  qApp->installEventFilter(app_watch_);
}

void TooltipController::remove_content() {
  if (qApp) qApp->removeEventFilter(app_watch_);
  if (shown_ && host_) host_->remove(*shown_);
  shown_.reset();
  host_.clear();
}

bool TooltipController::closes_on(QObject* receiver, const QEvent* event) const {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Wheel: return true;
    // The window took a new size: the anchor moved away from under its tooltip, and Qt
    // sends no leave for a pointer that did not move.
    case QEvent::Resize: return anchor_ && receiver == anchor_->window();
    // A menu, list or popover opening over the page takes the place and the keys.
    case QEvent::Show: {
      const auto* shown = qobject_cast<const QWidget*>(receiver);
      return shown && anchor_ && opens_popup_over(shown, anchor_);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      // Seen at the window, at the widget pressed and at each parent it propagates to: where
      // it lands decides. A click on an anchor that opens by click keeps its tooltip.
      if (!qobject_cast<QWidget*>(receiver)) return false;
      const auto* mouse = static_cast<const QMouseEvent*>(event);
      const bool on_anchor =
          anchor_ && anchor_->rect().contains(anchor_->mapFromGlobal(mouse->globalPosition().toPoint()));
      return !(timing_->open_on_click && on_anchor);
    }
    default: return false;
  }
}

void TooltipController::watch_keys_and_clicks(QObject* receiver, QEvent* event) {
  if (closes_on(receiver, event)) close();
}

bool TooltipController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == anchor_) {
    switch (event->type()) {
      case QEvent::Enter: pointer_entered(); break;
      case QEvent::Leave:
      case QEvent::Hide:
        app::components::tooltip_pointer_left(*timing_);
        if (!timing_->open) qApp->removeEventFilter(app_watch_);
        break;
      case QEvent::MouseButtonPress:
        forget_stale_opening();
        app::components::tooltip_pressed(*timing_);
        break;
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vek::app::ui::toolkit
