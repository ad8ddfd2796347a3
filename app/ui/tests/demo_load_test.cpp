// The demo portfolio as a new user meets it: the real window on an empty data folder, the
// welcome's demo link clicked, and what the window shows once the load is done; then a
// restart on the same folders.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "app/logic/kit/animation/reduce_motion.h"
#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

// Cards appear at once, so the picture shows the toast.
class ReducedMotion final : public animation::ReduceMotionProbe {
 public:
  bool reduce_motion() const override { return true; }
};

const std::string kLoadedLine = "Demo portfolio loaded: 3 accounts, 23 holdings, ";

std::optional<std::string> loaded_line(const state::AppState& s) {
  for (const auto& e : s.status.activity.get_untracked())
    if (e.message.starts_with(kLoadedLine)) return e.message;
  return std::nullopt;
}

TEST(DemoLoad, TheWelcomesLinkLoadsTheDemoIntoAnEmptyFolder) {
  HarnessOptions options;
  options.seed = Seed::Empty;
  // The panel's own link, without the onboarding over it.
  options.user_toml = "[onboarding]\nauto_show_first_run = false\n";
  options.platform = [](main::Platform& p) { p.reduce_motion = std::make_shared<ReducedMotion>(); };
  Harness harness(options);
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Or explore a demo portfolio") != nullptr; }));
    EXPECT_TRUE(app.save_png("demo-welcome.png"));
    ASSERT_TRUE(app.click_text("Or explore a demo portfolio"));
    EXPECT_TRUE(s.portfolio.demo_loading.get_untracked() || s.portfolio.demo.get_untracked());
    ASSERT_TRUE(app.wait_until([&] { return s.portfolio.demo.get_untracked(); }));
    EXPECT_FALSE(s.portfolio.demo_loading.get_untracked());

    // The activity line and the toast say what was loaded.
    const auto line = loaded_line(s);
    ASSERT_TRUE(line) << "no activity line";
    EXPECT_TRUE(line->ends_with(" transactions, 7 notes. Prices are loading.")) << *line;
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Demo portfolio loaded") != nullptr; }));
    EXPECT_TRUE(app.save_png("demo-loaded-toast.png"));

    // The overview leaves the welcome; the snapshot it reads holds the three accounts.
    ASSERT_TRUE(app.wait_until([&] {
      return s.portfolio.portfolio_snapshot.get_untracked().accounts.size() == 3 &&
             app.find_text("Welcome to Vek") == nullptr;
    }));
    std::set<std::string> ids;
    for (const auto& a : s.portfolio.portfolio_snapshot.get_untracked().accounts) ids.insert(a.account_id);
    EXPECT_EQ(ids, (std::set<std::string>{"demo-fidelity-roth", "demo-schwab-individual",
                                          "demo-vanguard-tradira"}));
    EXPECT_EQ(s.subject.notes.get_untracked().size(), 7u);
    EXPECT_NE(app.find_text("Demo data"), nullptr) << "the status bar's badge";
    app.open(state::View::Overview);
    EXPECT_TRUE(app.save_png("demo-loaded-overview.png"));
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  // A restart finds the demo marked and the research layer stored.
  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    EXPECT_TRUE(s.portfolio.demo.get_untracked()) << "the demo badge shows from the start";
    EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().accounts.size(), 3u);
    EXPECT_EQ(s.holdings.saved_views.get_untracked().size(), 4u);
  });
  EXPECT_TRUE(second.clean()) << second.error << " status " << second.status;
  EXPECT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    auto seeded = data::repo::get_setting(repo, "demo_seeded");
    ASSERT_TRUE(seeded.ok());
    EXPECT_EQ(*seeded, std::optional<std::string>("true"));
  }));
}

}  // namespace
}  // namespace vek::app::testing
