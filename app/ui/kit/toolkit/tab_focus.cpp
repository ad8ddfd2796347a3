#include "app/ui/kit/toolkit/tab_focus.h"

#include <QEvent>
#include <QKeyEvent>

#include "app/logic/kit/theme/focus_ring.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::toolkit {

namespace {

// Above every layer a binding lays.
constexpr int kRingLayer = 1000;

class TabFocus final : public QObject {
 public:
  explicit TabFocus(View* view) : QObject(view), view_(view) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != view_) return false;
    switch (event->type()) {
      case QEvent::FocusIn:
        view_->set_layer(kRingLayer, {});
        view_->set_layer(kRingLayer, app::theme::focus_ring(view_->base_style()));
        return false;
      case QEvent::FocusOut: view_->set_layer(kRingLayer, {}); return false;
      case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!plain ||
            !(key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
          return false;
        view_->dispatch_click();
        return true;
      }
      default: return false;
    }
  }

 private:
  View* view_;
};

}  // namespace

void take_tab_focus(View* view) {
  view->setFocusPolicy(Qt::TabFocus);
  view->installEventFilter(new TabFocus(view));
}

}  // namespace vek::app::ui::toolkit
