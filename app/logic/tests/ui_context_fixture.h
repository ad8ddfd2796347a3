#pragma once
// A UI context for headless tests: a manual clock, a scheduler whose ticks fire only when
// the test says so, and the motion and hide-amounts signals in a scope the test owns.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/support/panic_hook.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::testing {

class FakeScheduler final : public animation::Scheduler {
 public:
  struct Pending {
    std::chrono::milliseconds delay;
    std::function<void()> fn;
  };
  void schedule_once(std::chrono::milliseconds delay, std::function<void()> fn) override {
    pending.push_back({delay, std::move(fn)});
  }
  // Fires the oldest scheduled callback; false when none is waiting.
  bool fire() {
    if (pending.empty()) return false;
    auto fn = std::move(pending.front().fn);
    pending.erase(pending.begin());
    fn();
    return true;
  }
  std::vector<Pending> pending;
};

class UiContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
    scope.run([&] {
      motion = reactive::create_signal(animation::MotionPrefs{});
      hidden = reactive::create_signal(false);
    });
    ui_context::install({motion, hidden, scheduler, clock});
  }
  void TearDown() override {
    ui_context::uninstall();
    scope.dispose();
  }

  // Moves the clock on and fires the next tick, as the toolkit's timer would.
  bool tick(std::chrono::milliseconds step = animation::kFramePeriod) {
    clock->advance(step);
    return scheduler->fire();
  }
  uint64_t frames() const { return ui_context::frame_clock()->frame.get_untracked(); }
  uint64_t active() const { return ui_context::frame_clock()->active; }
  bool pending() const { return ui_context::frame_clock()->pending; }
  void set_prefs(const std::function<void(animation::MotionPrefs&)>& edit) { motion.update(edit); }

  std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  reactive::Scope scope;
  reactive::Signal<animation::MotionPrefs> motion;
  reactive::Signal<bool> hidden;
};

}  // namespace vek::app::testing
