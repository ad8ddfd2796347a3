#pragma once
// The frame clock's timer on Qt: precise one-shot timers on the UI thread, owned by an
// object so that timers still pending when the scheduler goes are dropped with it.

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

#include "app/logic/kit/animation/scheduler.h"

namespace vek::app::ui::animation {

class QtScheduler final : public app::animation::Scheduler {
 public:
  QtScheduler();
  ~QtScheduler() override;
  void schedule_once(std::chrono::milliseconds delay, std::function<void()> fn) override;

 private:
  std::unique_ptr<QObject> owner_;
};

}  // namespace vek::app::ui::animation
