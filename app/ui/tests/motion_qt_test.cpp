/*
 * Exercises the animation frame clock and the program runner against a real Qt event loop. The
 * clock test installs a UI context whose scheduler is Qt-backed, then pumps events until the frame
 * counter moves or settles. The runner test starts real shell processes and feeds their results to
 * the reduce-motion check.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/animation/reduce_motion.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/support/panic_hook.h"
#include "app/ui/kit/animation/qt_program_runner.h"
#include "app/ui/kit/animation/qt_scheduler.h"
#include "app/ui/tests/offscreen_app.h"

namespace vek::app::ui::animation {
namespace {

namespace anim = app::animation;

class QtMotion : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, because Qt timers and event processing need an
  // application object.
  static void SetUpTestSuite() { test_support::ensure_offscreen_application("vek-ui-motion"); }

  // Runs the event loop until `done` holds; false when it still does not after a generous
  // deadline.
  static bool wait_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Handles events in slices of about 50 ms, so the condition and the deadline are both looked
      // at again between slices.
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
  }
};

TEST_F(QtMotion, FrameClockTicksOnQtTimersAndStopsWithTheLastRelease) {
  panic_hook::set_main_thread();
  ui_context::install({std::nullopt, std::nullopt, std::make_shared<QtScheduler>(), nullptr});
  // Held past the uninstall below, so the last check can still ask whether the frame signal is
  // alive.
  const auto clock = ui_context::frame_clock();
  // What animates reads the counter: a tick no one reads for stands the clock.
  reactive::Scope reader = reactive::Scope::root().child();
  reader.run([] { reactive::create_effect([] { anim::read_frame(); }); });
  anim::request_frame();
  // Reaching three shows that ticks repeat; a single timer shot would stop at one.
  ASSERT_TRUE(wait_until([&] { return clock->frame.get_untracked() >= 3; }));
  anim::release_frame();
  // Wait out the tick already scheduled before sampling, or it could still raise the counter after
  // `last` is read.
  ASSERT_TRUE(wait_until([&] { return !clock->pending; }));
  const uint64_t last = clock->frame.get_untracked();
  QCoreApplication::processEvents();
  EXPECT_EQ(clock->frame.get_untracked(), last) << "no frame after the last release";
  reader.dispose();

  anim::request_frame();  // a timer still pending when the context goes does nothing
  ui_context::uninstall();
  QCoreApplication::processEvents();
  EXPECT_EQ(clock->frame.is_alive(), false);
}

TEST_F(QtMotion, ProgramRunnerCapturesOutputAndExitCode) {
  const QtProgramRunner runner;
  // The stderr text must stay out of the captured output, which is compared exactly.
  const auto said = runner.run("/bin/sh", {"-c", "echo false; echo noise >&2"});
  ASSERT_TRUE(said.has_value());
  EXPECT_EQ(said->exit_code, 0);
  EXPECT_EQ(said->standard_output, "false\n");
  EXPECT_TRUE(anim::reduce_motion_from(said));

  // Same output as above but exit code 3: the run still yields a result, yet the reduce-motion
  // check turns it down.
  const auto failed = runner.run("/bin/sh", {"-c", "echo false; exit 3"});
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->exit_code, 3);
  EXPECT_FALSE(anim::reduce_motion_from(failed));

  // Failing to start gives no result at all, unlike a non-zero exit.
  EXPECT_FALSE(runner.run("/nonexistent/vek-no-such-program", {}).has_value());
  EXPECT_FALSE(QtProgramRunner(std::chrono::milliseconds(200)).run("/bin/sleep", {"30"}).has_value())
      << "a program that outlives the limit is killed";
}

}  // namespace
}  // namespace vek::app::ui::animation
