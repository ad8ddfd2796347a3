// The real start while the first portfolio snapshot is still on its way: a stored portfolio
// shows the pages loading, never the empty portfolio's welcome and its ways in (nor builds
// them), and its sidebar shows with the first figures; an empty database shows the welcome at
// once. The start-up tasks are held on their worker until
// the test lets them go, so nothing here depends on how fast the snapshot builds.
#include <gtest/gtest.h>

#include <QGraphicsEffect>
#include <QWidget>
#include <memory>

#include "app/logic/services/wiring/window_wiring.h"
#include "app/tests/vek_harness.h"
#include "app/ui/tests/held_gate.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {

// Holds every run of the start-up tasks until `release`; released at the latest when the
// test body ends, so the shutdown never waits on a held worker.
class HeldStartupTasks {
 public:
  void install(startup::Platform& p) {
    p.startup_tasks = [this, real = p.startup_tasks](const services::StartupTaskContext& task) {
      gate_.wait();
      if (real) real(task);
    };
  }
  void release() { gate_.release(); }

 private:
  HeldGate gate_;
};

struct ReleaseAtEnd {
  HeldStartupTasks& held;
  ~ReleaseAtEnd() { held.release(); }
};

HarnessOptions held_start(Seed seed, const std::shared_ptr<HeldStartupTasks>& held) {
  HarnessOptions options;
  options.seed = seed;
  options.user_toml = "[onboarding]\nauto_show_first_run = false\n";
  options.platform = [held](startup::Platform& p) { held->install(p); };
  return options;
}

bool shown(Running& app, const char* name) {
  for (QWidget* w : app.window().findChildren<QWidget*>(QString::fromUtf8(name)))
    if (w->isVisible()) return true;
  return false;
}

// The welcome panel and each of its ways in.
constexpr const char* kWelcomeParts[] = {"welcome-panel", "welcome-import", "welcome-demo-link"};

TEST(PortfolioLoadingEndToEnd, AStoredPortfolioShowsItsPagesLoadingUntilTheFirstSnapshot) {
  auto held = std::make_shared<HeldStartupTasks>();
  Harness harness(held_start(Seed::S, held));
  const Ended end = harness.run([&](Running& app) {
    const ReleaseAtEnd let_go{*held};
    // Whichever the overview shows first, before anything could load.
    ASSERT_TRUE(app.wait_until([&] { return shown(app, "page-loading") || shown(app, "welcome-panel"); }));
    EXPECT_TRUE(shown(app, "page-loading")) << "the overview waits for the portfolio";
    for (const char* part : kWelcomeParts) EXPECT_FALSE(shown(app, part)) << part;
    EXPECT_EQ(app.find_text("Welcome to Vek"), nullptr);
    EXPECT_EQ(app.find_text("Or explore a demo portfolio"), nullptr);

    held->release();
    ASSERT_TRUE(app.wait_for_startup());
    ASSERT_TRUE(app.wait_until([&] { return shown(app, "overview-page") && !shown(app, "page-loading"); }));
    const std::string total = app.state().portfolio.total_value_text.get_untracked();
    ASSERT_FALSE(total.empty());
    EXPECT_NE(app.find_text(QString::fromStdString(total)), nullptr) << "the total is on screen: " << total;
    // The sidebar shows with the figures, not after the entrance's lead.
    auto* sidebar = app.window().findChild<QWidget*>(QStringLiteral("main-sidebar"));
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->graphicsEffect(), nullptr) << "the sidebar is still held back";
    for (const char* part : kWelcomeParts)
      EXPECT_TRUE(app.window().findChildren<QWidget*>(QString::fromUtf8(part)).isEmpty()) << part << " built";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

TEST(PortfolioLoadingEndToEnd, AnEmptyDatabaseShowsTheWelcomeWithoutWaitingForTheSnapshot) {
  auto held = std::make_shared<HeldStartupTasks>();
  Harness harness(held_start(Seed::Empty, held));
  const Ended end = harness.run([&](Running& app) {
    const ReleaseAtEnd let_go{*held};
    ASSERT_TRUE(app.wait_until([&] { return shown(app, "welcome-demo-link"); }));
    EXPECT_TRUE(shown(app, "welcome-import"));
    EXPECT_FALSE(shown(app, "page-loading"));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace
}  // namespace vek::app::testing
