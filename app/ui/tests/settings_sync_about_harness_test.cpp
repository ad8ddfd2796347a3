// The About and Sync settings sections as a new user meets them in the real window: with a
// loopback update service offering 0.4.0, "Check for updates" on the About page finds it
// (announced once), and the automatic sync switch on the Sync page reaches the resync
// scheduler's flag before Save, with Discard turning it back on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "app/logic/main/startup/window_wiring.h"
#include "app/logic/update_flow/check.h"
#include "app/tests/vek_harness.h"
#include "app/ui/main_window.h"
#include "app/ui/toolkit/text_label.h"
#include "app/ui/toolkit/view.h"
#include "data/net/environment.h"
#include "data/net/host_budget.h"
#include "data/tests/fake_http_server.h"

namespace vek::app::testing {
namespace {
namespace settings_sync_about_harness {

using namespace std::chrono_literals;

template <class W = QWidget>
W* shown(QWidget& window, const char* name) {
  for (W* w : window.findChildren<W*>(QString::fromUtf8(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

QString label_of(QWidget* w) {
  auto* l = w ? w->findChild<ui::toolkit::TextLabel*>() : nullptr;
  return l ? l->text() : QString();
}

bool click(QWidget* w) {
  if (!w) return false;
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(p)) {
      area->ensureWidgetVisible(w);
      QCoreApplication::processEvents();
      break;
    }
  }
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  return true;
}

}  // namespace settings_sync_about_harness
using namespace settings_sync_about_harness;

TEST(SettingsSyncAboutEndToEnd, CheckForUpdatesFindsTheNewVersionAndTheSyncSwitchPreviews) {
  // The service offers this build until the test publishes 0.4.0.
  auto published = std::make_shared<std::atomic<bool>>(false);
  data::testing::FakeHttpServer server;
  server.on("/api/release", [published](const data::testing::SeenRequest&) {
    return data::testing::answer_text(published->load() ? R"({"version":"0.4.0"})"
                                                        : R"({"version":"0.3.0"})");
  });
  HarnessOptions options;
  options.seed = Seed::S;
  options.env = {{"VEK_LOG", "warn"}};
  options.platform = [port = server.port()](main::Platform& p) {
    p.net_environment = [port] {
      data::net::NetEnvironment env = data::net::NetEnvironment::loopback(port);
      env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1000, 1000});
      return env;
    };
    p.start_release_check = [](const main::ReleaseCheckInputs& in) {
      update_flow::UpdateCheckContext c{in.runtime, in.client, in.wake, in.mailbox,
                                        in.offline, in.repo,   "0.3.0", nullptr};
      c.first_delay = 0s;  // the first check at once, not a minute in
      return update_flow::check_loop(c);
    };
  };
  Harness harness(std::move(options));
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    window.resize(1280, 820);
    s.nav.settings_section.set(std::string("About"));
    app.open(state::View::Settings);
    ASSERT_TRUE(app.wait_until([&] { return shown(window, "settings-update-button") != nullptr; }));
    auto* status = shown<ui::toolkit::TextLabel>(window, "settings-update-status");
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return status->text() == QStringLiteral("Vek is up to date."); }))
        << status->text().toStdString();
    EXPECT_EQ(label_of(shown(window, "settings-update-button")), QStringLiteral("Check for updates"));
    published->store(true);
    ASSERT_TRUE(click(shown(window, "settings-update-button")));
    ASSERT_TRUE(app.wait_until([&] { return status->text() == QStringLiteral("Vek 0.4.0 is available."); }))
        << status->text().toStdString();
    EXPECT_EQ(label_of(shown(window, "settings-update-button")), QStringLiteral("Update to 0.4.0"));
    const auto release = s.flows.release_details.get_untracked();
    ASSERT_TRUE(release);
    EXPECT_TRUE(release->notify) << "announced with one toast";
    EXPECT_FALSE(s.flows.update_checking.get_untracked());

    // The automatic sync switch reaches the scheduler before Save; Discard puts it back.
    const auto flag = app.context().window->daily_sync;
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->load());
    s.nav.settings_section.set(std::string("Sync"));
    ASSERT_TRUE(app.wait_until(
        [&] { return shown(window, "settings-switch-sync.snaptrade_auto_daily") != nullptr; }));
    EXPECT_TRUE(shown(window, "settings-credentials-note") != nullptr) << "the sandbox has no credentials";
    ASSERT_TRUE(click(shown(window, "settings-switch-sync.snaptrade_auto_daily")));
    EXPECT_TRUE(app.wait_until([&] { return !flag->load(); })) << "previewed before Save";
    EXPECT_TRUE(s.nav.settings_dirty.get_untracked());
    ASSERT_TRUE(click(shown(window, "settings-discard")));
    EXPECT_TRUE(app.wait_until([&] { return flag->load(); })) << "Discard turns it back on";
    EXPECT_FALSE(s.nav.settings_dirty.get_untracked());
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
