#include "app/ui/kit/toolkit/key_hold.h"

#include <QApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

namespace vek::app::ui::toolkit {
namespace {

class KeyHold final : public QObject {
 public:
  KeyHold(QWidget* successor, QWidget* window) : QObject(window), successor_(successor), window_(window) {
    // Installed last, so it sees the keys before the window's own key routing does.
    qApp->installEventFilter(this);
    // A successor that never takes the focus lets the keys go; the bound is far past the turn
    // or two the focus takes, even on a loaded machine.
    QTimer::singleShot(5000, this, [this] { release(); });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (released_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (type == QEvent::FocusIn && successor_ && (widget == successor_ || successor_->isAncestorOf(widget))) {
      // After the focus change has been delivered everywhere.
      QTimer::singleShot(0, this, [this] { release(); });
      return false;
    }
    // A press puts the focus where the person chose: the keys after it are theirs.
    if (type == QEvent::MouseButtonPress && widget->window() == window_) {
      release();
      return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    if (!successor_ || !window_) {
      release();
      return false;
    }
    if (widget->window() != window_) return false;
    held_.emplace_back(static_cast<QKeyEvent*>(event)->clone());
    return true;
  }

 private:
  void release() {
    if (std::exchange(released_, true)) return;
    qApp->removeEventFilter(this);
    for (const auto& key : held_) {
      QWidget* to = QApplication::focusWidget();
      if (!to || to->window() != window_) to = window_;
      if (to) QCoreApplication::sendEvent(to, key.get());
    }
    held_.clear();
    deleteLater();
  }

  QPointer<QWidget> successor_;
  QPointer<QWidget> window_;
  std::vector<std::unique_ptr<QKeyEvent>> held_;
  bool released_ = false;
};

}  // namespace

void hold_keys_for(QWidget* successor, QWidget* window) {
  if (!successor || !window) return;
  new KeyHold(successor, window);
}

}  // namespace vek::app::ui::toolkit
