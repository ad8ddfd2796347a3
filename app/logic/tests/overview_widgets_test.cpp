// What the overview page and its widgets do beside the list's operations: opening a
// security, deferred option writes and preset choices, the hint's dismissal, the layout
// view's derived values and the widgets' computed labels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/tests/overview_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/effects/navigation_effects.h"
#include "app/logic/window/effects/security_requests.h"
#include "core/config/config.h"

namespace vek::app::overview_grid {
namespace {

using core::theme::ThemeToken;
using data::config::WidgetPref;
using testing::widget;
using enum data::config::WidgetSize;

// Adds a hand-driven scheduler and a page lifetime to the state fixture, so a test decides when a
// deferred turn runs and whether the page is still there.
class OverviewWidgets : public testing::OverviewStateTest {
 protected:
  Deferral later() const { return {scheduler, page}; }
  std::shared_ptr<testing::FakeScheduler> scheduler = std::make_shared<testing::FakeScheduler>();
  // Only the lifetime matters, not the number: page.reset() stands for the page going away, and a
  // turn queued before it must then change nothing.
  std::shared_ptr<int> page = std::make_shared<int>(0);
};

// The id and the ticker keep the case they are given, so "brk.b" stays lower case in the portfolio
// and the lookup has to ignore case.
core::Security row_security(const char* ticker, const char* name) {
  core::Security out;
  out.id = core::SecurityId(ticker);
  out.ticker = std::string(ticker);
  out.name = name;
  return out;
}

TEST_F(OverviewWidgets, OpeningASecurityFromARow) {
  s.portfolio.securities.set(
      {row_security("AAPL", "Apple Inc."), row_security("brk.b", "Berkshire Hathaway B")});
  std::vector<std::string> loads;
  s.shared->callbacks.reads.open_security =
      std::make_shared<const std::function<void(const state::RecentSecurity&)>>(
          [&](const state::RecentSecurity& r) { loads.push_back(r.symbol + "/" + r.name); });
  // Both effects are in place before the first opening, so the back history and the loads checked
  // below cover every case.
  scope.run([&] {
    window::install_nav_history_effect(s.nav);
    window::install_security_open_effect(s);
  });
  struct Case {
    const char* symbol;
    const char* fallback;
    std::optional<state::RecentSecurity> opened;  // none: the page stays
  };
  // The symbol is trimmed and put in capitals, then looked up whole: "AAP" must not find AAPL. The
  // portfolio's name wins over the fallback, so "typed" is dropped, while msft isn't in the
  // portfolio and keeps "Microsoft". A dash or a blank symbol opens nothing, even with a fallback
  // name.
  const Case cases[] = {
      {" aapl ", "", state::RecentSecurity{"AAPL", "Apple Inc.", std::nullopt}},
      {"BRK.B", "typed", state::RecentSecurity{"BRK.B", "Berkshire Hathaway B", std::nullopt}},
      {"msft", "Microsoft", state::RecentSecurity{"MSFT", "Microsoft", std::nullopt}},
      {"AAP", "", state::RecentSecurity{"AAP", "", std::nullopt}},
      {"\u2014", "", std::nullopt},
      {" \t", "x", std::nullopt},
  };
  for (const Case& c : cases) {
    // Both signals are reset each round; otherwise the security opened by the case before could
    // pass for this one's.
    s.nav.current_view.set(state::View::Overview);
    s.subject.open_security.set(std::nullopt);
    open_security_from_widget(s, c.symbol, c.fallback);
    EXPECT_EQ(s.subject.open_security.get_untracked(), c.opened) << c.symbol;
    EXPECT_EQ(s.nav.current_view.get_untracked(), c.opened ? state::View::Security : state::View::Overview)
        << c.symbol;
    if (c.opened) {
      EXPECT_EQ(s.nav.back_history.get_untracked().back(), state::View::Overview) << "back leads home";
    }
  }
  // Six cases but four loads: the dash and the blank symbol never reach the callback.
  EXPECT_EQ(loads, (std::vector<std::string>{"AAPL/Apple Inc.", "BRK.B/Berkshire Hathaway B",
                                             "MSFT/Microsoft", "AAP/"}))
      << "each opening starts the security's load once";
}

TEST_F(OverviewWidgets, OptionWritesWaitForTheNextTurnOfALivePage) {
  set_layout({widget("p", "performance", M)});
  core::json::Value range = ops::text_value("1Y");
  set_widget_option_later(s, later(), "p", "range", range);
  // Changing the caller's value after queuing shows whether the queued write kept its own copy or
  // still looks at this one.
  range.text = "5Y";
  EXPECT_FALSE(layout()[0].options.count("range")) << "nothing inside the handler";
  EXPECT_TRUE(saved("overview.layout").empty());
  ASSERT_EQ(scheduler->pending.size(), 1u);
  // No delay: the write waits for the next turn only, not for a length of time.
  EXPECT_EQ(scheduler->pending[0].delay.count(), 0);
  scheduler->fire();
  EXPECT_EQ(layout()[0].options.at("range").text, "1Y") << "the value was copied when queued";
  // saved() hands over the writes since it was last asked. That is why the count is 1 here, 1
  // again after the next write, and zero once the page is gone.
  EXPECT_EQ(saved("overview.layout").size(), 1u);

  // The value now reads "5Y", so a write that landed on "p" by mistake would show in the next
  // check.
  set_widget_option_later(s, later(), "gone", "range", range);
  scheduler->fire();
  EXPECT_EQ(layout()[0].options.at("range").text, "1Y") << "a removed widget gets nothing";
  EXPECT_EQ(saved("overview.layout").size(), 1u) << "and the layout is saved anyway";

  set_widget_option_later(s, later(), "p", "mode", ops::text_value("return"));
  // The page goes after the write was queued and before its turn, so the check has to be made when
  // the turn runs, not when it is queued.
  page.reset();
  scheduler->fire();
  EXPECT_FALSE(layout()[0].options.count("mode")) << "the page went away first";
  EXPECT_TRUE(saved("overview.layout").empty());

  // A default Deferral has neither scheduler nor page; the call must queue nothing.
  set_widget_option_later(s, Deferral{}, "p", "mode", ops::text_value("return"));
  EXPECT_TRUE(scheduler->pending.empty());
}

TEST_F(OverviewWidgets, APresetChoiceIsSavedAtOnceAndAppliedNextTurn) {
  set_layout({widget("mine", "metric")});
  on_preset_click(s, later(), "Focus");
  EXPECT_EQ(s.layout.overview_preset.get_untracked(), "Focus");
  EXPECT_EQ(saved("overview.preset"), (std::vector<std::string>{"Focus"}));
  // The old single widget is still there: the click stores the preset's name, and the layout is
  // replaced only when the turn runs.
  EXPECT_EQ(layout().size(), 1u);
  scheduler->fire();
  EXPECT_EQ(layout_summary(),
            (std::vector<std::string>{"f1:performance:XL", "f2:holdings:L", "f3:market:T", "f4:income:T"}));
  EXPECT_EQ(saved("overview.layout").size(), 1u);
  EXPECT_EQ(metric_saves.size(), 1u);

  on_preset_click(s, later(), "Research");
  page.reset();
  scheduler->fire();
  EXPECT_EQ(layout().size(), 4u) << "a page gone before its turn applies nothing";
  // The name is saved by the click itself, so it is kept even though the layout change was dropped
  // with the page.
  EXPECT_EQ(saved("overview.preset"), (std::vector<std::string>{"Research"}));
}

TEST_F(OverviewWidgets, DismissingTheHintIsRemembered) {
  dismiss_customize_hint(s);
  EXPECT_TRUE(s.layout.customize_hint_seen.get_untracked());
  EXPECT_EQ(saved("customize.hint_seen"), (std::vector<std::string>{"true"}));
  remove_savers();
  // Set back to false so the second dismissal has something to change. With no saver left, the
  // flag must still be set in memory.
  s.layout.customize_hint_seen.set(false);
  dismiss_customize_hint(s);
  EXPECT_TRUE(s.layout.customize_hint_seen.get_untracked());
}

// Takes any JSON value for the symbols, not just a list, so a case can give the option the wrong
// kind.
WidgetPref market(const char* id, core::json::Value symbols, bool visible = true) {
  WidgetPref w = widget(id, "market", S, visible);
  w.options["symbols"] = std::move(symbols);
  return w;
}

TEST(OverviewMarketSymbols, TheVisibleMarketWidgetsSymbolsAsWritten) {
  core::json::Value mixed = ops::list_value({"dia"});
  core::json::Value number;
  number.kind = core::json::Value::Kind::Int;
  number.text = "5";
  // The number goes in front of "dia", so the case passes only if reading skips it and carries on
  // with the rest of the list.
  mixed.items.insert(mixed.items.begin(), number);
  WidgetPref other_kind = widget("t", "Market");
  // Its symbols are valid, so only the capital in "Market" keeps them out: the kind is matched by
  // exact case.
  other_kind.options["symbols"] = ops::list_value({"X"});
  struct Case {
    const char* name;
    std::vector<WidgetPref> layout;
    std::vector<std::string> expected;
  };
  // Symbols come out in layout order and repeats stay, so SPY held by two widgets is listed twice.
  // A hidden widget gives nothing, and a plain text where a list belongs counts as no symbols.
  const Case cases[] = {
      {"two widgets",
       {market("a", ops::list_value({"^VIX", "SPY"})), market("b", ops::list_value({"SPY"}))},
       {"^VIX", "SPY", "SPY"}},
      {"the second hidden",
       {market("a", ops::list_value({"^VIX", "SPY"})), market("b", ops::list_value({"SPY"}), false)},
       {"^VIX", "SPY"}},
      {"a number among them", {market("a", mixed)}, {"dia"}},
      {"not an array", {market("a", ops::text_value("SPY"))}, {}},
      {"no market widget", {widget("r", "risk"), other_kind}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(market_widget_symbols(c.layout), c.expected) << c.name;
}

// The series are copied in, so two caches built from the same series share no entry. Equal stamps
// across such caches therefore come from equal contents.
state::SeriesCache cache_of(std::map<state::SeriesKey, state::CachedSeries> entries) {
  return state::series_cache_of(std::move(entries));
}

TEST(OverviewHistoryStamps, FollowTheirOwnEntriesOnly) {
  using state::SeriesKind;
  const state::CachedSeries one{{{100, 1.0}}, {}};
  // The first series with one more point, so the two must get different stamps although they start
  // alike.
  const state::CachedSeries two{{{100, 1.0}, {200, 2.0}}, {}};
  const state::SeriesKey spy{SeriesKind::Benchmark, "__benchmark_SPY__"};
  const state::SeriesKey qqq{SeriesKind::Benchmark, "__benchmark_QQQ__"};

  EXPECT_EQ(history_stamps(cache_of({}), "SPY"), HistoryStamps{});
  const HistoryStamps portfolio_only =
      history_stamps(cache_of({{{SeriesKind::Total, {}}, one}, {{SeriesKind::Investment, {}}, two}}), "SPY");
  EXPECT_TRUE(portfolio_only.total && portfolio_only.investment);
  EXPECT_NE(portfolio_only.total, portfolio_only.investment);
  // The portfolio's own series are stamped even when the benchmark has no entry; each of the three
  // stamps stands alone.
  EXPECT_FALSE(portfolio_only.benchmark);

  const auto full =
      cache_of({{{SeriesKind::Total, {}}, one}, {{SeriesKind::Investment, {}}, two}, {spy, one}});
  const HistoryStamps with_benchmark = history_stamps(full, " spy ");
  EXPECT_EQ(with_benchmark.total, portfolio_only.total);
  EXPECT_EQ(with_benchmark.investment, portfolio_only.investment);
  EXPECT_EQ(with_benchmark.benchmark, series_stamp(one)) << "a padded, lower-case benchmark finds its entry";

  const auto both = cache_of({{spy, one}, {qqq, two}});
  // Both benchmarks are cached with different series, so this fails if the stamp comes from SPY's
  // entry instead of the one asked for.
  EXPECT_EQ(history_stamps(both, "qqq").benchmark, series_stamp(two));
  EXPECT_EQ(history_stamps(cache_of({}), "").benchmark, std::nullopt);

  // The points stay as they are and only a bar is added, so the stamp has to cover the bars too.
  // The next check keeps the length and changes one value, 1.0 to 1.5, so counting points isn't
  // enough either.
  state::CachedSeries bar = one;
  bar.bars.push_back({100, 1, 2, 0.5, 1.5, 10});
  EXPECT_NE(series_stamp(bar), series_stamp(one));
  EXPECT_NE(series_stamp(state::CachedSeries{{{100, 1.5}}, {}}), series_stamp(one));
  // A copy at another address has the same stamp: it depends on the contents, not on the object.
  EXPECT_EQ(series_stamp(state::CachedSeries(one)), series_stamp(one));
}

// The memo stamps each published entry once; a cache that shares it gives the stamp kept,
// and a new entry under a key, even one at the old entry's place in a new map, a new stamp.
TEST(OverviewHistoryStamps, AMemoGivesTheStampsOfAFreshReadAsTheCacheChanges) {
  using state::SeriesKind;
  const state::SeriesKey total{SeriesKind::Total, {}};
  const state::SeriesKey spy{SeriesKind::Benchmark, "__benchmark_SPY__"};
  const state::CachedSeries one{{{100, 1.0}}, {}};
  const state::CachedSeries two{{{100, 1.0}, {200, 2.0}}, {}};
  // One memo serves every call below, so anything it wrongly keeps from an earlier cache shows up
  // in a later comparison with a memo-free read.
  StampMemo memo;
  const auto first = cache_of({{total, one}, {spy, two}});
  EXPECT_EQ(history_stamps(first, "SPY", &memo), history_stamps(first, "SPY"));
  // A new map sharing the total's entry, with a new benchmark entry.
  auto shared = std::make_shared<state::SeriesMap>(*first);
  (*shared)[spy] = std::make_shared<const state::CachedSeries>(one);
  // Copying the map copied its pointers, so the total is still the very entry of the first cache,
  // while the benchmark went from the longer series to a new entry with the shorter one.
  const state::SeriesCache second = shared;
  const HistoryStamps kept = history_stamps(second, "SPY", &memo);
  EXPECT_EQ(kept, history_stamps(second, "SPY"));
  EXPECT_EQ(kept.benchmark, series_stamp(one));
  // Compares pointers, not contents: the memo has to hold the entry that both caches share.
  EXPECT_EQ(memo.by_key.at(total).first, first->at(total)) << "the shared entry is the one kept";
  // The total's key now leads to a different entry and the benchmark is gone. A memo that went by
  // key alone would return the old stamp.
  const auto third = cache_of({{total, two}});
  EXPECT_EQ(history_stamps(third, "SPY", &memo), history_stamps(third, "SPY"));
  // A filled memo must not supply stamps for keys the cache no longer has.
  EXPECT_EQ(history_stamps(cache_of({}), "SPY", &memo), HistoryStamps{});
}

TEST_F(OverviewWidgets, TheTrackedStampsReadTheSnapshotsBenchmark) {
  using state::SeriesKind;
  const state::CachedSeries one{{{100, 1.0}}, {}};
  s.history.series.set(cache_of({{{SeriesKind::Benchmark, "__benchmark_QQQ__"}, one}}));
  state::PortfolioSnapshot snap;
  snap.benchmark_symbol = "qqq";
  s.portfolio.portfolio_snapshot.set(snap);
  scope.run([&] {
    std::vector<HistoryStamps> seen;
    // The effect runs once when created, which is why seen.back() can be read straight away, and
    // again when the snapshot or the series change.
    reactive::create_effect([&] { seen.push_back(history_stamps(s)); });
    EXPECT_EQ(seen.back().benchmark, series_stamp(one));
    snap.benchmark_symbol = "SPY";
    s.portfolio.portfolio_snapshot.set(snap);
    // The only cached benchmark is QQQ's, so after the switch to SPY there is nothing to stamp
    // until the next cache arrives.
    EXPECT_EQ(seen.back().benchmark, std::nullopt);
    s.history.series.set(cache_of({{{SeriesKind::Benchmark, "__benchmark_SPY__"}, one}}));
    // One run at creation, one for the new snapshot and one for the new cache.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back().benchmark, series_stamp(one));
  });
}

// Fills the user layer only. value() relies on the text being valid TOML; a wrongly typed setting,
// such as the quoted rate below, still parses and is left to the reader of the section.
core::config::LayeredConfig user_config(const char* toml) {
  core::config::LayeredConfig layers;
  layers.user = core::config::parse_toml(toml).value();
  return layers;
}

TEST_F(OverviewWidgets, TheRiskSubtitleNamesTheFiguresBenchmarkAndRate) {
  const auto rate = user_config("[performance]\nrisk_free_rate = 0.04\n");
  // The rate is stored as a fraction and shown in percent with two decimals: 0.04 reads 4.00%. A
  // blank benchmark is replaced by the word "benchmark", and an empty configuration gives a rate
  // of zero.
  EXPECT_EQ(widgets::risk_subtitle("SPY", "1 year", rate), "vs SPY \u00b7 1 year \u00b7 rf 4.00%");
  EXPECT_EQ(widgets::risk_subtitle("  ", "All time", rate), "vs benchmark \u00b7 All time \u00b7 rf 4.00%");
  EXPECT_EQ(widgets::risk_subtitle("QQQ", "3 years", {}), "vs QQQ \u00b7 3 years \u00b7 rf 0.00%");
  EXPECT_EQ(widgets::risk_subtitle("SPY", "1 year", user_config("[performance]\nrisk_free_rate = \"x\"\n")),
            "vs SPY \u00b7 1 year \u00b7 rf 0.00%")
      << "an unreadable section reads as the defaults";

  state::PortfolioSnapshot snap;
  snap.benchmark_symbol = " VT ";
  s.portfolio.portfolio_snapshot.set(snap);
  s.prefs.config.set(user_config("[performance]\nrisk_free_rate = 0.0525\n"));
  // This overload takes the benchmark from the snapshot and the rate from the stored
  // configuration. " VT " is trimmed, and 0.0525 becomes 5.25%.
  EXPECT_EQ(widgets::risk_subtitle(s, "1 year"), "vs VT \u00b7 1 year \u00b7 rf 5.25%");
}

TEST(OverviewStatTiles, TextsAndColours) {
  using widgets::StatTile;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    StatTile tile;
    std::optional<double> value;
    const char* text;
    ThemeToken color;
  };
  // Returns are fractions, so 0.1234 is multiplied by 100 and reads +12.3%, while a drawdown of
  // -12.54 is only rounded. The sign and colour follow the rounded text: -0.0004 a year is -0.04%,
  // which rounds to 0.0, so it loses its minus and stays neutral. A missing value and a NaN both
  // become a dash in the tertiary colour.
  const Case cases[] = {
      {StatTile::Period, 0.1234, "+12.3%", ThemeToken::TextPositive},
      {StatTile::Period, 0.0, "0.0%", ThemeToken::TextSecondary},
      // The rates a year read as the Performance page writes them.
      {StatTile::Annualized, -0.0, "0.0%/yr", ThemeToken::TextSecondary},
      {StatTile::Annualized, -0.0004, "0.0%/yr", ThemeToken::TextSecondary},
      {StatTile::Annualized, -0.031, "-3.1%/yr", ThemeToken::TextNegative},
      {StatTile::MoneyWeighted, -0.005, "-0.5%/yr", ThemeToken::TextNegative},
      {StatTile::MoneyWeighted, 0.117, "+11.7%/yr", ThemeToken::TextPositive},
      {StatTile::MoneyWeighted, std::nullopt, "\u2014", ThemeToken::TextTertiary},
      {StatTile::Period, nan, "\u2014", ThemeToken::TextTertiary},
      // The drawdown is stored in percent: shown as it is.
      {StatTile::MaxDrawdown, -12.54, "-12.5%", ThemeToken::TextNegative},
      {StatTile::MaxDrawdown, 0.0, "0.0%", ThemeToken::TextSecondary},  // no loss: neutral, unsigned
      {StatTile::MaxDrawdown, -0.04, "0.0%", ThemeToken::TextSecondary},
      {StatTile::MaxDrawdown, std::nullopt, "\u2014", ThemeToken::TextTertiary},
  };
  for (const Case& c : cases) {
    const widgets::StatTileValue v = widgets::stat_tile_value(c.tile, c.value);
    EXPECT_EQ(v.text, c.text) << widgets::stat_tile_label(c.tile);
    EXPECT_EQ(v.color, c.color) << c.text;
  }
  EXPECT_EQ(widgets::stat_tile_label(StatTile::MoneyWeighted), "MONEY-WEIGHTED");
  // The period's time-weighted return, named as the Performance page names it, where the
  // tile read "PERIOD" beside the page's "Time-Weighted" for the same figure.
  EXPECT_EQ(widgets::stat_tile_label(StatTile::Period), "TIME-WEIGHTED");
  EXPECT_EQ(widgets::stat_tile_label(StatTile::MaxDrawdown), "MAX DRAWDOWN");
  // The card's tiles say the range they read, as the header's figures say theirs.
  using Kind = core::TimeRange::Kind;
  // The caption is the tile's label followed by the short name of the range; the range All reads
  // MAX.
  EXPECT_EQ(widgets::stat_tile_caption(StatTile::Annualized, {Kind::Year1}), "ANNUALIZED \u00b7 1Y");
  EXPECT_EQ(widgets::stat_tile_caption(StatTile::Period, {Kind::All}), "TIME-WEIGHTED \u00b7 MAX");
  EXPECT_EQ(widgets::stat_tile_caption(StatTile::MaxDrawdown, {Kind::Ytd}), "MAX DRAWDOWN \u00b7 YTD");
}

TEST(OverviewWidgetLabels, ExclusionNotePluralsAndBodySizes) {
  // The note needs both the flag and at least one snapshot account; with either missing it is
  // empty. One account takes the singular.
  EXPECT_EQ(widgets::snapshot_exclusion_note(true, 0), "");
  EXPECT_EQ(widgets::snapshot_exclusion_note(true, 1), "Return excludes 1 snapshot account");
  EXPECT_EQ(widgets::snapshot_exclusion_note(true, 2), "Return excludes 2 snapshot accounts");
  EXPECT_EQ(widgets::snapshot_exclusion_note(false, 2), "");

  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    auto size = reactive::create_signal(widgets::BodySize{});
    int reads = 0;
    // Counts how often something that reads the size would be redrawn; creating the effect is
    // already the first run.
    reactive::create_effect([&] {
      size.get();
      ++reads;
    });
    // A width of zero or a negative height is refused and the stored size stays as it was.
    EXPECT_FALSE(widgets::track_body_size(size, 0, 100));
    EXPECT_FALSE(widgets::track_body_size(size, 300, -1));
    EXPECT_TRUE(widgets::track_body_size(size, 300, 143));
    // Off by 0.4 and 0.5 from the stored 300 by 143, which is too little to count, so nothing is
    // written.
    EXPECT_FALSE(widgets::track_body_size(size, 300.4, 143.5));
    // Compared with the stored 143, not with the 143.5 just refused: the difference is 0.6 and
    // counts. Measured against the last call it would be 0.1, and a slow drift would never be
    // noticed.
    EXPECT_TRUE(widgets::track_body_size(size, 300, 143.6));
    EXPECT_EQ(size.get_untracked(), (widgets::BodySize{300, 143.6}));
    // The run at creation plus the two accepted sizes; the three refused calls must not wake the
    // effect.
    EXPECT_EQ(reads, 3) << "only real changes redraw";
  });
  scope.dispose();
}

}  // namespace
}  // namespace vek::app::overview_grid
