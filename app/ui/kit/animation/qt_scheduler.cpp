/*
 * Turns each scheduling request into a Qt timer of its own.
 */
#include "app/ui/kit/animation/qt_scheduler.h"

#include <QTimer>
#include <utility>

namespace vek::app::ui::animation {

QtScheduler::QtScheduler() : owner_(std::make_unique<QObject>()) {}

QtScheduler::~QtScheduler() = default;

void QtScheduler::schedule_once(std::chrono::milliseconds delay, std::function<void()> fn) {
  // The context object ties the callback to the thread and lifetime of owner_.
  QTimer::singleShot(delay, Qt::PreciseTimer, owner_.get(), std::move(fn));
}

}  // namespace vek::app::ui::animation
