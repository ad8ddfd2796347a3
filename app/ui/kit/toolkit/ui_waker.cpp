#include "app/ui/kit/toolkit/ui_waker.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vek::app::ui::toolkit {

QtUiWaker::QtUiWaker(std::function<void()> on_wake)
    : on_wake_(std::move(on_wake)), target_(std::make_unique<QObject>()) {}

QtUiWaker::~QtUiWaker() {
  // A queued call's lambda may hold the last copy of this waker when the application frees
  // its leftover events at exit, under the lock that deleting a QObject takes again: then
  // the target is left to the process's end instead of deadlocking it.
  if (!QCoreApplication::instance() || QCoreApplication::closingDown()) (void)target_.release();
}

void QtUiWaker::wake() {
  if (pending_.exchange(true, std::memory_order_acq_rel)) return;
  QMetaObject::invokeMethod(
      target_.get(),
      [this] {
        // Cleared first: a wake that arrives while the pass runs asks for another pass.
        pending_.store(false, std::memory_order_release);
        if (on_wake_) on_wake_();
      },
      Qt::QueuedConnection);
}

}  // namespace vek::app::ui::toolkit
