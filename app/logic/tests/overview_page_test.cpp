// The Overview page's logic: the date line's ages, the banner's place, the grid's slots
// and its host, and the page's derived values, each written only on a real change.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/grid.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/tests/overview_fixture.h"
#include "core/json.h"
#include "core/tests/time_helpers.h"

namespace vek::app::testing {
namespace {

using data::config::WidgetSize;
using overview_grid::MarketRequest;

// Checks the page's text and geometry functions with fixed inputs, then its grid host and derived
// values against the fixture's state. The state tests set source signals and watch what follows:
// saved layouts, recorded loader calls, or runs of an effect that tracks the derived signal. Such
// an effect also runs once when it is created, so its counter is already at one before anything
// changes. The page context has to be made after the recording loaders are in place, because
// making it can already ask for symbols.
TEST(OverviewDateLine, AgesRoundDownToTheirUnit) {
  // The rows sit on both sides of each unit change: 59 and 60, 3599 and 3600, 86399 and 86400.
  // 200000 seconds is about 2.3 days and reads 2d, and -300 stands for a quote five minutes ahead
  // of the clock.
  const struct {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {-300, "just now"}, {0, "just now"},    {59, "just now"},  {60, "1m ago"},     {3599, "59m ago"},
      {3600, "1h ago"},   {86399, "23h ago"}, {86400, "1d ago"}, {200000, "2d ago"},
  };
  const core::time_testing::ZoneForTest utc("UTC");
  const core::Instant now(std::chrono::sys_days(std::chrono::year(2026) / 3 / 5) + std::chrono::hours(12));
  for (const auto& c : cases)
    EXPECT_EQ(overview_grid::quote_age_text(now - std::chrono::seconds(c.seconds), now), c.text) << c.seconds;
}

TEST(OverviewDateLine, TheDateLeadsAndTheAgeFollowsAReadableStamp) {
  // The tm fields count from zero, with Sunday as weekday 0 and January as month 0, so 6 is
  // Saturday and 11 is December.
  std::tm saturday{};
  saturday.tm_wday = 6;
  saturday.tm_mon = 11;
  saturday.tm_mday = 5;
  EXPECT_EQ(overview_grid::local_date_text(saturday), "Sat Dec 5") << "the day is not padded";

  using namespace std::chrono;
  const auto now = sys_seconds{seconds{1'766'140'000}};  // 2025-12-19T10:26:40Z
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  // The expected date goes through the machine's own time zone, so the comparisons hold wherever
  // the test runs, even where the local day differs from the UTC one.
  localtime_r(&t, &local);
  const std::string date = overview_grid::local_date_text(local);
  EXPECT_EQ(overview_grid::date_line_text(now, std::nullopt), date);
  EXPECT_EQ(overview_grid::date_line_text(now, std::string("yesterday at noon")), date);
  // The stamp is 120 seconds before now, hence 2m. The offset stamp that follows, 12:26:40+02:00,
  // is 10:26:40 in UTC, exactly now.
  EXPECT_EQ(overview_grid::date_line_text(now, std::string("2025-12-19T10:24:40Z")),
            date + " · quotes as of 2m ago");
  EXPECT_EQ(overview_grid::date_line_text(now, std::string("2025-12-19T12:26:40+02:00")),
            date + " · quotes as of just now")
      << "offsets are honoured";
  EXPECT_EQ(overview_grid::date_line_text(now, std::string("2025-12-20T10:26:40Z")),
            date + " · quotes as of just now")
      << "a stamp ahead of the clock";
}

TEST(OverviewBanner, CentresOverThePageAndShowsTheHintFrom900) {
  // Centring gives (1000 - 300) / 2 = 350. For the wider banner it would give (300 - 420) / 2 =
  // -60, so the left edge is held at 8 instead.
  EXPECT_DOUBLE_EQ(overview_grid::banner_left(1000, 300), 350);
  EXPECT_DOUBLE_EQ(overview_grid::banner_left(300, 420), 8) << "a banner wider than the page";
  EXPECT_TRUE(overview_grid::banner_hint_shown(900));
  EXPECT_FALSE(overview_grid::banner_hint_shown(899.9));

  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    auto width = reactive::create_signal(100.0);
    // A change of exactly half a pixel is ignored and 0.6 is stored. The return value tells
    // whether the signal was written.
    EXPECT_FALSE(overview_grid::store_banner_width(width, 100.5));
    EXPECT_TRUE(overview_grid::store_banner_width(width, 100.6));
    EXPECT_DOUBLE_EQ(width.get_untracked(), 100.6);
  });
  scope.dispose();
}

TEST(OverviewGridSlots, PackTheIdsInTheOrderGivenAtTheGridsWidth) {
  const std::vector<data::config::WidgetPref> list = {widget("a", "performance", WidgetSize::M),
                                                      widget("b", "tags", WidgetSize::S),
                                                      widget("c", "market", WidgetSize::S)};
  // With a gap of 12, two columns in 600 are (600 - 12) / 2 = 294 wide. The M widget fills the
  // first row, 188 high, so the next row starts at 200, and its second column starts at 294 + 12 =
  // 306.
  auto rects = overview_grid::overview_slot_rects(list, {"a", "b", "c"}, 600);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0], (Rect{0, 0, 600, 188}));
  EXPECT_EQ(rects[2], (Rect{306, 200, 600, 388}));
  EXPECT_DOUBLE_EQ(overview_grid::slots_bottom(rects), 388);

  // The column width stops at 0 here; the plain formula would give (0 - 12) / 2 = -6 and slots of
  // negative width.
  rects = overview_grid::overview_slot_rects(list, {"b", "a"}, 0);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_DOUBLE_EQ(rects[0].width(), 0) << "before the first layout a column is 0 wide";
  EXPECT_DOUBLE_EQ(rects[1].width(), 12) << "and a two-column slot is the gap";

  rects = overview_grid::overview_slot_rects(list, {"gone", "c"}, 600);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], (Rect{0, 0, 294, 188})) << "an id the layout lacks packs as S";
  EXPECT_EQ(rects[1], (Rect{306, 0, 600, 188}));

  // Four columns with three gaps are (1180 - 36) / 4 = 286 wide. The M slot takes 2 * 286 + 12 =
  // 584, so b starts at 596 and ends at 882 in the same row.
  rects = overview_grid::overview_slot_rects(list, {"a", "b", "c"}, 1180);
  EXPECT_EQ(rects[1], (Rect{596, 0, 882, 188})) << "four columns from 1180 px";
}

class OverviewGridHostTest : public OverviewStateTest {};

TEST_F(OverviewGridHostTest, OrdersTheVisibleWidgetsAndCommitsThroughTheReorder) {
  set_layout({widget("a", "performance", WidgetSize::M), widget("h", "income", WidgetSize::S, false),
              widget("b", "tags"), widget("c", "market")});
  auto width = scope.run([] { return reactive::create_signal(600.0); });
  overview_grid::OverviewGridHost host(s, std::make_shared<sortable::ItemViews>(), width);
  EXPECT_EQ(host.ordered_ids(), (std::vector<std::string>{"a", "b", "c"}));
  // The S slot for b leaves one free column, too little for the two-column a, which therefore
  // moves down to the row at 200.
  EXPECT_EQ(host.slot_rects({"b", "a"})[1], (Rect{0, 200, 600, 388}));
  EXPECT_EQ(host.container_origin(), (Point{0, 0})) << "no view yet";
  EXPECT_FALSE(host.item_rect("a"));

  host.commit_order({"a", "b", "c"});
  EXPECT_TRUE(saved("overview.layout").empty()) << "the same order is not saved";
  // The order names visible widgets alone. Hidden h stays at index 1, while c, a and b fill
  // positions 0, 2 and 3 in turn.
  host.commit_order({"c", "a", "b"});
  EXPECT_EQ(layout_summary(),
            (std::vector<std::string>{"c:market:S", "h:income:S(hidden)", "a:performance:M", "b:tags:S"}))
      << "the hidden widget keeps its place";
  EXPECT_EQ(saved("overview.layout").size(), 1u);
}

class OverviewPageTest : public OverviewStateTest {
 protected:
  void SetUp() override {
    OverviewStateTest::SetUp();
    // The loaders are replaced by recorders after the base set-up, so nothing it does can put
    // others in their place. They keep the symbols of each request, which lets tests check both
    // the number of requests and their content.
    s.shared->callbacks.jobs.market_data.load_market_snapshot =
        std::make_shared<const std::function<void(const std::vector<std::string>&)>>(
            [this](const std::vector<std::string>& symbols) { snapshots.push_back(symbols); });
    s.shared->callbacks.jobs.market_data.load_market_events =
        std::make_shared<const std::function<void(const std::vector<std::string>&)>>(
            [this](const std::vector<std::string>& symbols) { events.push_back(symbols); });
  }
  // Takes the symbols as a raw JSON value rather than a list of strings, so a test can include
  // items that aren't text.
  static data::config::WidgetPref market(std::string id, core::json::Value symbols, bool visible = true) {
    data::config::WidgetPref w = widget(std::move(id), "market", WidgetSize::T, visible);
    w.options["symbols"] = std::move(symbols);
    return w;
  }
  std::vector<std::vector<std::string>> snapshots, events;
};

TEST_F(OverviewPageTest, AsksForTheMarketWidgetsSymbolsOnlyWhenTheyOrTheQuoteTimeChange) {
  core::json::Value mixed = overview_grid::ops::list_value({"AAPL", "MSFT"});
  core::json::Value number;
  number.kind = core::json::Value::Kind::Int;
  number.text = "5";
  // The stored list becomes AAPL, the number 5, MSFT. The number has to be skipped without losing
  // the symbol after it; AAPL from m2 then follows, and the hidden m3 adds nothing.
  mixed.items.insert(mixed.items.begin() + 1, number);
  set_layout({market("m1", mixed), market("m2", overview_grid::ops::list_value({"AAPL"})),
              market("m3", overview_grid::ops::list_value({"TSLA"}), false)});
  scope.run([&] { overview_grid::make_overview_ctx(s); });
  const std::vector<std::string> asked = {"AAPL", "MSFT", "AAPL"};
  EXPECT_EQ(snapshots, (std::vector<std::vector<std::string>>{asked}))
      << "hidden and non-text skipped, repeats kept";
  EXPECT_EQ(events, snapshots);

  set_layout(layout());
  EXPECT_EQ(snapshots.size(), 1u) << "an equal list asks nothing";
  s.status.last_sync_at.set(std::string("2026-03-05T14:03:09+00:00"));
  EXPECT_EQ(snapshots.size(), 2u) << "a quote refresh asks again";
  set_layout({widget("t", "tags")});
  EXPECT_EQ(snapshots.size(), 2u) << "an empty list is never asked";
  // One widget now yields the same combined list as before, at the same quote time. Had the empty
  // list replaced the remembered pair, this would count as a change and ask a third time.
  set_layout({market("m1", overview_grid::ops::list_value({"AAPL", "MSFT", "AAPL"}))});
  EXPECT_EQ(snapshots.size(), 2u) << "the stored pair survived the empty list";
}

TEST_F(OverviewPageTest, KeepsTheHeldSymbolsAndTheActiveFlagOnlyOnRealChange) {
  const overview_grid::OverviewCtx ctx = scope.run([&] { return overview_grid::make_overview_ctx(s); });
  int active_writes = 0;
  int held_writes = 0;
  // The effects read their signals through track alone, so the counters show how often a signal
  // was written, whatever the value.
  scope.run([&] {
    reactive::create_effect([&, a = ctx.overview_active] {
      a.track();
      ++active_writes;
    });
    reactive::create_effect([&, h = ctx.held_symbols] {
      h.track();
      ++held_writes;
    });
  });
  EXPECT_TRUE(ctx.overview_active.get_untracked());
  s.nav.current_view.set(state::View::Holdings);
  s.nav.current_view.set(state::View::Chart);
  EXPECT_FALSE(ctx.overview_active.get_untracked());
  // The two writes are the effect's first run and the change from true to false on leaving the
  // overview.
  EXPECT_EQ(active_writes, 2) << "Holdings to Chart is no change of the flag";

  auto with_symbols = [&](std::vector<std::string> symbols) {
    state::PortfolioSnapshot snap;
    for (std::string& sym : symbols) {
      state::PositionRow row;
      row.symbol = std::move(sym);
      snap.positions.push_back(std::move(row));
    }
    s.portfolio.portfolio_snapshot.set(std::move(snap));
  };
  // Symbols are put in upper case, blanks dropped, repeats merged and the result sorted, so msft,
  // AAPL, a blank and aapl become AAPL, MSFT.
  with_symbols({"msft", "AAPL", "", "aapl"});
  EXPECT_EQ(ctx.held_symbols.get_untracked(), (std::vector<std::string>{"AAPL", "MSFT"}));
  EXPECT_EQ(held_writes, 2);
  with_symbols({"AAPL", "MSFT"});
  // A snapshot with nothing but blank symbols does not clear the held list; the previous symbols
  // stay.
  with_symbols({"", ""});
  EXPECT_EQ(held_writes, 2) << "an equal list, and a list of blanks, write nothing";
  EXPECT_EQ(ctx.held_symbols.get_untracked(), (std::vector<std::string>{"AAPL", "MSFT"}));
}

TEST_F(OverviewPageTest, TheEmptinessFollowsTheCountAndTheAccounts) {
  auto empty = scope.run([] { return reactive::create_signal(true); });
  int writes = 0;
  scope.run([&] {
    reactive::create_effect([&, empty] {
      empty.track();
      ++writes;
    });
  });
  // Both sources are set explicitly, so the first call compares an empty portfolio with a signal
  // that already says true and has nothing to write.
  s.portfolio.snapshot_row_count.set(0);
  s.portfolio.accounts.set({});
  EXPECT_FALSE(overview_grid::store_emptiness(empty, s)) << "an equal empty list writes nothing";

  s.portfolio.snapshot_row_count.set(3);
  EXPECT_TRUE(overview_grid::store_emptiness(empty, s)) << "rows without accounts have data";
  EXPECT_FALSE(empty.get_untracked());
  s.portfolio.snapshot_row_count.set(0);
  EXPECT_TRUE(overview_grid::store_emptiness(empty, s));
  core::Account account;
  s.portfolio.accounts.set({account});
  EXPECT_TRUE(overview_grid::store_emptiness(empty, s)) << "an account without rows has data";
  EXPECT_FALSE(empty.get_untracked());
  // One run at creation plus the three calls that returned true; the first call, which returned
  // false, must not have touched the signal.
  EXPECT_EQ(writes, 4);
}

}  // namespace
}  // namespace vek::app::testing
