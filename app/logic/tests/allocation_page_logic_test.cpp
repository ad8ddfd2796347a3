/*
 * Checks the allocation page's logic without drawing anything: choice of scheme, summary and drift
 * lines, totals with and without cash, account selection, donut contents, clicks, menus and the
 * sector note. Most tests call free functions on small hand-built holdings and slices and compare
 * the exact text or value returned. The tests for account selection, clicks and menus go through
 * reactive signals instead: they set a signal or run an action, then read the result back at once.
 * Those signals belong to a scope that the fixture opens before a test and disposes after it,
 * while the theme signal is shared by the whole suite.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/allocation/accounts_filter.h"
#include "app/logic/pages/allocation/chart_host.h"
#include "app/logic/pages/allocation/page_state.h"
#include "app/logic/window/performance/account_scope.h"
#include "core/config/config.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace vek::app::allocation {
namespace {

using core::dec;
using core::theme::Color;

// The id comes from the symbol alone, so rows of one symbol in two accounts are the same security.
// The tests that count securities rely on that: VTI in a1 and in a2 is one "sec-VTI".
AllocationHolding page_row(std::string symbol, std::string value, uint8_t asset_class, std::string account) {
  AllocationHolding h;
  h.id = "sec-" + symbol;
  h.symbol = symbol;
  h.name = symbol + " Inc";
  h.account_id = std::move(account);
  h.account_type_key = "taxable";
  h.account_type_label = "Taxable";
  h.value = dec(value);
  h.asset_class_code = asset_class;
  return h;
}

// Builds a slice straight from display texts, bypassing the slice builders. Text that does not
// parse as an amount, such as "n/a", gives a value of 0 and keeps its text. The weight text is the
// same for all buckets and says nothing about their values.
AllocationSlice bucket(std::string label, std::string value_text,
                       std::vector<std::string> holding_weights = {}) {
  AllocationSlice s;
  s.label = std::move(label);
  // Must come before the next line, which moves value_text away.
  s.value = core::money_fmt::parse_amount(value_text).value_or(core::Decimal());
  s.value_text = std::move(value_text);
  s.weight_text = "12.3%";
  s.drift_text = std::string(core::num_fmt::kNoFigure);
  s.color = Color{200, 100, 40, 255};
  // Names and symbols come from the position only, so the first holding of any two buckets is "S0"
  // in both. The securities count uses this to stand for one fund spread over several buckets.
  for (size_t i = 0; i < holding_weights.size(); ++i)
    s.holdings.push_back({"Holding " + std::to_string(i), "S" + std::to_string(i), holding_weights[i],
                          core::money_fmt::parse_amount(holding_weights[i]).value_or(core::Decimal())});
  return s;
}

// Keeps the menu's order, so a comparison of labels also checks the positions that the actions are
// later picked by.
std::vector<std::string> menu_labels(const std::vector<state::ContextMenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.label);
  return out;
}

// Gives each test its own reactive scope. Signals and effects made in it end with the test, so no
// effect is left to react to a later one.
class AllocationPageLogic : public ::testing::Test {
 protected:
  // The slice builders read the theme's colours.
  static void SetUpTestSuite() {
    // Created once, in the root scope: a signal made in a test's scope would be disposed with that
    // test while the installed theme still refers to it.
    static const auto installed =
        reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
    theme::install_theme_signal(installed);
  }
  void SetUp() override { scope_ = reactive::Scope::root().child(); }
  void TearDown() override { scope_.dispose(); }
  // Runs the creation inside scope_, which ties the signal's life to the test. It needs SetUp to
  // have run, so it cannot be used from SetUpTestSuite.
  template <class T>
  reactive::Signal<T> sig(T v) {
    return scope_.run([&] { return reactive::create_signal(std::move(v)); });
  }
  // The starting state for clicks and menus: no filter, no symbol asked for, and the Allocation
  // view showing, so that a change of any of the three can be put down to the action under test.
  ChartContext context() {
    ChartContext c;
    c.session_filter = sig<std::optional<state::SessionFilter>>(std::nullopt);
    c.symbol_request = sig<std::optional<std::string>>(std::nullopt);
    c.current_view = sig(state::View::Allocation);
    return c;
  }
  reactive::Scope scope_;
};

TEST_F(AllocationPageLogic, SchemesAreReadExactlyAndOfferedWithCustomLast) {
  // Matching is by exact case: "Sector" is not "sector" and falls back to Asset Class, as the
  // empty name does.
  const std::vector<std::pair<std::string, AllocationScheme>> names = {
      {"sector", kSchemeSector}, {"region", kSchemeRegion},         {"account_type", kSchemeAccountType},
      {"custom", kSchemeCustom}, {"currency", kSchemeCurrency},     {"Sector", kSchemeAssetClass},
      {"", kSchemeAssetClass},   {"asset_class", kSchemeAssetClass}};
  for (const auto& [name, scheme] : names) EXPECT_EQ(scheme_from_name(name), scheme) << name;

  EXPECT_EQ(scheme_labels(offered_schemes(false)),
            (std::vector<std::string>{"Asset Class", "Sector", "Region", "Account Type", "Currency"}));
  EXPECT_EQ(scheme_labels(offered_schemes(true)).back(), "Custom");
  // Positions count from 0, so the last of the five labels is 4.
  EXPECT_EQ(scheme_position(offered_schemes(false), kSchemeCurrency), 4u);
  // A default of "custom" without rules opens on Asset Class at position 0.
  EXPECT_EQ(opening_scheme(offered_schemes(false), kSchemeCustom), kSchemeAssetClass);
  // A scheme that is not offered gets the same position as the first one, so the position alone
  // does not tell whether the scheme was found.
  EXPECT_EQ(scheme_position(offered_schemes(false), kSchemeCustom), 0u);
  EXPECT_EQ(opening_scheme(offered_schemes(true), kSchemeCustom), kSchemeCustom);
}

// next() takes the setting's value and the scheme now showing, and returns the scheme to switch
// to, if any. It follows a change only while the page still shows the default seen last: Sector to
// Region is followed because Sector was showing.
TEST_F(AllocationPageLogic, ANewDefaultIsFollowedUntilTheUserPicks) {
  DefaultFollower follow;
  EXPECT_EQ(follow.next(kSchemeSector, kSchemeSector), std::nullopt);  // the first one seen
  EXPECT_EQ(follow.next(kSchemeRegion, kSchemeSector), kSchemeRegion);
  EXPECT_EQ(follow.next(kSchemeRegion, kSchemeRegion), std::nullopt);  // unchanged
  // The user picked Currency: a later change of the setting leaves it.
  EXPECT_EQ(follow.next(kSchemeSector, kSchemeCurrency), std::nullopt);
  // The new setting is remembered even when it is not followed. Otherwise the same change would
  // look new on the next call.
  EXPECT_EQ(follow.seen, kSchemeSector);
}

TEST_F(AllocationPageLogic, WidthsKeysAndCentreModes) {
  // 720 itself belongs to the wide layout, for the selector and the padding alike; the two must
  // switch at the same width.
  EXPECT_FALSE(compact_selector(720));
  EXPECT_TRUE(compact_selector(719.9));
  EXPECT_TRUE(compact_selector(0));  // before the first layout
  EXPECT_EQ(page_padding(720), 32);
  EXPECT_EQ(page_padding(719.9), 20);

  // A leading plus is accepted, but a sign alone, a minus or trailing letters are not. The last
  // key has more digits than size_t can hold and must give no index rather than a wrapped one.
  const std::vector<std::pair<std::string, std::optional<size_t>>> keys = {
      {"3", 3},
      {"+2", 2},
      {"0", 0},
      {"x", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"1a", std::nullopt},
      {"99999999999999999999999", std::nullopt}};
  for (const auto& [key, index] : keys) EXPECT_EQ(parse_option_key(key), index) << key;
  EXPECT_EQ(option_key(12), "12");

  EXPECT_EQ(center_summary_from("weight"), charts::DonutCenterSummary::PercentFirst);
  EXPECT_EQ(center_summary_from("name"), charts::DonutCenterSummary::LabelFirst);
  // The names are case-sensitive here too: "Weight" gets the amount first, not the percentage.
  EXPECT_EQ(center_summary_from("Weight"), charts::DonutCenterSummary::AmountFirst);
  EXPECT_EQ(center_summary_from("value_change"), charts::DonutCenterSummary::AmountFirst);
}

TEST_F(AllocationPageLogic, SummaryAndDriftLines) {
  EXPECT_EQ(summary_line("$1,000.00", false, 3), (SummaryLine{"Total Portfolio Value", "$1,000.00"}));
  EXPECT_EQ(summary_line("$1,000.00", true, 3), (SummaryLine{"Comparing", "3 accounts"}));
  EXPECT_EQ(summary_line("$173.00", false, 3, "Taxable"), (SummaryLine{"Total Value of Taxable", "$173.00"}));
  // Comparing wins over the account name: with both given, the line counts accounts and shows no
  // amount.
  EXPECT_EQ(summary_line("$1,000.00", true, 3, "Taxable"), (SummaryLine{"Comparing", "3 accounts"}));

  // A default TotalDrift means there is nothing to measure, and gives no line instead of one
  // reading 0.0%.
  EXPECT_EQ(drift_line({}), std::nullopt);
  core::config::LayeredConfig config;
  // The threshold is a fraction while drifts are in percent: 0.02 is compared as 2.0.
  auto table = core::config::parse_toml("[allocation]\ntarget_drift_threshold = 0.02\n");
  ASSERT_TRUE(table.ok());
  config.user = *table;
  // Sets the drifts by hand, since bucket() leaves them unset. Each pair is opposite and equal, as
  // for a portfolio where one class holds what the other lacks.
  auto drifting = [](const char* a, const char* b) {
    std::vector<AllocationSlice> s = {bucket("Equity", "$1.00"), bucket("Cash", "$1.00")};
    s[0].drift = core::dec(a);
    s[1].drift = core::dec(b);
    return s;
  };
  // The total is half the sum of the absolute drifts, because each point over in one class is a
  // point under in another: (2.5 + 2.5) / 2 = 2.5, above the threshold of 2.
  const auto over = drift_line(total_drift(config, drifting("2.5", "-2.5")));
  ASSERT_TRUE(over);
  EXPECT_EQ(*over, (DriftLine{"\u25B2", "Total drift: 2.5%", true}));
  // Exactly on the threshold still counts as within: the flag stays false and the triangle is the
  // hollow one.
  const auto at = drift_line(total_drift(config, drifting("2.0", "-2.0")));
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, (DriftLine{"\u25B3", "Total drift: 2.0%", false}));
}

// Cash is summed over all accounts before it is taken off: 10,000 - (1,500 + 1,000) = 7,500.
TEST_F(AllocationPageLogic, TheShownTotalLeavesOutEveryAccountsCash) {
  const std::vector<AllocationHolding> holdings = {page_row("CASH", "1500", 0, "a1"),
                                                   page_row("CASH", "1000", 0, "a2"),
                                                   page_row("AAPL", "7500", 1, "a1")};
  const std::optional<core::Decimal> total = core::dec("10000");
  EXPECT_EQ(shown_total("$10,000.00", total, holdings, true, core::Currency::USD), "$7,500.00");
  EXPECT_EQ(shown_total("$10,000.00", total, holdings, false, core::Currency::USD), "$10,000.00");
  // Without a total there is nothing to take cash from, so the given text comes back unchanged.
  EXPECT_EQ(shown_total("—", std::nullopt, holdings, true, core::Currency::USD), "—");
  // The figure is read, not the text: a currency without decimals, or a prefix with
  // letters, gives the same total less cash.
  EXPECT_EQ(shown_total("¥10,000", total, holdings, true, core::Currency::JPY), "¥7,500");
  // The text and the figure differ on purpose. 10,000.4 - 2,500 = 7,500.4 shows that the cents
  // come from the figure; working from the text would give 7,500.00.
  EXPECT_EQ(shown_total("CHF 10,000.00", core::dec("10000.4"), holdings, true, core::Currency::CHF),
            "CHF 7,500.40");
}

// Narrowed, the total is the accounts' own, whatever the portfolio's text says: the cash of
// the others is no part of it, theirs is when it counts.
TEST_F(AllocationPageLogic, ANarrowedTotalIsTheAccountsOwn) {
  const std::vector<AllocationHolding> holdings = {page_row("CASH", "1500", 0, "a1"),
                                                   page_row("CASH", "1000", 0, "a2"),
                                                   page_row("AAPL", "7500", 1, "a1")};
  const std::optional<core::Decimal> total = core::dec("10000");
  const core::Currency usd = core::Currency::USD;
  // Summed from the account's own rows: 1,500 in cash + 7,500 in AAPL = 9,000. With cash excluded,
  // a1 keeps 7,500 and a2, which holds only cash, reads zero.
  EXPECT_EQ(shown_total("$10,000.00", total, holdings, false, usd, {"a1"}), "$9,000.00");
  EXPECT_EQ(shown_total("$10,000.00", total, holdings, true, usd, {"a1"}), "$7,500.00");
  EXPECT_EQ(shown_total("$10,000.00", total, holdings, true, usd, {"a2"}), "$0.00");
  // The portfolio's total may be missing here, since a narrowed figure does not depend on it.
  EXPECT_EQ(shown_total("—", std::nullopt, holdings, false, usd, {"a2"}), "$1,000.00");
  // An account id that matches no row gives zero, not the portfolio's total.
  EXPECT_EQ(shown_total("$10,000.00", total, holdings, false, usd, {"gone"}), "$0.00");
  // The comparison card of the same account reads the same figure.
  const auto cards = comparison_entries(holdings, {{"a1", "Taxable"}, {"a2", "Roth"}}, false, usd);
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].total_text, "$9,000.00");
  EXPECT_EQ(cards[1].total_text, "$1,000.00");
}

// The message depends on why the list is empty: the account has no rows, or it has only cash and
// cash is excluded. No message is given as long as a row remains to show.
TEST_F(AllocationPageLogic, WhyANarrowedPageHasNoRows) {
  const std::vector<AllocationHolding> holdings = {page_row("CASH", "1500", 0, "cash-only"),
                                                   page_row("AAPL", "7500", 1, "held")};
  struct Case {
    const char* account;
    bool exclude_cash;
    std::optional<NarrowedEmpty> why;
  };
  const NarrowedEmpty nothing{"No holdings in Savings", "This account holds no positions and no cash."};
  const NarrowedEmpty only_cash{"No holdings in Savings outside cash",
                                "Its cash is left out while Exclude cash is on."};
  // "empty" gets the same message whether or not cash is excluded, since turning the option off
  // would bring nothing back. For "cash-only" it would, so that message names the option.
  const Case cases[] = {
      {"empty", false, nothing},      {"empty", true, nothing},     {"cash-only", false, std::nullopt},
      {"cash-only", true, only_cash}, {"held", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + (c.exclude_cash ? " without cash" : ""));
    EXPECT_EQ(narrowed_empty("Savings", holdings, {c.account}, c.exclude_cash), c.why);
  }
  // An empty account list means no narrowing, so the name passed in plays no part.
  EXPECT_EQ(narrowed_empty("Savings", holdings, {}, true), std::nullopt) << "the whole portfolio";
}

// Two or three cards share one row; the larger counts tested go in pairs. Each entry is an index
// into the list of cards, and an odd last card gets a row to itself, as 4 does among five.
TEST_F(AllocationPageLogic, ComparisonGridRows) {
  using Rows = std::vector<std::vector<size_t>>;
  EXPECT_EQ(comparison_rows(2), (Rows{{0, 1}}));
  EXPECT_EQ(comparison_rows(3), (Rows{{0, 1, 2}}));
  EXPECT_EQ(comparison_rows(4), (Rows{{0, 1}, {2, 3}}));
  EXPECT_EQ(comparison_rows(5), (Rows{{0, 1}, {2, 3}, {4}}));
  EXPECT_TRUE(comparison_rows(0).empty());
}

TEST_F(AllocationPageLogic, AccountsButtonSummaryAndListWidth) {
  const std::vector<AccountChoice> five = {{"a", "Alpha Securities Roth IRA - ****5678"},
                                           {"b", "Brokerage"},
                                           {"c", "Checking"},
                                           {"d", "HSA"},
                                           {"e", "Joint"}};
  struct Case {
    std::vector<std::string> selected;
    std::vector<AccountChoice> accounts;
    std::string text;
  };
  // Nothing selected and everything selected read the same, because neither narrows the page. A
  // single account shows a shortened name, and an id that is not in the list is shown as it is.
  const std::vector<Case> cases = {
      {{}, {}, "All accounts"},
      {{}, five, "All accounts"},
      {{"a", "b", "c", "d", "e"}, five, "All accounts"},
      {{"a", "c"}, five, "2 of 5 selected"},
      {{"a"}, five, "Roth IRA ****5678"},
      {{"gone"}, five, "gone"},
  };
  for (const Case& c : cases) EXPECT_EQ(accounts_summary(c.selected, c.accounts), c.text);
}

// Wires the effects to real signals and watches the chain: the selection and the account list
// decide the filter and the comparing flag, which in turn decide whether there are comparison
// entries.
TEST_F(AllocationPageLogic, SelectionTurnsIntoTheFilterAndTheComparison) {
  AccountFilterSignals s;
  s.selected = sig(std::vector<std::string>{});
  s.accounts = sig(std::vector<AccountChoice>{{"a1", "One"}, {"a2", "Two"}, {"a3", "Three"}});
  s.account_filter = sig(AccountFilter{"left", "by another page"});
  s.comparing = sig(false);
  s.entries = sig(std::vector<AllocationComparisonEntry>{});
  s.holdings = sig(std::vector<AllocationHolding>{
      page_row("AAPL", "100", 1, "a1"), page_row("BND", "50", 3, "a2"), page_row("CASH", "25", 0, "a3")});
  s.exclude_cash = sig(true);
  s.base = sig(core::Currency::USD);
  // The effects run once as they are created, so the signals must be filled first. Creating them
  // in scope_ also makes TearDown stop them.
  scope_.run([&] { create_account_filter_effects(s); });

  // The first run empties a filter another page left.
  EXPECT_TRUE(s.account_filter.get_untracked().empty());
  EXPECT_FALSE(s.comparing.get_untracked());
  EXPECT_TRUE(s.entries.get_untracked().empty()) << "no comparison, no entries";

  struct Step {
    std::vector<std::string> selected;
    AccountFilter filter;
    bool comparing;
  };
  // Selecting all three accounts is the same as selecting none: an empty filter and no comparison.
  // Only a real subset of two or more compares, and the filter equals a1, a2 although a2 was
  // picked first.
  const std::vector<Step> steps = {{{"a2"}, {"a2"}, false},
                                   {{"a2", "a1"}, {"a1", "a2"}, true},
                                   {{"a2", "a1", "a3"}, {}, false},
                                   {{}, {}, false}};
  for (const Step& step : steps) {
    s.selected.set(step.selected);
    EXPECT_EQ(s.account_filter.get_untracked(), step.filter);
    EXPECT_EQ(s.comparing.get_untracked(), step.comparing);
  }

  // An account that goes away drops out of the selection; one left ends the comparison.
  s.selected.set({"a1", "a3"});
  EXPECT_TRUE(s.comparing.get_untracked());
  s.accounts.set({{"a1", "One"}, {"a2", "Two"}});
  // The effect writes back into the selection itself. With a3 gone only a1 is left, which is one
  // account and so a filter without a comparison.
  EXPECT_EQ(s.selected.get_untracked(), (std::vector<std::string>{"a1"}));
  EXPECT_FALSE(s.comparing.get_untracked());
  EXPECT_EQ(s.account_filter.get_untracked(), (AccountFilter{"a1"}));

  // A cash-only account, with cash excluded, totals 0 and has no slices.
  s.accounts.set({{"a1", "One"}, {"a2", "Two"}, {"a3", "Three"}});
  s.selected.set({"a1", "a3"});
  ASSERT_TRUE(s.comparing.get_untracked());
  const auto entries = s.entries.get_untracked();
  // There is an entry for each account in the list, not only for the two selected, so a3 sits at
  // index 2 and not 1.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].account_name, "One");
  EXPECT_EQ(entries[0].total_text, "$100.00");
  EXPECT_EQ(entries[2].total_text, "$0.00");
  EXPECT_TRUE(entries[2].slices.empty());
  // Targets are set for the whole portfolio, and a comparison entry's slices show no drift.
  for (const auto& slice : entries[0].slices) EXPECT_EQ(slice.drift_text, core::num_fmt::kNoFigure);
  s.selected.set({});
  EXPECT_TRUE(s.entries.get_untracked().empty()) << "the comparison ended";
}

TEST_F(AllocationPageLogic, CentreTotalCountsAndDrilledItems) {
  const std::vector<AllocationSlice> sectors = {bucket("Technology", "$100.00"), bucket("Energy", "$50.00"),
                                                bucket("Utilities", "n/a")};
  // The "n/a" bucket adds 0: 100 + 50 + 0 = 150.
  EXPECT_EQ(centre_total(sectors, core::Currency::USD), "$150.00");
  EXPECT_EQ(count_text(sectors.size(), "sectors"), "3 sectors");
  EXPECT_EQ(count_text(1, "sectors"), "1 sector");
  // The singular is more than a dropped "s": "securities" has to become "security".
  EXPECT_EQ(count_text(1, "securities"), "1 security");
  EXPECT_EQ(count_text(0, "buckets"), "0 buckets");
  // The sector donut counts the rows shown beside it, as the other donuts do, cash and the
  // unclassified share among them; a look-through that found no sector at all says so.
  const AllocationSlice unclassified = bucket("Unclassified", "$10.00");
  const AllocationSlice cash = bucket("Cash", "$5.00");
  // Unclassified and Cash do not count as sector data by themselves, but once one real sector is
  // present they are counted as rows like the others.
  EXPECT_EQ(sector_count_text({unclassified}), "No sector data");
  EXPECT_EQ(sector_count_text({unclassified, cash}), "No sector data");
  EXPECT_EQ(sector_count_text({}), "No sector data");
  EXPECT_EQ(sector_count_text({sectors[0], unclassified, cash}), "3 sectors");
  EXPECT_EQ(sector_count_text({sectors[0], cash}), "2 sectors");
  EXPECT_EQ(sector_count_text({sectors[0]}), "1 sector");
  EXPECT_EQ(sector_count_text(sectors), "3 sectors");
  // Securities held: a fund spread over two buckets is one, cash none.
  AllocationSlice tech_fund = bucket("Technology", "$60.00", {"4.0%", "2.0%"});
  AllocationSlice energy_fund = bucket("Energy", "$20.00", {"2.0%"});
  AllocationSlice held_cash = bucket("Cash", "$5.00", {"0.5%"});
  // Cash is told by this flag, not by the bucket's label or the holding's symbol.
  held_cash.holdings[0].cash = true;
  EXPECT_EQ(securities_count({tech_fund, energy_fund, held_cash}), 2u) << "S0 twice, S1 and the cash";
  // Alone, the cash bucket gives 0, so it is skipped and not merely merged with the S0 of the
  // funds.
  EXPECT_EQ(securities_count({held_cash}), 0u);
  EXPECT_EQ(donut_content({held_cash}, {"Cash"}, "", "").subtitle, "0 securities");
  EXPECT_EQ(centre_total({}, core::Currency::USD), "$0.00");

  // Covers a normal weight, a zero and a text that cannot be parsed; the last two both have the
  // value 0.
  const AllocationSlice tech = bucket("Technology", "$100.00", {"8.0%", "0.0%", "x%"});
  const DonutContent drilled = donut_content({tech}, {"Technology"}, "$100.00", "1 sectors");
  ASSERT_EQ(drilled.items.size(), 3u);
  // When drilled in, the centre and subtitle passed in are ignored: the bucket's name and its own
  // count of securities take their place.
  EXPECT_EQ(drilled.drilled, 0u);
  EXPECT_EQ(drilled.centre, "Technology");
  EXPECT_EQ(drilled.subtitle, "3 securities");
  // Values of zero are raised to 0.0001, so each member keeps an item in the ring.
  const std::vector<double> values = {8.0, 0.0001, 0.0001};
  // Shades of the bucket's (200, 100, 40), starting at 70 % and rising by 5 points for each
  // member: 140 = 200 * 0.70, then 150 and 160.
  const std::vector<Color> colors = {{140, 70, 28, 255}, {150, 75, 30, 255}, {160, 80, 32, 255}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(drilled.items[i].value, values[i]) << i;
    EXPECT_EQ(drilled.items[i].color, colors[i]) << i;
    EXPECT_TRUE(drilled.items[i].children.empty());
  }
  EXPECT_EQ(drilled_color({200, 100, 40, 255}, 9), (Color{190, 95, 38, 255}));  // 95 % from the sixth

  // A renamed bucket: the donut shows every bucket again with the given centre.
  const DonutContent renamed = donut_content(sectors, {"Information Technology"}, "$150.00", "3 sectors");
  // The drill path stores labels, not positions, so a label that no longer matches a bucket falls
  // back to the undrilled donut instead of failing.
  EXPECT_EQ(renamed.drilled, std::nullopt);
  EXPECT_EQ(renamed.items.size(), 3u);
  EXPECT_EQ(renamed.centre, "$150.00");
}

TEST_F(AllocationPageLogic, ClicksOpenHoldingsDrillOrDoNothing) {
  const std::vector<AllocationSlice> sectors = {bucket("Technology", "$100.00"), bucket("Energy", "$50.00")};
  ChartContext ctx = context();
  DrillPath path = sig(std::vector<std::string>{});

  // With the flag true a click sets the filter and switches to Holdings, leaving the drill path
  // alone; with it false, as in the next call, it only adds the label to the path.
  on_bucket_click(ctx, path, sectors, 0, true, false, kSchemeSector);
  ASSERT_TRUE(ctx.session_filter.get_untracked());
  EXPECT_EQ(ctx.session_filter.get_untracked()->first, "technology");
  EXPECT_EQ(ctx.current_view.get_untracked(), state::View::Holdings);
  EXPECT_TRUE(path.get_untracked().empty());

  on_bucket_click(ctx, path, sectors, 1, false, false, kSchemeSector);
  EXPECT_EQ(path.get_untracked(), (std::vector<std::string>{"Energy"}));
  // Drilled in, and past the list: nothing.
  EXPECT_EQ(bucket_click(sectors, 0, false, true, kSchemeSector).kind, BucketClick::Kind::None);
  // The index is one past the end: a click that arrives after the list has shrunk does nothing and
  // reads no slice.
  EXPECT_EQ(bucket_click(sectors, 2, false, false, kSchemeSector).kind, BucketClick::Kind::None);
  // A sector label that names no sector has no Holdings filter.
  EXPECT_EQ(bucket_click({bucket("Misc", "$1.00")}, 0, true, false, kSchemeSector).kind,
            BucketClick::Kind::None);

  EXPECT_FALSE(trail_shown(1, {"Energy"}));
  EXPECT_TRUE(trail_shown(0, {"Energy"}));
  EXPECT_TRUE(trail_shown(2, {"Energy"}));
  // With an empty path there is nothing to go back from, so no trail is shown.
  EXPECT_FALSE(trail_shown(0, {}));
  EXPECT_GE(bar_list_height(5, true), 298);
  EXPECT_EQ(bar_list_height(0, true), 66);
  EXPECT_EQ(bar_list_height(5, false), 60);
  // The height follows the table between a floor and a ceiling: 250 is raised to 320, and 410
  // passes through.
  EXPECT_EQ(chart_height(250, kDonutMinHeight), 320);
  EXPECT_EQ(chart_height(410, kDonutMinHeight), 410);
  // Beside an expanded bucket of 200 members the table is 4,000 tall: the chart stops at 640.
  EXPECT_EQ(chart_height(4000, kDonutMinHeight), kChartMaxHeight);
  EXPECT_EQ(chart_height(4000, kTreemapMinHeight), kChartMaxHeight);
}

TEST_F(AllocationPageLogic, TheBucketMenuByTarget) {
  const std::vector<AllocationSlice> sectors = {bucket("Technology", "$100.00", {"7.5%", "4.8%"})};
  ChartContext ctx = context();
  DrillPath path = sig(std::vector<std::string>{});
  using Labels = std::vector<std::string>;

  // The optional index names a holding inside the bucket. Giving one puts "Open as chart" first
  // and moves the other entries down by one; being drilled in already removes the drill entry.
  EXPECT_EQ(menu_labels(bucket_menu(ctx, path, sectors, 0, std::nullopt, false, kSchemeSector)),
            (Labels{"Copy weight", "Open in Holdings", "Drill into Technology"}));
  EXPECT_EQ(menu_labels(bucket_menu(ctx, path, sectors, 0, 1, false, kSchemeSector)),
            (Labels{"Open as chart", "Copy weight", "Open in Holdings", "Drill into Technology"}));
  EXPECT_EQ(menu_labels(bucket_menu(ctx, path, sectors, 0, 1, true, kSchemeSector)),
            (Labels{"Open as chart", "Copy weight", "Open in Holdings"}));
  // A holding past its bucket gives the bucket's menu; a bucket past the list none.
  EXPECT_EQ(menu_labels(bucket_menu(ctx, path, sectors, 0, 7, false, kSchemeSector)),
            (Labels{"Copy weight", "Open in Holdings", "Drill into Technology"}));
  EXPECT_TRUE(bucket_menu(ctx, path, sectors, 1, std::nullopt, false, kSchemeSector).empty());

  // Built for a holding, so the actions used below are 0 for the chart, 2 for Holdings and 3 for
  // the drill.
  auto menu = bucket_menu(ctx, path, sectors, 0, 1, false, kSchemeSector);
  (*menu[0].action)();
  // The request carries the symbol of the holding at index 1, not the bucket's label.
  EXPECT_EQ(ctx.symbol_request.get_untracked(), "S1");
  (*menu[2].action)();
  EXPECT_EQ(ctx.current_view.get_untracked(), state::View::Holdings);
  (*menu[3].action)();
  EXPECT_EQ(path.get_untracked(), (Labels{"Technology"}));

  // With that filter set the entry clears it.
  menu = bucket_menu(ctx, path, sectors, 0, std::nullopt, false, kSchemeSector);
  // The menu reads the filter while it is built, so it has to be built again after the Holdings
  // action has set one. Without a holding the entry is at index 1.
  ASSERT_EQ(menu[1].label, "Clear filter");
  (*menu[1].action)();
  EXPECT_EQ(ctx.session_filter.get_untracked(), std::nullopt);
}

// A holding reads Unclassified for want of a stored sector, and the sector panel says so:
// once per security, only for what the breakdown counts, and why offline.
TEST_F(AllocationPageLogic, TheSectorNoteNamesTheSecuritiesWithoutAStoredSector) {
  const std::string offline_two =
      "No sector is stored for 2 securities, so they read Unclassified: sectors come from market data, "
      "which is offline.";
  // A row without an exchange rate has the value 0 and is flagged as not converted. It is not
  // counted, so the note does not name it.
  AllocationHolding no_rate = page_row("NESN", "0", 1, "a1");
  no_rate.converted = false;
  AllocationHolding account_cash = page_row("CASH", "75", 0, "a1");
  account_cash.id = "__account_cash__a1";
  SectorProfiles profiles;
  profiles["sec-AAPL"] = {{{core::Sector::Technology, std::nullopt, dec("1")}}, core::Coverage::Full};
  // An empty stored profile counts like a missing one: the security still reads Unclassified.
  profiles["sec-EMPTY"] = {{}, core::Coverage::Unknown};  // fetched, found nothing
  struct Case {
    const char* name;
    std::vector<AllocationHolding> rows;
    AccountFilter accounts;
    bool offline;
    std::optional<std::string> note;
  };
  // The second case gives two: VTI once although two accounts hold it, plus EMPTY, while AAPL has
  // its sector. Going offline changes the explanation, not the count, and the account filter
  // applies before counting, so a2's VTI is ignored when only a1 is chosen.
  const Case cases[] = {
      {"every sector stored", {page_row("AAPL", "100", 1, "a1"), account_cash}, {}, true, std::nullopt},
      {"one security in two accounts and one found empty",
       {page_row("AAPL", "100", 1, "a1"), page_row("VTI", "50", 2, "a1"), page_row("VTI", "25", 2, "a2"),
        page_row("EMPTY", "10", 1, "a2")},
       {},
       true,
       offline_two},
      {"online",
       {page_row("VTI", "50", 2, "a1")},
       {},
       false,
       "No sector is stored for 1 security yet, so it reads Unclassified until market data names one."},
      {"outside the accounts chosen", {page_row("VTI", "50", 2, "a2")}, {"a1"}, true, std::nullopt},
      {"nothing to count: no rate, a short, cash",
       {no_rate, page_row("SHRT", "-40", 1, "a1"), account_cash},
       {},
       true,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sector_note(c.rows, profiles, c.accounts, c.offline), c.note);
  }
}

}  // namespace
}  // namespace vek::app::allocation
