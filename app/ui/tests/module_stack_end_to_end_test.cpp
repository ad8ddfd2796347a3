// The security page's module stack as a new user meets it: the real `vek` on the seeded M
// portfolio, the stack on the Security page, a module moved from its menu and folded by its
// chevron, both back after a restart.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/main_window.h"
#include "data/config/pref_lists.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

using data::config::MetricPref;

// Hidden cards are skipped, and null means the card is not there yet, which lets callers poll this
// inside wait_until.
ui::toolkit::View* ms_card(Running& app, const std::string& id) {
  for (auto* c : app.window().findChildren<ui::toolkit::View*>(QStringLiteral("module-card")))
    if (c->isVisible() && c->property("module_id").toString().toStdString() == id) return c;
  return nullptr;
}

// Keeps only the ids, so a folded module does not disturb a comparison of order.
std::vector<std::string> ms_ids(const std::vector<MetricPref>& list) {
  std::vector<std::string> out;
  for (const auto& p : list) out.push_back(p.id);
  return out;
}

// An unknown id reads as not collapsed, so a false result means "expanded" only where the id is
// known to be in the list.
bool ms_collapsed(const std::vector<MetricPref>& list, const std::string& id) {
  for (const auto& p : list)
    if (p.id == id) return p.collapsed;
  return false;
}

// The full list after the move, with growth_margins second, ahead of financials. It names all
// thirteen modules, so adding one or changing the default order means changing this too.
const std::vector<std::string> kMovedOrder = {
    "chart",     "growth_margins", "financials", "valuation", "peers",     "estimates", "filings",
    "ownership", "research",       "notes",      "activity",  "key_stats", "about"};

// Both runs use one harness, so the second start finds what the first stored. A failed ASSERT
// inside a run leaves only its lambda.
TEST(ModuleStackEndToEnd, AModuleMovedFromItsMenuAndOneFoldedComeBackAfterARestart) {
  Harness harness(Seed::M);
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Security);
    ui::toolkit::View* growth = nullptr;
    ASSERT_TRUE(app.wait_until([&] { return (growth = ms_card(app, "growth_margins")) != nullptr; }));

    // The press alone opens the menu; the point is measured from the card's own corner.
    QTest::mousePress(growth, Qt::RightButton, {}, QPoint(120, 20));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Move up")) != nullptr; }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Move up")));
    ASSERT_TRUE(
        app.wait_until([&] { return ms_ids(s.layout.security_modules.get_untracked()) == kMovedOrder; }));

    ui::toolkit::View* folded = nullptr;
    // The card is looked up again, so nothing here relies on the earlier pointer outliving the
    // move.
    ASSERT_TRUE(app.wait_until([&] { return (folded = ms_card(app, "growth_margins")) != nullptr; }));
    const int expanded = folded->height();
    auto* chevron = folded->findChild<ui::toolkit::View*>(QStringLiteral("module-chevron"));
    ASSERT_NE(chevron, nullptr);
    QTest::mouseClick(chevron, Qt::LeftButton);
    ASSERT_TRUE(app.wait_until(
        [&] { return ms_collapsed(s.layout.security_modules.get_untracked(), "growth_margins"); }));
    // The height is polled separately because the list can change before the card is laid out
    // again.
    EXPECT_TRUE(app.wait_until([&] { return folded->height() < expanded; }));

    // Both edits reach the stored list.
    EXPECT_TRUE(app.wait_until([&] {
      // The outer check covers a failed read, the inner one a setting not stored yet; both just
      // poll again.
      auto stored = data::repo::get_setting(app.repository(), "security.modules");
      if (!stored || !*stored) return false;
      auto list = MetricPref::parse_list(**stored);
      return list && ms_ids(*list) == kMovedOrder && ms_collapsed(*list, "growth_margins");
    }));
    app.quit();
  });
  ASSERT_TRUE(first.clean()) << first.error;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    // Read without polling: the stored list has to be in the state once startup is over.
    const auto restored = s.layout.security_modules.get_untracked();
    EXPECT_EQ(ms_ids(restored), kMovedOrder);
    EXPECT_TRUE(ms_collapsed(restored, "growth_margins"));
    // A module nobody folded shows that the fold came back for one card, not for all.
    EXPECT_FALSE(ms_collapsed(restored, "financials"));
    app.quit();
  });
  EXPECT_TRUE(second.clean()) << second.error;
}

}  // namespace
}  // namespace vek::app::testing
