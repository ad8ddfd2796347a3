// The Performance page's root, chart card and controls without a display: the card's title
// and subtitle, the headline's colours, the snapshot note, the range chips' guard, the
// chips' flags and clicks, the mode switch, the picker's summary and the section heights.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/toggle_chips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/performance/chart_card.h"
#include "app/logic/pages/performance/controls.h"
#include "app/logic/pages/performance/page_root.h"
#include "app/logic/pages/performance/page_state.h"

namespace vek::app::performance {
namespace {
namespace performance_page_test {

using core::TimeRange;
using namespace std::chrono;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Id and display name pairs. With exactly three entries, picking two distinct ids is a part of the
// whole, while picking a, b and c covers everything and collapses to "All accounts".
const Pairs kThree{{"a", "Alpha Brokerage"}, {"b", "Beta"}, {"c", "Gamma"}};

// The title takes the mode index, the benchmark flag and the configured symbol. The symbol counts
// only when the flag is set; it is trimmed and upper-cased first, so " qqq " reads QQQ and a
// setting of spaces ends up the same as an empty one.
TEST(PerformancePageCard, TitleAndSubtitle) {
  EXPECT_EQ(chart_title(0, false, "QQQ"), "Portfolio value");
  EXPECT_EQ(chart_title(1, false, "QQQ"), "Portfolio return");
  // The configured symbol, not a fixed one; a blank setting falls back.
  EXPECT_EQ(chart_title(1, true, " qqq "), "Portfolio return vs QQQ");
  EXPECT_EQ(chart_title(1, true, "  "), "Portfolio return vs SPY");
  EXPECT_EQ(chart_title(1, true, ""), "Portfolio return vs SPY");

  const TimeRange all{TimeRange::Kind::All};
  // One row of subtitle input. The range and the preset index are separate on purpose, because the
  // two can disagree: a custom range leaves an older preset index behind it.
  struct Case {
    std::vector<std::string> selected;
    bool compare;
    TimeRange range;
    size_t preset;
    std::string want;
  };
  const TimeRange custom{TimeRange::Kind::Custom, core::Date{year{2024} / 1 / 2},
                         core::Date{year{2024} / 3 / 4}};
  // The scope half of the text depends on the known ids and the compare flag, the range half on
  // the preset unless the range is custom. So preset 6 under a custom range reads "Custom" and not
  // "1Y", and index 12, past the last label, reads "MAX".
  const std::vector<Case> cases{
      {{}, false, all, 9, "All accounts \u00B7 MAX"},
      {{"b"}, false, {TimeRange::Kind::Year1}, 6, "Beta \u00B7 1Y"},
      // An id the snapshot does not know leaves the scope; with one more it is One of it.
      {{"b", "zzz"}, false, all, 9, "Beta \u00B7 MAX"},
      {{"a", "b"}, true, all, 9, "Compare \u00B7 MAX"},
      {{"a", "b", "c", "a"}, true, all, 9, "Compare \u00B7 MAX"},
      {{"a", "b"}, false, all, 9, "2 accounts \u00B7 MAX"},
      {{"a", "b", "c"}, false, all, 9, "All accounts \u00B7 MAX"},
      {{}, false, custom, 6, "All accounts \u00B7 Custom"},
      {{}, false, all, 12, "All accounts \u00B7 MAX"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chart_subtitle(kThree, c.selected, c.compare, c.range, c.preset), c.want) << c.want;
    // The chip the subtitle names is the one lit; a custom range lights none.
    size_t lit = 0;
    // Counts the lit chips across the whole row instead of testing one index, so a second chip lit
    // by mistake would fail as well as a missing one.
    for (size_t i = 0; i < kRangeLabels.size(); ++i) lit += range_chip_selected(i, c.preset, c.range) ? 1 : 0;
    // Index 12 still reads "MAX" in the subtitle but lights no chip, which is why the expected
    // count needs the bounds check besides the custom check.
    const bool named = c.range.kind != TimeRange::Kind::Custom && c.preset < kRangeLabels.size();
    EXPECT_EQ(lit, named ? 1u : 0u) << c.want;
  }
  // One id no account has: "Account".
  EXPECT_EQ(chart_subtitle(Pairs{{"a", "Alpha"}}, std::vector<std::string>{"a"}, false, all, 9),
            "Alpha \u00B7 MAX");
  // Four accounts, three of them selected: an aggregate of three.
  const Pairs four{{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}};
  // The same three ids against kThree read "All accounts"; the fourth known account is what turns
  // them into a count.
  EXPECT_EQ(chart_subtitle(four, std::vector<std::string>{"a", "b", "c"}, false, all, 2),
            "3 accounts \u00B7 1M");
}

// scope_text words a scope that is already resolved. An Aggregate holding all three ids still
// reads "3 accounts" here, so the collapse to "All accounts" seen in the subtitle has to happen
// before this call. A default scope stands for all accounts, and an id without a name falls back
// to "Account".
TEST(PerformancePageCard, ScopeTexts) {
  using Kind = AccountScope::Kind;
  EXPECT_EQ(scope_text({Kind::One, {"ghost"}}, kThree), "Account");
  EXPECT_EQ(scope_text({Kind::One, {"a"}}, kThree), "Alpha Brokerage");
  EXPECT_EQ(scope_text({Kind::Separate, {"a", "b", "c"}}, kThree), "Compare");
  EXPECT_EQ(scope_text({Kind::Aggregate, {"a", "b", "c"}}, kThree), "3 accounts");
  EXPECT_EQ(scope_text({}, kThree), "All accounts");
}

TEST(PerformancePageCard, HeadlineCaptionAndColours) {
  PerformanceHeadline h;
  EXPECT_EQ(headline_caption(h), "VALUE CHANGE");
  // The caption is upper-cased as Unicode text: ß grows into two letters and é keeps its accent. A
  // byte-wise ASCII conversion would leave both unchanged and fail here.
  h.label = "straße café";
  EXPECT_EQ(headline_caption(h), "STRASSE CAFÉ");

  // Text and sign are set independently, so the cases can pair a dash with a sign that a real
  // change would carry.
  const auto colour_of = [](std::string text, int sign) {
    PerformanceHeadline x;
    x.text = std::move(text);
    x.sign = sign;
    return headline_value_style(x).color;
  };
  // The dash is tested before the sign: a headline without a value stays in the tertiary colour
  // whether the sign is 1 or -1. The secondary colour of a true zero keeps "no change" distinct
  // from "no value".
  EXPECT_EQ(colour_of("—", 1), theme::color(theme::ThemeToken::TextTertiary));
  EXPECT_EQ(colour_of("—", -1), theme::color(theme::ThemeToken::TextTertiary));
  EXPECT_EQ(colour_of("$0.00", 0), theme::color(theme::ThemeToken::TextSecondary)) << "a zero change";
  EXPECT_EQ(colour_of("+$5.00", 1), theme::color(theme::ThemeToken::TextPositive));
  EXPECT_EQ(colour_of("-$5.00", -1), theme::color(theme::ThemeToken::TextNegative));
  EXPECT_EQ(headline_value_style(h).font_size, 22.0F);
}

TEST(PerformancePageCard, SnapshotNoteOnlyInReturnModeWithSnapshotAccounts) {
  EXPECT_EQ(snapshot_note(0), "");
  EXPECT_EQ(snapshot_note(1), "Return excludes 1 snapshot account");
  EXPECT_EQ(snapshot_note(3), "Return excludes 3 snapshot accounts");
  // The first argument is the mode and the second the account count. Both have to be nonzero for
  // the note to take up room: (0, 1) and (1, 0) each hide it.
  EXPECT_EQ(snapshot_note_style(0, 1).display, theme::Display::None) << "value mode takes no room";
  EXPECT_EQ(snapshot_note_style(1, 0).display, theme::Display::None);
  const theme::StyleRecord shown = snapshot_note_style(1, 1);
  // The shown style leaves display unset instead of naming a value, so code that reads it must
  // treat an empty optional as visible.
  EXPECT_FALSE(shown.display.has_value());
  EXPECT_EQ(shown.padding.left, 12);
  EXPECT_EQ(shown.padding.right, 12);

  std::vector<core::Account> accounts(3);
  // This account keeps its default tracking, so it checks the filter: three accounts go in and the
  // two marked Snapshot come out, in their input order.
  accounts[0].id = core::AccountId("ledger");
  accounts[1].id = core::AccountId("snap");
  accounts[1].tracking = core::Tracking::Snapshot;
  accounts[1].display_name = "Old Pension Plan - ****9876";
  accounts[2].id = core::AccountId("snap2");
  accounts[2].tracking = core::Tracking::Snapshot;
  const AccountPairs listed = snapshot_accounts(accounts);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].first, "snap");
  EXPECT_EQ(listed[0].second, "Old Pension Plan - ****9876") << "the full name, not shortened";
}

// A compare names the picked accounts that draw no line, and why, instead of dropping them.
TEST(PerformancePageCard, CompareNamesThePickedAccountsWithoutALine) {
  state::PortfolioSnapshot snap;
  // series_accounts decides who draws a line. Of the five accounts added below, only a and b are
  // in it; the other three are candidates for the note.
  snap.series_accounts = {{"a", "Alpha"}, {"b", "Beta"}};
  const auto summary = [](std::string id, std::string name) {
    state::AccountSummary a;
    a.account_id = std::move(id);
    a.display_name = std::move(name);
    return a;
  };
  snap.accounts = {summary("a", "Alpha"), summary("b", "Beta"), summary("cash", "Savings"),
                   summary("new", "New IRA"), summary("empty", "Empty")};
  // Index 2 is "cash", the Savings account. A balance with no position gives the "cash only"
  // reason.
  snap.accounts[2].cash = core::Decimal(5000);
  // The row carries an account, a security class and nothing else. Holding a position is enough to
  // move "new" from the cash reason to "no history yet"; "empty", with neither cash nor position,
  // gets that same wording.
  state::PositionRow share;  // bought, not priced yet
  share.account_id = "new";
  share.asset_class_code = 1;
  snap.positions = {share};
  using Ids = std::vector<std::string>;
  // The note follows the order of snap.accounts and not the order of the picks: {"new", "a",
  // "cash"} still names Savings before New IRA.
  const struct {
    Ids selected;
    bool compare;
    std::string want;
  } cases[] = {
      {{"a", "cash"}, true, "Not drawn: Savings (cash only, no price history)"},
      {{"new", "a", "cash"},
       true,
       "Not drawn: Savings (cash only, no price history), New IRA (no history yet)"},
      {{"a", "b", "cash", "new"},
       true,
       "Not drawn: Savings (cash only, no price history), New IRA (no history yet)"},
      {{"a", "b"}, true, ""},
      {{"a", "empty"}, true, "Not drawn: Empty (no history yet)"},
      {{"a", "cash"}, false, ""},  // summed, not compared: one line for both
      {{"cash"}, true, ""},        // one account is no compare
  };
  for (const auto& c : cases) {
    const std::string note = compare_left_out_note(snap, c.selected, c.compare);
    EXPECT_EQ(note, c.want) << c.selected.size() << " picked";
    // The style is computed from the note's own text, so the row is hidden exactly when there is
    // nothing to say.
    EXPECT_EQ(left_out_note_style(note).display == theme::Display::None, c.want.empty());
  }
}

TEST(PerformancePageCard, RangeChipsBeforeTheFirstActivity) {
  // The current time is passed in as a fixed instant, which keeps the expected flags the same on
  // whatever day the test runs.
  const core::Instant now = sys_days(year{2026} / 6 / 15) + hours(12);
  const double twenty_months_ago = static_cast<double>(
      duration_cast<seconds>((sys_days(year{2024} / 10 / 15)).time_since_epoch()).count());
  std::vector<bool> disabled;
  for (size_t i = 0; i < kRangeLabels.size(); ++i)
    disabled.push_back(range_chip_disabled(i, twenty_months_ago, now));
  // A chip is disabled when its range would begin before the first activity. One year back from
  // June 2026 is June 2025, after October 2024, so index 6 stays enabled; indexes 7 and 8 reach
  // further back. Index 9, MAX, is exempt.
  EXPECT_EQ(disabled,
            (std::vector<bool>{false, false, false, false, false, false, false, true, true, false}));
  // Unknown start: nothing disabled.
  for (size_t i = 0; i < kRangeLabels.size(); ++i) EXPECT_FALSE(range_chip_disabled(i, std::nullopt, now));

  // A click exactly at the activity start is accepted, a second earlier is refused.
  const TimeRange year1{TimeRange::Kind::Year1};
  // The boundary comes from the same start_time function that resolves the range, so the test does
  // not repeat calendar arithmetic. Year1 yields a start, which makes the dereference valid.
  const double start = *core::time_range::start_time(year1, now);
  auto preset = reactive::create_signal(size_t{9});
  EXPECT_TRUE(select_range_preset(6, preset, start, now));
  EXPECT_EQ(preset.get_untracked(), 6u);
  preset.set(9);
  // One second past the boundary is enough for a refusal. The result is false and the signal keeps
  // the 9 set just above, so a refused click has no partial effect.
  EXPECT_FALSE(select_range_preset(6, preset, start + 1, now));
  EXPECT_EQ(preset.get_untracked(), 9u);
  // The preset already holds 9 at this point, so true means the click was accepted, not that the
  // value changed. An activity start 1e9 seconds after the one-year start makes no difference to
  // MAX.
  EXPECT_TRUE(select_range_preset(9, preset, start + 1e9, now)) << "MAX is always accepted";

  // The flags are disabled first, then selected. Disabled wins: the chip takes the faded secondary
  // text colour and loses the selected background.
  const theme::StyleRecord off = range_chip_style(true, true);
  EXPECT_EQ(off.color, theme::disabled_color(theme::color(theme::ThemeToken::TextSecondary)));
  EXPECT_FALSE(off.background.has_value()) << "a disabled selected chip is drawn disabled";
  EXPECT_EQ(off.cursor, theme::Cursor::Default);
  EXPECT_EQ(range_chip_style(false, true).background, theme::color(theme::ThemeToken::BgSelected));
}

TEST(PerformancePageRoot, FlagsAndHeights) {
  // An empty selection means all accounts, so availability then depends on the account list: one
  // is too few, two are enough. With a selection, the ids that match a known account are counted.
  EXPECT_FALSE(compare_available(Pairs{{"a", "A"}}, {}));
  EXPECT_TRUE(compare_available(Pairs{{"a", "A"}, {"b", "B"}}, {}));
  EXPECT_FALSE(compare_available(Pairs{{"a", "A"}, {"b", "B"}}, std::vector<std::string>{"a"}));
  EXPECT_TRUE(compare_available(Pairs{{"a", "A"}, {"b", "B"}}, std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(compare_available(Pairs{{"a", "A"}}, std::vector<std::string>{"a", "a"}))
      << "each matching id counts";
  // The unknown id is not counted, which leaves one match, one short of a comparison.
  EXPECT_FALSE(compare_available(Pairs{{"a", "A"}}, std::vector<std::string>{"a", "gone"}));

  EXPECT_EQ(clamped_widget(7), 3u);
  EXPECT_EQ(clamped_widget(1), 1u);

  // With nothing measured yet all heights are zero, and the results are the minimums: 200 for the
  // chart and 280 for the strip.
  const SectionHeights none{};
  EXPECT_EQ(chart_height(false, none), 200);
  EXPECT_EQ(widget_strip_height(none, chart_height(false, none)), 280);
  // The first number is the viewport, the other four are the sections around the chart. Here 1000
  // - 300 - 24 gives a chart of 676. With the widgets shown the chart is held at 200 and the strip
  // gets 1000 - 300 - 200 - 36 = 464.
  const SectionHeights tall{1000, 60, 70, 80, 90};
  EXPECT_EQ(chart_height(false, tall), 1000 - 60 - 70 - 80 - 90 - 24);
  EXPECT_EQ(chart_height(true, tall), 200);
  EXPECT_EQ(widget_strip_height(tall, 200), 1000 - 60 - 70 - 200 - 80 - 90 - 36);
  // Now the sections use up the whole window: the chart would get 300 - 300 - 24 = -24 and the
  // strip -236, so both fall back to their minimums.
  const SectionHeights short_window{300, 60, 70, 80, 90};
  EXPECT_EQ(chart_height(false, short_window), 200);
  EXPECT_EQ(widget_strip_height(short_window, 200), 280);

  auto h = reactive::create_signal(100.0);
  EXPECT_FALSE(track_height(h, 100.5)) << "within the dead band";
  // The new height is compared with the stored 100, since the refused 100.5 was not written. Had
  // it been stored, this step would be only 0.1 and would be refused too.
  EXPECT_TRUE(track_height(h, 100.6));
  EXPECT_DOUBLE_EQ(h.get_untracked(), 100.6);
}

TEST(PerformancePageRoot, HasHistoryNeedsAPoint) {
  state::PortfolioSnapshot snap;
  EXPECT_FALSE(has_history(snap));
  // Keys alone do not count as history. One point in one series is enough, and it need not be in
  // "total", which stays empty to the end.
  snap.series["total"] = {};
  snap.series["__investment__"] = {};
  EXPECT_FALSE(has_history(snap)) << "empty series only";
  snap.series["__investment__"].push_back({1, 1.0});
  EXPECT_TRUE(has_history(snap));
}

TEST(PerformancePageRoot, LayoutFollowsThePageAndClampsTheStoredWidget) {
  const reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    const state::AppState s = state::AppState::create_empty();
    // The out-of-range choice is stored before the page state and layout are built, so the clamp
    // to 3 is seen on the very first read.
    s.layout.performance_widget_selected.set(7);
    const PerformancePageState page = make_page_state(s);
    const PageLayout l = make_page_layout(page);
    EXPECT_EQ(l.widget_index.get_untracked(), 3u);
    EXPECT_EQ(l.chart_height.get_untracked(), 200);
    EXPECT_EQ(l.strip_height.get_untracked(), 280);
    EXPECT_FALSE(l.benchmark_available.get_untracked());

    // The chart takes what the sections leave, and exactly 200 with the widgets shown.
    l.viewport.set(1000);
    // The remaining sections stay at zero, so only the toolbar is subtracted: the chart gets 896,
    // and with the widgets shown the strip gets 684. Each write is followed by a read, which
    // requires the heights to be recomputed from the signals and not fixed when the layout is
    // made.
    l.toolbar.set(80);
    EXPECT_EQ(l.chart_height.get_untracked(), 1000 - 80 - 24);
    page.widgets_visible.set(true);
    EXPECT_EQ(l.chart_height.get_untracked(), 200);
    EXPECT_EQ(l.strip_height.get_untracked(), 1000 - 80 - 200 - 36);
    page.widgets_visible.set(false);
    EXPECT_EQ(l.chart_height.get_untracked(), 1000 - 80 - 24);

    // A tab click on the strip goes back to the window's choice.
    l.widget_index.set(1);
    EXPECT_EQ(s.layout.performance_widget_selected.get_untracked(), 1u);

    state::PortfolioSnapshot snap;
    snap.series_accounts = {{"a", "A"}, {"b", "B"}};
    // A single benchmark point is enough to make the benchmark available.
    snap.benchmark_series.push_back({1, 1.0});
    s.portfolio.portfolio_snapshot.set(snap);
    EXPECT_TRUE(l.benchmark_available.get_untracked());
    EXPECT_TRUE(l.compare_available.get_untracked());
    // Both accounts are still in the snapshot; narrowing the selection to one is what withdraws
    // the comparison.
    page.selected_accounts.set({"a"});
    EXPECT_FALSE(l.compare_available.get_untracked());
  });
  scope.dispose();
}

TEST(PerformancePageControls, PickerSummaryAndOptions) {
  AccountLists lists;
  lists.accounts = {{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}, {"d", "Delta"}, {"e", "Eps"}};
  // "c" is in both lists. It must appear once, so there are five options and not six, and it moves
  // from third place to the end with its suffix.
  lists.snapshot_accounts = {{"c", "Gamma"}};
  const auto options = account_options(lists);
  ASSERT_EQ(options.size(), 5u);
  EXPECT_EQ(options[4].label, "Gamma \u00B7 Snapshot");
  EXPECT_EQ(options[0].label, "Alpha");

  using V = std::vector<std::string>;
  EXPECT_EQ(account_scope_summary(options, V{}), "All accounts");
  EXPECT_EQ(account_scope_summary(options, V{"a", "b", "c", "d", "e"}), "All accounts");
  EXPECT_EQ(account_scope_summary(options, V{"c"}), "Gamma \u00B7 Snapshot");
  // An unknown single id is shown as it stands, unlike the chart subtitle, which says "Account"
  // for it.
  EXPECT_EQ(account_scope_summary(options, V{"gone-account"}), "gone-account");
  // The count is the number of selected ids, known or not: "gone" matches no option and still
  // makes it 2.
  EXPECT_EQ(account_scope_summary(options, V{"a", "gone"}), "2 of 5 selected");
  EXPECT_EQ(account_scope_summary({}, V{"a"}), "All accounts") << "no options at all";
}

TEST(PerformancePageControls, ChipClicks) {
  const reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    auto shown = reactive::create_signal(false);
    auto mode = reactive::create_signal(size_t{0});
    // The first argument says whether the chip is enabled. The steps share the same two signals,
    // so each expectation builds on the clicks before it.
    toggle_benchmark(false, shown, mode);
    EXPECT_FALSE(shown.get_untracked());
    EXPECT_EQ(mode.get_untracked(), 0u) << "a disabled chip changes nothing";
    toggle_benchmark(true, shown, mode);
    EXPECT_TRUE(shown.get_untracked());
    EXPECT_EQ(mode.get_untracked(), 1u) << "the benchmark forces Return";
    toggle_benchmark(true, shown, mode);
    EXPECT_FALSE(shown.get_untracked());
    EXPECT_EQ(mode.get_untracked(), 1u) << "turning it off keeps the mode";

    const Pairs accounts{{"a", "A"}, {"b", "B"}, {"c", "C"}};
    auto compare = reactive::create_signal(false);
    auto selection = reactive::create_signal(std::vector<std::string>{});
    toggle_compare(false, compare, selection, accounts);
    EXPECT_FALSE(compare.get_untracked());
    EXPECT_TRUE(selection.get_untracked().empty());
    // Turning compare on with an empty selection fills in the accounts in their listed order, so
    // the comparison starts from explicit ids.
    toggle_compare(true, compare, selection, accounts);
    EXPECT_TRUE(compare.get_untracked());
    EXPECT_EQ(selection.get_untracked(), (std::vector<std::string>{"a", "b", "c"}));
    toggle_compare(true, compare, selection, accounts);
    EXPECT_FALSE(compare.get_untracked());
    EXPECT_EQ(selection.get_untracked().size(), 3u) << "turning it off keeps the selection";
    selection.set({"c", "a"});
    // Compare was off after the previous click, so this turns it on again. A selection that is not
    // empty is kept as it is, order included, and "b" is not added back.
    toggle_compare(true, compare, selection, accounts);
    EXPECT_EQ(selection.get_untracked(), (std::vector<std::string>{"c", "a"}));

    auto events = reactive::create_signal(false);
    app::charts::toggle_events(events);
    EXPECT_TRUE(events.get_untracked());

    // Compares alpha only: a disabled chip must be fainter than an enabled one even when it is the
    // one switched on.
    EXPECT_LT(app::charts::toggle_chip_style(false, true).color->a,
              app::charts::toggle_chip_style(true, false).color->a)
        << "a disabled chip fades";
    EXPECT_EQ(app::charts::toggle_chip_style(true, true).background, theme::color(theme::ThemeToken::BgGain));
    EXPECT_EQ(app::charts::toggle_chip_style(true, false).color,
              theme::color(theme::ThemeToken::TextSecondary));
  });
  scope.dispose();
}

TEST(PerformancePageControls, ValueIsRefusedWithTheBenchmarkOrHiddenAmounts) {
  // The arguments are the current mode, the option's index, the benchmark flag and the
  // hidden-amounts flag; the result is selected, then disabled. The two results are independent,
  // so Value can be both at once, while Return stays enabled with both flags set.
  EXPECT_EQ(chart_mode_option_state(0, 0, false, false), (ModeOptionState{true, false}));
  EXPECT_EQ(chart_mode_option_state(1, 0, true, false), (ModeOptionState{false, true}));
  EXPECT_EQ(chart_mode_option_state(0, 0, false, true), (ModeOptionState{true, true}))
      << "a selected Value that becomes disabled keeps the mode";
  EXPECT_EQ(chart_mode_option_state(1, 1, true, true), (ModeOptionState{true, false})) << "Return never is";
}

}  // namespace performance_page_test
}  // namespace
}  // namespace vek::app::performance
