/*
 * Checks how the holdings page keeps or drops its active saved view as the user changes filters,
 * mode or sort. The fixture builds an empty app state in a scope, lists three saved views and
 * installs the tracking effect with a fake scheduler. Changes to the state's signals update the
 * filters_active flag at once, but a view is dropped only when a scheduled timer runs, so tests
 * call tick() before they look at active(). The sort lives in a separate signal that the state may
 * or may not hold yet, which is why some tests hand it over before install() and one after.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/holdings/saved_view_tracking.h"
#include "app/logic/pages/holdings/view_spec.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/config.h"

namespace vek::app::startup {
namespace {

using components::table::TableSort;

// A failure is reported with EXPECT because gtest's ASSERT macros need a function returning void;
// the empty text then lets the test go on.
std::string spec_text(const core::SavedViewSpec& spec) {
  auto text = core::config::write_pretty(core::saved_view::serialize_spec(spec));
  EXPECT_TRUE(text.ok());
  return text.ok() ? *text : std::string();
}

// The default holdings columns are displayed; "market_value" is the fifth.
struct TrackingFixture : ::testing::Test {
  void SetUp() override {
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    table_sort = scope.run([] { return reactive::create_signal(std::optional<TableSort>()); });
    saved.view_mode = "grouped";
    saved.sort = core::SortSpec{"market_value", true};
    // "v1" and "v2" hold the same spec, so a page that matches one matches both. The text of "bad"
    // has an unclosed list and cannot be parsed.
    s.holdings.saved_views.set({{"v1", "holdings", true, spec_text(saved)},
                                {"v2", "holdings", false, spec_text(saved)},
                                {"bad", "holdings", false, "sort = {"}});
  }
  void TearDown() override { scope.dispose(); }
  // Kept out of SetUp so that a test can prepare the state first. The effect belongs to the scope
  // and ends with it.
  void install() {
    scope.run([&] { holdings::install_saved_view_tracking_effect(s.prefs, s.holdings, timers); });
  }
  // Activates a view as picking it does: its spec applied, then its id set.
  void activate(const std::string& id) {
    // Applies `saved` whatever the id, so the id must name a view stored from that same spec. With
    // the id set first, the effect would meet an active view that the page does not match yet.
    holdings::apply_view_spec(s.prefs, s.holdings, saved);
    s.holdings.active_saved_view.set(id);
  }
  // Runs until no timer is left, including those that a fired timer schedules.
  void tick() {
    while (timers->fire()) {}
  }
  std::optional<std::string> active() const { return s.holdings.active_saved_view.get_untracked(); }

  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  reactive::Signal<std::optional<TableSort>> table_sort;
  std::shared_ptr<testing::FakeScheduler> timers = std::make_shared<testing::FakeScheduler>();
  core::SavedViewSpec saved;
};

TEST_F(TrackingFixture, WithoutAnActiveViewTheFlagFollowsTheFilters) {
  install();
  EXPECT_FALSE(s.holdings.filters_active.get_untracked());
  s.holdings.search_text.set("apple");
  EXPECT_TRUE(s.holdings.filters_active.get_untracked());
  s.holdings.search_text.set("");
  EXPECT_FALSE(s.holdings.filters_active.get_untracked());
  // The bound is read with its surrounding spaces ignored.
  s.holdings.max_weight.set(" 5 ");
  EXPECT_TRUE(s.holdings.filters_active.get_untracked());
  s.holdings.max_weight.set("n/a");
  EXPECT_FALSE(s.holdings.filters_active.get_untracked()) << "an unreadable bound is no bound";

  // A view that cannot be read counts as none active and is kept.
  s.holdings.search_text.set("apple");
  s.holdings.active_saved_view.set("bad");
  tick();
  EXPECT_EQ(active(), "bad");
  EXPECT_TRUE(s.holdings.filters_active.get_untracked());
}

TEST_F(TrackingFixture, ApplyingByIdSelectsAnyListedViewAndAppliesWhatReads) {
  install();
  s.holdings.search_text.set("apple");
  // SetUp stored the views' text before this change, so the list has to be written again.
  saved.filters.search = "bank";
  s.holdings.saved_views.set(
      {{"v1", "holdings", true, spec_text(saved)}, {"bad", "holdings", false, "x = {"}});
  holdings::apply_saved_view(s.prefs, s.holdings, "missing");
  EXPECT_EQ(active(), std::nullopt) << "an unknown id changes nothing";
  EXPECT_EQ(s.holdings.search_text.get_untracked(), "apple");
  holdings::apply_saved_view(s.prefs, s.holdings, "bad");
  EXPECT_EQ(active(), "bad") << "a spec that does not read still selects its view";
  EXPECT_EQ(s.holdings.search_text.get_untracked(), "apple");
  holdings::apply_saved_view(s.prefs, s.holdings, "v1");
  tick();
  EXPECT_EQ(active(), "v1");  // the page matches it, so the tracking keeps it
  EXPECT_EQ(s.holdings.search_text.get_untracked(), "bank");
  // The search box holds "bank", yet the flag is off: with a readable view active it tells whether
  // the page differs from the view, not whether a filter is set.
  EXPECT_FALSE(s.holdings.filters_active.get_untracked());
}

TEST_F(TrackingFixture, ADivergingPageDropsItsViewOnTheNextTick) {
  s.holdings.sort_state.set(table_sort);
  install();
  activate("v1");
  tick();
  EXPECT_EQ(active(), "v1") << "the page is in the view";
  // "market_value" is the fifth displayed column, hence index 4; the saved flag true carries over.
  EXPECT_EQ(table_sort.get_untracked(), (TableSort{4, true}));
  EXPECT_FALSE(s.holdings.filters_active.get_untracked());

  s.holdings.search_text.set("x");
  tick();
  EXPECT_FALSE(active());
  EXPECT_EQ(s.holdings.search_text.get_untracked(), "x") << "the page keeps its state";
  EXPECT_TRUE(s.holdings.filters_active.get_untracked());
}

TEST_F(TrackingFixture, ModeAndSortChangesAndAViewPickedMeanwhile) {
  s.holdings.sort_state.set(table_sort);
  install();
  activate("v1");
  s.holdings.flat_view.set(true);
  EXPECT_EQ(active(), "v1") << "not before the tick";
  tick();
  EXPECT_FALSE(active());
  EXPECT_TRUE(s.holdings.flat_view.get_untracked()) << "the page keeps its state";

  activate("v1");
  // The mode is back to the saved one after activate(), so the sort alone, index 0 against the
  // saved 4, causes this drop.
  table_sort.set(TableSort{0, false});
  tick();
  EXPECT_FALSE(active()) << "the user's own sort drops the view";

  // Picking another view before a scheduled drop runs leaves the new one alone.
  activate("v1");
  // The mode goes away from the view and back, so by the tick the page matches again, and "v2" has
  // the same spec. Nothing may then clear the newly set id.
  s.holdings.flat_view.set(true);
  s.holdings.flat_view.set(false);
  s.holdings.active_saved_view.set("v2");
  tick();
  EXPECT_EQ(active(), "v2");
}

TEST_F(TrackingFixture, TheSortStateAppearingAppliesTheViewAgain) {
  install();
  activate("v1");
  tick();
  EXPECT_EQ(active(), "v1") << "no sort state yet: the sort cannot differ";

  table_sort.set(TableSort{0, false});
  // The state gets its sort signal only now, holding a sort unlike the saved one. This counts as
  // the table appearing, not as a user's change, so the view wins.
  s.holdings.sort_state.set(table_sort);
  tick();
  EXPECT_EQ(active(), "v1");
  EXPECT_EQ(table_sort.get_untracked(), (TableSort{4, true})) << "the saved sort restored";

  // Same column, other direction: that is enough to differ.
  table_sort.set(TableSort{4, false});
  tick();
  EXPECT_FALSE(active()) << "a later change of the sort drops the view";
}

TEST_F(TrackingFixture, ASortOnAHiddenColumnNeverCountsAsDifferent) {
  // Both copies of the spec change together: the one activate() applies and the stored text the
  // effect compares with. "pe" is not displayed, so it has no column index to compare with the
  // table's sort.
  saved.sort = core::SortSpec{"pe", false};
  s.holdings.saved_views.set({{"v1", "holdings", true, spec_text(saved)}});
  s.holdings.sort_state.set(table_sort);
  install();
  activate("v1");
  EXPECT_EQ(table_sort.get_untracked(), std::nullopt) << "a hidden column cannot be sorted";
  table_sort.set(TableSort{1, true});
  tick();
  EXPECT_EQ(active(), "v1");
}

}  // namespace
}  // namespace vek::app::startup
