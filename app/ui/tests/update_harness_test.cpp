// The release check in the real window, as a new user meets it: a loopback update service
// offers 0.4.0; the activity panel shows it and one toast announces it, and neither a
// second check nor a restart announces it again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "app/logic/flows/update/check.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/main_window.h"
#include "data/net/environment.h"
#include "data/tests/fake_http_server.h"

namespace vek::app::testing {
namespace {
namespace update_harness {

using namespace std::chrono_literals;

int labels_reading(Running& app, const QString& text) {
  int n = 0;
  for (auto* l : app.window().findChildren<ui::toolkit::TextLabel*>())
    if (l->isVisible() && l->text() == text) ++n;
  return n;
}

// The check's answer has been drained into the window.
bool drained(Running& app) {
  const window::MailboxHandle& mailbox = app.context().window->mailbox;
  std::lock_guard lock(mailbox.ui->mu);
  return !mailbox.ui->value.update_available.pending();
}

TEST(UpdateEndToEnd, ANewVersionShowsInTheActivityPanelWithOneToast) {
  data::testing::FakeHttpServer server;
  server.on("/api/release", data::testing::answer_text(R"({"version":"0.4.0"})"));
  HarnessOptions options;
  options.seed = Seed::S;
  options.env = {{"VEK_LOG", "warn"}};
  // Waits the loop began: each comes after a check's answer was posted.
  auto waits = std::make_shared<std::atomic<int>>(0);
  options.platform = [port = server.port(), waits](startup::Platform& p) {
    p.net_environment = [port] { return loopback_services(port); };
    p.start_release_check = [waits](const services::ReleaseCheckInputs& in) {
      update_flow::UpdateCheckContext c{in.runtime, in.client, in.wake, in.mailbox,
                                        in.offline, in.repo,   "0.3.0", [waits] { ++*waits; }};
      c.first_delay = 0s;  // the first check at once, not a minute in
      return update_flow::check_loop(c);
    };
  };
  Harness harness(std::move(options));
  const QString banner = QString::fromUtf8("● Update available — 0.4.0");
  const QString toast = QStringLiteral("Vek 0.4.0 is available");

  // A posted release raises the toast exactly when it says to announce; the toast itself
  // may come and go before the test looks.
  const auto announced = [](Running& app) {
    const auto release = app.state().flows.release_details.get_untracked();
    return release && release->notify;
  };
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    ASSERT_TRUE(app.wait_until([&] { return labels_reading(app, banner) == 1; })) << "the banner";
    EXPECT_TRUE(announced(app)) << "announced with a toast";
    // Check now, as the menu and the About card ask.
    app.state().update_check_request.notify();
    ASSERT_TRUE(app.wait_until([&] { return waits->load() >= 2 && drained(app); }))
        << "waits " << waits->load();
    EXPECT_FALSE(announced(app)) << "no second toast";
    EXPECT_EQ(labels_reading(app, banner), 1);
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  const Ended again = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    ASSERT_TRUE(app.wait_until([&] { return labels_reading(app, banner) == 1; })) << "the banner again";
    EXPECT_FALSE(announced(app)) << "announced once per database";
    EXPECT_EQ(labels_reading(app, toast), 0);
  });
  ASSERT_TRUE(again.clean()) << again.error << " status " << again.status;
}

}  // namespace update_harness
}  // namespace
}  // namespace vek::app::testing
