// A portfolio kept in euros in the real window: with the base currency set to EUR, the
// overview, allocation and performance pages show every portfolio amount in euros (no "$"
// on them but in the activity list, whose trades and dividends keep their own dollars),
// and the holdings' values in the base currency do too.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {

// Under the overview's activity list: a transaction shows in its own currency.
bool in_activity(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w->objectName() == QStringLiteral("overview-activity-body")) return true;
  return false;
}

// The texts of every label the window shows now, but the activity list's.
std::vector<std::string> shown_texts(Running& app) {
  std::vector<std::string> out;
  for (auto* label : app.window().findChildren<ui::toolkit::TextLabel*>())
    if (label->isVisible() && !label->text().isEmpty() && !in_activity(label))
      out.push_back(label->text().toStdString());
  return out;
}

bool any_with(const std::vector<std::string>& texts, std::string_view part) {
  for (const std::string& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

TEST(BaseCurrencyEndToEnd, AEuroPortfolioShowsNoDollarOnItsPages) {
  Harness harness(HarnessOptions{.seed = Seed::M, .user_toml = "[general]\nbase_currency = \"EUR\"\n"});
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    EXPECT_EQ(s.portfolio.total_value_text.get_untracked().rfind("\u20ac", 0), 0u)
        << s.portfolio.total_value_text.get_untracked();
    for (const state::View page :
         {state::View::Overview, state::View::Allocation, state::View::Performance}) {
      SCOPED_TRACE(static_cast<int>(page));
      app.open(page);
      // The page's figures arrive after its first frame: wait until a euro amount shows.
      EXPECT_TRUE(app.wait_until([&] { return any_with(shown_texts(app), "\u20ac"); }));
      for (const std::string& text : shown_texts(app)) EXPECT_EQ(text.find('$'), std::string::npos) << text;
    }
    app.open(state::View::Holdings);
    const auto rows = s.portfolio.holding_rows.get_untracked();
    ASSERT_FALSE(rows.empty());
    for (const state::HoldingRow& r : rows)
      EXPECT_EQ(r.market_value.find('$'), std::string::npos) << r.ticker << " " << r.market_value;
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
