#include "app/ui/kit/toolkit/overlay_focus.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::toolkit {

namespace {

constexpr const char* kDefaultControl = "vekDefaultControl";

bool holds_focus(const OverlayHost::Entry& e) {
  const bool takes_input = e.spec.on_key || e.spec.on_outside_press || e.spec.fill_window;
  return takes_input && e.view && e.view->isVisible() &&
         !e.view->testAttribute(Qt::WA_TransparentForMouseEvents);
}

// The overlays that hold the focus, lowest first.
std::vector<QWidget*> holding_overlays(const QWidget* window) {
  std::vector<QWidget*> out;
  for (const OverlayHost::Entry* e : OverlayHost::stacked_in(window))
    if (holds_focus(*e)) out.push_back(e->view);
  std::reverse(out.begin(), out.end());
  return out;
}

bool inside(const QWidget* overlay, const QWidget* w) { return overlay && w && overlay->isAncestorOf(w); }

bool holds(const std::vector<QWidget*>& overlays, const QWidget* w) {
  return std::find(overlays.begin(), overlays.end(), w) != overlays.end();
}

// A ring where the keyboard is in use; a pointer's opening leaves the controls unringed.
Qt::FocusReason opening_reason() {
  return last_press_was_key() ? Qt::OtherFocusReason : Qt::MouseFocusReason;
}

// Held by a control whose overlays give the focus back elsewhere (see focus_back_to).
class FocusBack final : public QObject {
 public:
  FocusBack(QWidget* control, std::function<QWidget*()> where) : QObject(control), where(std::move(where)) {
    setObjectName(name());
  }
  static QString name() { return QStringLiteral("vek-focus-back"); }
  std::function<QWidget*()> where;
};

// `back`, or where it sends the focus instead.
QWidget* way_back(QWidget* back) {
  if (!back) return nullptr;
  const auto* redirect = back->findChild<FocusBack*>(FocusBack::name(), Qt::FindDirectChildrenOnly);
  QWidget* there = redirect && redirect->where ? redirect->where() : nullptr;
  return there ? there : back;
}

// Keeps which overlays hold the focus of one top-level window, and where each gives it back.
class Keeper final : public QObject {
 public:
  explicit Keeper(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("vek-overlay-focus"));
    // The focus going away (its control deleted) or out (a page asking for it) under an
    // overlay is put back; the palette lets its field go as its closing begins.
    connect(qApp, &QApplication::focusChanged, this, [this] { queue(); });
  }

  static Keeper* of(QWidget* window) {
    if (auto* k = window->findChild<Keeper*>(QStringLiteral("vek-overlay-focus"), Qt::FindDirectChildrenOnly))
      return k;
    return new Keeper(window);
  }

  // Where the focus is as `overlay` shows: where its closing gives it back. A control whose
  // click opens it is that place, though a pointer's press left the focus elsewhere: the keys
  // go on from the control the person used (Return on Record opens the recorder again).
  void opening(QWidget* overlay) {
    QWidget* focused = window_->focusWidget();
    if (QWidget* clicked = View::clicking();
        clicked && clicked->window() == window_ && !inside(overlay, clicked) && reached_by_tab(clicked))
      focused = clicked;
    if (focused && (inside(overlay, focused) || !focused->isVisible())) focused = nullptr;
    std::erase_if(opening_, [overlay](const Held& h) { return !h.overlay || h.overlay == overlay; });
    opening_.push_back({overlay, focused});
  }

  void queue() {
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
      queued_ = false;
      settle();
    });
  }

 private:
  struct Held {
    QPointer<QWidget> overlay;
    QPointer<QWidget> back;  // where the focus was before it opened
  };

  bool usable(const QWidget* w) const {
    return w && w->isVisible() && w->isEnabled() && w->window() == window_;
  }

  void settle() {
    if (!window_) return;
    const std::vector<QWidget*> now = holding_overlays(window_);
    // What closed since: the focus goes back to where the lowest of those above every overlay
    // still open found it.
    std::vector<QWidget*> closed;
    QPointer<QWidget> back;
    bool closing = false;
    for (const Held& h : held_) {
      if (h.overlay && holds(now, h.overlay)) {
        closing = false;
        back = nullptr;
        continue;
      }
      if (h.overlay) closed.push_back(h.overlay);
      if (!closing) {
        closing = true;
        back = h.back;
      }
    }
    const auto in_closed = [&](const QWidget* w) {
      return std::any_of(closed.begin(), closed.end(), [w](const QWidget* c) { return inside(c, w); });
    };
    std::vector<Held> next;
    QWidget* opened = nullptr;
    for (QWidget* overlay : now) {
      auto was =
          std::find_if(held_.begin(), held_.end(), [overlay](const Held& h) { return h.overlay == overlay; });
      if (was != held_.end()) {
        next.push_back(*was);
        continue;
      }
      QPointer<QWidget> from;
      for (const Held& o : opening_)
        if (o.overlay == overlay) from = o.back;
      // Opened from an overlay that closed meanwhile (a palette command): its way back.
      if (!usable(from) || in_closed(from)) from = closing ? back : QPointer<QWidget>();
      next.push_back({overlay, from});
      opened = overlay;
    }
    held_ = std::move(next);
    std::erase_if(opening_, [this](const Held& o) {
      return !o.overlay || !o.overlay->isVisible() ||
             std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.overlay == o.overlay; });
    });

    QWidget* top = now.empty() ? nullptr : now.back();
    QWidget* focused = window_->focusWidget();
    const bool lost = !focused || !focused->isVisible() || focused == window_ || in_closed(focused);
    if (!top) {
      if (QWidget* to = way_back(back); closing && lost && usable(to)) focus_control(to, opening_reason());
      return;
    }
    // An overlay that put the focus somewhere of its own as it opened (an open list on itself)
    // keeps it there.
    if (!lost && inside(top, focused)) return;
    if (QWidget* to = way_back(back); opened != top && closing && usable(to) && inside(top, to)) {
      focus_control(to, opening_reason());
      return;
    }
    focus_into(top);
  }

  QPointer<QWidget> window_;
  std::vector<Held> held_;  // lowest first
  std::vector<Held> opening_;
  bool queued_ = false;
};

}  // namespace

QWidget* focus_holding_overlay(const QWidget* window) {
  if (!window) return nullptr;
  const std::vector<QWidget*> overlays = holding_overlays(window);
  return overlays.empty() ? nullptr : overlays.back();
}

std::optional<int> focus_holding_overlay_z(const QWidget* window) {
  const QWidget* overlay = focus_holding_overlay(window);
  if (!overlay) return std::nullopt;
  for (const OverlayHost::Entry* e : OverlayHost::stacked_in(window))
    if (e->view == overlay) return e->spec.z;
  return std::nullopt;
}

QWidget* focus_into(QWidget* overlay) {
  const std::vector<QWidget*> controls = controls_in_reading_order(overlay);
  QWidget* pick = nullptr;
  for (QWidget* c : controls)
    if (is_text_input(c)) {
      pick = c;
      break;
    }
  for (QWidget* c : controls)
    if (!pick && c->property(kDefaultControl).toBool()) pick = c;
  if (!pick && !controls.empty()) pick = controls.front();
  if (!pick) {
    overlay->setFocus(Qt::OtherFocusReason);
    return overlay;
  }
  focus_control(pick, opening_reason());
  return pick;
}

void mark_default_control(QWidget* control) { control->setProperty(kDefaultControl, true); }

void focus_back_to(QWidget* control, std::function<QWidget*()> where) {
  for (QObject* old : control->findChildren<QObject*>(FocusBack::name(), Qt::FindDirectChildrenOnly))
    delete old;
  new FocusBack(control, std::move(where));
}

void overlays_changed(QWidget* host_widget, QWidget* shown) {
  QWidget* window = host_widget ? host_widget->window() : nullptr;
  if (!window) return;
  Keeper* keeper = Keeper::of(window);
  if (shown) keeper->opening(shown);
  keeper->queue();
}

}  // namespace vek::app::ui::toolkit
