// Pictures of the real window: a start through the test harness on a seeded portfolio, in
// the sheet's theme, taken once the deferred start-up is done.

#include <functional>
#include <string>
#include <utility>

#include "app/logic/ui_context/ui_context.h"
#include "app/tests/vek_harness.h"
#include "app/ui/gallery/sheet.h"
#include "app/ui/main_window.h"
#include "data/clock.h"
#include "data/net/environment.h"

namespace vek::app::ui::gallery {

namespace {

// The window's views see the gallery's instant on the wall, so its dates never change; its
// animations and toasts run on the real monotonic time, since the shots wait for them.
class WindowClock final : public data::Clock {
 public:
  explicit WindowClock(std::chrono::system_clock::time_point wall) : wall_(wall) {}
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  std::chrono::system_clock::time_point wall() const override { return wall_; }
  data::Wake sleep_until(TimePoint until, const data::CancelToken* cancel) const override {
    return data::SystemClock::shared()->sleep_until(until, cancel);
  }

 private:
  std::chrono::system_clock::time_point wall_;
};

std::shared_ptr<const data::Clock> window_clock() {
  const ui_context::UiContext* ui = ui_context::current();
  if (!ui || !ui->clock) return nullptr;
  return std::make_shared<WindowClock>(ui->clock->wall());
}

}  // namespace

QImage real_window(testing::Seed seed, app::state::View view, QSize size, const std::string& theme,
                   const std::function<void(testing::Running&)>& prepare,
                   const std::function<void(data::SqliteRepository&)>& edit_database) {
  testing::HarnessOptions options;
  options.seed = seed;
  // Still pictures: no motion, and no network at all (no host is allowed), so no
  // background cycle, history fetch or their progress lands at a different moment in each
  // render.
  options.user_toml = "[ui]\ntheme = \"" + theme +
                      "\"\n\n[motion]\nenabled = false\n\n[onboarding]\nauto_show_first_run = false\n";
  options.env = {{"VEK_LOG", "warn"}};
  options.platform = [clock = window_clock()](main::Platform& p) {
    p.run_background = false;
    p.view_clock = clock;
    p.net_environment = [] {
      data::net::NetEnvironment env = data::net::NetEnvironment::loopback(9);
      env.allowlist = {};
      return env;
    };
  };
  testing::Harness harness(std::move(options));
  if (edit_database && !harness.with_repository(edit_database)) return {};
  // The shot is a later start, as a person sees the window every day: the first start writes
  // the seed's notes out to the vault, and its notice (naming the sandbox's random folder) lands
  // at whatever moment that work finishes.
  const testing::Ended first = harness.run([](testing::Running& app) { app.wait_for_startup(); });
  if (!first.clean()) return {};
  QImage image;
  const testing::Ended end = harness.run([&](testing::Running& app) {
    app.window().resize(size);
    if (!app.wait_for_startup()) return;
    // A start the first one did not get to record shows the first-launch screen: it goes.
    if (!app.wait_until([&] { return !app.state().status.first_start.get_untracked(); })) return;
    app.open(view);
    if (prepare) prepare(app);
    image = app.grab();
  });
  if (!end.clean()) return {};
  return image;
}

QImage harness_m_shot(QSize size, const std::string& theme) {
  return real_window(testing::Seed::M, app::state::View::Overview, size, theme);
}

}  // namespace vek::app::ui::gallery
