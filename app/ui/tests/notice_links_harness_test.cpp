// The status bar's exchange-rate notice and the welcome's demo link as a new user meets
// them in the real window: the notice of a rate the portfolio lacks leads to the settings
// where the base currency is chosen, and the demo link starts one load however often it is
// clicked.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <string>

#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/pages/settings/settings_page_view.h"
#include "app/ui/window/main_window.h"
#include "data/repo/repository.h"

namespace vek::app::testing {
namespace {

TEST(NoticeLinks, AMissingExchangeRateLeadsToTheAccountsSettings) {
  Harness harness(Seed::S);
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    auto conn = repo.connection();
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE((*conn)->execute("DELETE FROM fx_rates WHERE currency = ?", {"CAD"}).ok());
  }));
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Holdings);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("● FX missing: CAD") != nullptr; }));
    ASSERT_TRUE(app.click_text("● FX missing: CAD"));
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Settings);
    // The Settings page opens on the section asked for (built now, or already built ahead).
    ASSERT_TRUE(app.wait_until([&] { return app.window().findChild<QWidget*>("settings-page") != nullptr; }));
    auto* settings_root = app.window().findChild<ui::settings::SettingsPageView*>("settings-page");
    ASSERT_NE(settings_root, nullptr);
    EXPECT_EQ(settings_root->inputs().frame.section.get_untracked(),
              app::settings::SettingsSection::Accounts);
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

TEST(NoticeLinks, TheDemoLinkStartsOneLoadHoweverOftenItIsClicked) {
  Harness harness(Seed::Empty);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Or explore a demo portfolio") != nullptr; }));
    QPointer<QWidget> link = app.find_text("Or explore a demo portfolio");
    for (int i = 0; i < 4 && link; ++i) QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    ASSERT_TRUE(app.wait_until([&] { return s.portfolio.demo.get_untracked(); }));
    // Each load started writes one activity line, which its end rewrites.
    size_t loads = 0, refused = 0;
    for (const auto& e : s.status.activity.get_untracked()) {
      loads += e.message.starts_with("Demo portfolio loaded") || e.message.starts_with("Loading the demo");
      refused += e.message.find("still running") != std::string::npos;
    }
    EXPECT_EQ(loads, 1u);
    EXPECT_EQ(refused, 0u) << "no second load was tried";
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
