/*
 * Checks the values that feed the sections of a security drawer and the actions its buttons take.
 * The first tests call plain functions: each derives an optional key from a holding, a company
 * overview or a cache of fundamental periods, and an absent key means that the section has nothing
 * to show. Others turn keys into chart columns, colours and texts. The tests on the two fixtures
 * work with reactive signals inside a child scope that is disposed of after each test, and count
 * effect runs to see which changes reach a reader.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/security/drawer_sections.h"
#include "app/logic/pages/security/research/financials.h"
#include "app/logic/pages/tags/compare_legend.h"
#include "app/logic/tests/chart_fixture.h"
#include "core/tests/time_helpers.h"
#include "data/themes/load.h"
#include "reactive/reactive.h"

namespace vek::app::security {
namespace {

using core::Decimal;
using namespace std::chrono;

using core::dec;
using core::time_testing::ymd;
// Midnight UTC of that date.
core::Instant at(core::Date d) { return core::Instant(sys_days(d)); }

// Month-end bars from `first` for `months` months, closing at 100 + i (adjusted at half).
SecurityDrawerData holding(std::string ticker, core::Date first, int months, bool adjusted = false) {
  SecurityDrawerData d;
  // Built before the ticker is moved away on the next line.
  d.security_id = "sec-" + ticker;
  d.ticker = std::move(ticker);
  d.name = "Apple Inc.";
  // Steps are 30 days and not calendar months: 24 bars from 2 January 2024 end 690 days later with
  // a close of 123.
  for (int i = 0; i < months; ++i) {
    core::PriceBar bar;
    bar.ts = at(year_month_day(sys_days(first) + days(30 * i)));
    bar.close = Decimal(100 + i);
    // Left unset unless asked for, so tests can compare a series that has adjusted closes with one
    // that has none. Both rise by 1 a bar, from 50 and from 100.
    if (adjusted) bar.adjclose = Decimal(50 + i);
    d.bars.push_back(bar);
  }
  return d;
}

// Sets the symbol and the fetch time and leaves the rest unset, so each test adds just the parts
// it is about.
core::CompanyOverview overview(std::string symbol) {
  core::CompanyOverview o;
  o.symbol = std::move(symbol);
  o.fetched_at = at(ymd(2026, 12, 1));
  return o;
}

TEST(DrawerSectionKeys, OverviewCountsOnlyForTheShownSymbol) {
  // Lower case on purpose: the match with "AAPL" must not depend on case.
  const DrawerHolding aapl = holding("aapl", ymd(2024, 1, 2), 24);
  core::CompanyOverview msft = overview("MSFT");
  core::CompanyOverview upper = overview("AAPL");
  // Both overviews get the same complete data, so a different answer below can come only from the
  // symbol.
  for (core::CompanyOverview* o : {&msft, &upper}) {
    o->week52_low = Decimal(90);
    o->week52_high = Decimal(130);
    o->earnings = core::EarningsSummary{};
    o->earnings->next_earnings_date = ymd(2027, 1, 28);
    o->ownership = core::OwnershipSummary{};
    o->ownership->insiders_pct = dec("0.001");
  }
  // Another ticker's overview is ignored everywhere; the upper-cased one matches "aapl".
  EXPECT_FALSE(matching_overview(aapl, &msft));
  EXPECT_FALSE(next_earnings_key(aapl, &msft));
  EXPECT_FALSE(week52_range_key(aapl, &msft));
  EXPECT_FALSE(ownership_summary_key(aapl, &msft));
  EXPECT_TRUE(matching_overview(aapl, &upper));
  EXPECT_EQ(next_earnings_key(aapl, &upper), ymd(2027, 1, 28));
  ASSERT_TRUE(week52_range_key(aapl, &upper));
  // The last of 24 closes, 100 + 23, which comes from the holding's bars and not from the
  // overview.
  EXPECT_EQ(week52_range_key(aapl, &upper)->last, Decimal(123));
  ASSERT_TRUE(ownership_summary_key(aapl, &upper));
  EXPECT_EQ(ownership_summary_key(aapl, &upper)->line, "Insiders 0.1%");
  // No holding never matches.
  EXPECT_FALSE(matching_overview(std::nullopt, &upper));
}

TEST(DrawerSectionKeys, OwnershipLineJoinsWhatIsPresent) {
  const DrawerHolding aapl = holding("AAPL", ymd(2024, 1, 2), 3);
  core::CompanyOverview o = overview("AAPL");
  EXPECT_FALSE(ownership_summary_key(aapl, &o));  // nothing to say
  o.ownership = core::OwnershipSummary{};
  o.ownership->institutions_pct = dec("0.612");
  // 0.07% needs its second decimal; at one place it would read 0.1%.
  o.ownership->insiders_pct = dec("0.0007");
  o.short_interest = core::ShortInterest{};
  o.short_interest->pct_float = dec("0.008");
  const auto key = ownership_summary_key(aapl, &o);
  ASSERT_TRUE(key);
  // The parts keep a fixed order, and the ones that are missing are left out together with their
  // separator, as in "Insiders 0.1%" above.
  EXPECT_EQ(key->line, "Inst 61.2% \u00b7 Insiders 0.07% \u00b7 Short 0.8% float");
  EXPECT_EQ(key->fetched_at, o.fetched_at);
}

TEST(DrawerSectionKeys, Week52RangeNeedsBarsAndAWideRange) {
  core::CompanyOverview o = overview("AAPL");
  o.week52_low = Decimal(10);
  // Low and high are equal, so the range has no width on which to place the last price.
  o.week52_high = Decimal(10);
  const DrawerHolding aapl = holding("AAPL", ymd(2024, 1, 2), 3);
  EXPECT_FALSE(week52_range_key(aapl, &o));  // 10 and 10
  o.week52_high = Decimal(12);
  // The last close is 102, far above the high of 12, and the key is still given: a price outside
  // the range does not remove the section.
  EXPECT_TRUE(week52_range_key(aapl, &o));
  o.week52_low.reset();
  EXPECT_FALSE(week52_range_key(aapl, &o));  // low missing
  // Restores the full range, so in the next check nothing but the missing bars can be the reason
  // for the refusal.
  o.week52_low = Decimal(10);
  EXPECT_FALSE(week52_range_key(holding("AAPL", ymd(2024, 1, 2), 0), &o));  // no bars
}

TEST(DrawerSectionKeys, TrailingReturnsOnAdjustedClosesAndNoneForAYoungSecurity) {
  // Bars of this year only: no YTD base before the year, no 1Y, no 5Y.
  // Each as of its last bar's day.
  const auto last_day = [](const SecurityDrawerData& d) { return core::utc_date(d.bars.back().ts); };
  // Ten bars 30 days apart end on 30 October 2026, so the whole series lies within one year.
  const SecurityDrawerData young = holding("NEW", ymd(2026, 2, 2), 10);
  EXPECT_FALSE(trailing_returns_key(young, last_day(young)));
  EXPECT_FALSE(trailing_returns_key(std::nullopt, ymd(2026, 12, 1)));
  const SecurityDrawerData aapl = holding("AAPL", ymd(2024, 1, 2), 36);
  const auto plain = trailing_returns_key(aapl, last_day(aapl));
  // Same dates as the plain series, but its adjusted closes run from 50 to 85 while the closes run
  // from 100 to 135.
  const auto adjusted = trailing_returns_key(holding("AAPL", ymd(2024, 1, 2), 36, true), last_day(aapl));
  ASSERT_TRUE(plain && adjusted);
  ASSERT_TRUE(plain->returns.one_year && adjusted->returns.one_year);
  // The same rise of 12 is a larger share of the lower adjusted closes.
  EXPECT_GT(*adjusted->returns.one_year, *plain->returns.one_year);
  // 36 bars cover 1,050 days, short of five years. One missing return leaves the key in place; it
  // disappears only when there is none at all.
  EXPECT_FALSE(plain->returns.five_year);
  EXPECT_EQ(plain->to, core::utc_date(holding("AAPL", ymd(2024, 1, 2), 36).bars.back().ts));
}

// Leaves EPS, EBITDA and share counts unset. A test that needs a valuation multiple has to add
// them.
core::FundamentalPeriod quarter(core::Date end, std::optional<Decimal> revenue, std::optional<Decimal> net) {
  core::FundamentalPeriod p;
  p.symbol = "AAPL";
  p.freq = core::PeriodFreq::Quarterly;
  p.period_end = end;
  p.revenue = revenue;
  p.net_income = net;
  return p;
}

// Stores the periods under the upper-case "AAPL", whatever the holding's ticker looks like, so a
// holding named "aapl" finds them only if the lookup converts the case.
state::PeriodsCache cache_of(std::vector<core::FundamentalPeriod> periods) {
  // Filled while still mutable, then handed over as the shared cache type.
  auto map = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
  (*map)["AAPL"] = std::move(periods);
  return map;
}

TEST(DrawerSectionKeys, QuarterlyFinancialsAndValuationNeedUsableFundamentals) {
  // Sixty bars end on 8 November 2026, and the six quarters built below end between 31 March 2025
  // and 29 June 2026.
  const DrawerHolding aapl = holding("aapl", ymd(2022, 1, 3), 60);
  const core::CompanyOverview o = overview("AAPL");
  // Quarters of the last 36 months: revenue and net income rows, in USD without a matching
  // overview and with no fetch time.
  std::vector<core::FundamentalPeriod> recent;
  // 91 days stand in for a quarter, so the end dates drift off the month ends.
  for (int q = 0; q < 6; ++q)
    recent.push_back(
        quarter(year_month_day(sys_days(ymd(2025, 3, 31)) + days(91 * q)), Decimal(1000 + q), 100));
  // A null overview is allowed: the figures come from the cache, and the overview adds just the
  // currency and the fetch time.
  const auto without = quarterly_financials_key(aapl, nullptr, cache_of(recent));
  ASSERT_TRUE(without);
  ASSERT_EQ(without->rows.size(), 2U);
  EXPECT_EQ(without->rows[0].series.size(), 6U);
  EXPECT_EQ(without->currency, core::Currency::USD);
  EXPECT_FALSE(without->fetched_at);
  EXPECT_EQ(quarterly_financials_key(aapl, &o, cache_of(recent))->fetched_at, o.fetched_at);
  // Only annual periods: no quarter to show.
  std::vector<core::FundamentalPeriod> annual = recent;
  // Only the frequency changes and the figures stay, so the refusal below is due to the frequency
  // alone.
  for (auto& p : annual) p.freq = core::PeriodFreq::Annual;
  EXPECT_FALSE(quarterly_financials_key(aapl, &o, cache_of(annual)));
  // The symbol is in the cache with an empty list, which is treated like having no quarter.
  EXPECT_FALSE(quarterly_financials_key(aapl, &o, cache_of({})));
  // Periods without EPS, EBITDA or shares: no multiple can be computed.
  EXPECT_FALSE(valuation_history_key(aapl, &o, cache_of(recent)));
  // A null cache, as before the periods are loaded, must give no key and not be dereferenced.
  EXPECT_FALSE(valuation_history_key(aapl, &o, nullptr));
}

TEST(DrawerSectionKeys, ValuationHistoriesOverFiveYears) {
  const DrawerHolding aapl = holding("AAPL", ymd(2021, 1, 4), 72);
  std::vector<core::FundamentalPeriod> periods;
  // 24 periods 91 days apart reach from the end of 2020 to September 2026, alongside 72 bars from
  // January 2021.
  for (int q = 0; q < 24; ++q) {
    core::FundamentalPeriod p =
        quarter(year_month_day(sys_days(ymd(2020, 12, 31)) + days(91 * q)), 1000, 100);
    // Earnings per share make a P/E possible, and the share count with the revenue makes a
    // price-to-sales ratio possible.
    p.eps_diluted = dec("1.5");
    p.shares_diluted = Decimal(100);
    periods.push_back(p);
  }
  const auto key = valuation_history_key(aapl, nullptr, cache_of(periods));
  ASSERT_TRUE(key);
  // The order matters: below, index 0 is compared with pe_ratio and index 2 with price_to_sales.
  ASSERT_EQ(key->histories.size(), 3U);
  EXPECT_EQ(key->histories[0].label, "P/E");
  EXPECT_TRUE(key->histories[0].current);

  // The Metrics block says the P/E the Valuation rows show, not the provider's missing one.
  core::CompanyOverview o = overview("AAPL");
  // Makes sure that the ratio found below was computed from the periods and not copied from the
  // overview.
  o.pe_ratio.reset();
  const auto company = company_overview_key(aapl, &o, cache_of(periods));
  ASSERT_TRUE(company);
  EXPECT_EQ(company->pe_ratio, key->histories[0].current);
  EXPECT_EQ(company->price_to_sales, key->histories[2].current);
  EXPECT_EQ(company_overview_key(aapl, &o, nullptr), o) << "without periods, the overview as it is";
  // The periods can correct an overview but cannot replace a missing one.
  EXPECT_FALSE(company_overview_key(aapl, nullptr, cache_of(periods)));
}

TEST(DrawerSectionKeys, TheChartShowsTheLatestEightQuarters) {
  core::growth::MetricRow revenue{"Revenue", {}};
  core::growth::MetricRow net{"Net Income", {}};
  // Revenue has all twelve quarters and net income only the even ones, so the two series differ in
  // length and must be joined by date. Joined by position, the values would sit in the wrong
  // columns.
  for (int q = 0; q < 12; ++q) {
    const core::Date end = year_month_day(sys_days(ymd(2023, 3, 31)) + days(91 * q));
    revenue.series.push_back({end, Decimal(q)});
    if (q % 2 == 0) net.series.push_back({end, Decimal(-q)});
  }
  const auto columns = latest_quarter_columns({revenue, net});
  ASSERT_EQ(columns.size(), 8U);
  // Quarters 4 to 11 are the latest eight, so the first column holds 4 and -4.
  EXPECT_EQ(columns.front().values[0], Decimal(4));
  EXPECT_EQ(columns.front().values[1], Decimal(-4));
  // Quarter 5 is odd and has no net income. The column stays, with an empty value and not a zero,
  // which would read as a result.
  EXPECT_FALSE(columns[1].values[1]);  // a gap where net income has no point
  EXPECT_EQ(columns.back().values[0], Decimal(11));
  EXPECT_EQ(quarter_label(ymd(2024, 3, 31)), "Mar 2024");
  // A quarter that ends a day before the month does still takes that month's name.
  EXPECT_EQ(quarter_label(ymd(2023, 12, 30)), "Dec 2023");
  EXPECT_TRUE(latest_quarter_columns({}).empty());
}

// The Financials chart and the Revenue vs Earnings chart beside it write one axis: money in
// the security's currency ("€20B" on both, never "20B" on one).
TEST(DrawerSectionKeys, BothColumnChartsWriteTheirAxisAsMoneyInTheSecuritysCurrency) {
  // Two currencies with decimal places and one without.
  for (const core::Currency currency : {core::Currency::USD, core::Currency::EUR, core::Currency::JPY}) {
    QuarterlyFinancialsKey key;
    key.currency = currency;
    // The order sets the meaning: row 0 is revenue and row 1 net income, and the loop fills them
    // by index.
    key.rows = {{"Revenue", {}}, {"Net Income", {}}};
    core::CompanyOverview overview;
    overview.currency = currency;
    for (int q = 0; q < 4; ++q) {
      const core::Date end = year_month_day(sys_days(ymd(2025, 3, 31)) + days(91 * q));
      // Revenue climbs from 20 to 23 billion while earnings fall from 5 to 2 billion. Both charts
      // get the same figures, so their axes can be compared text by text.
      const Decimal revenue = dec("20000000000") + Decimal(q) * dec("1000000000");
      const Decimal earnings = dec("5000000000") - Decimal(q) * dec("1000000000");
      key.rows[0].series.push_back({end, revenue});
      key.rows[1].series.push_back({end, earnings});
      // Uses the same label function as the other chart, so both cover the same quarters.
      overview.earnings_history.push_back({quarter_label(end), {}, {}, revenue, earnings});
    }
    const std::string zero = core::Money{Decimal(), currency}.fmt();
    const std::string symbol = zero.substr(0, zero.find('0'));
    const auto money_texts = [&](const charts::ColumnChart& chart) {
      std::vector<std::string> out;
      // Draws the chart with a test look and a fake text measure, then keeps the texts that
      // contain the symbol. Quarter labels drop out and the axis amounts remain.
      for (const std::string& t : testing::texts_of(charts::column_chart_scene(
               chart, 420, 140, std::nullopt, testing::test_look(), testing::fake_measure())))
        if (t.find(symbol) != std::string::npos) out.push_back(t);
      return out;
    };
    const std::vector<std::string> financials =
        money_texts(quarterly_financials_chart(key, latest_quarter_columns(key.rows)));
    // Without this the next comparison would also pass if neither chart wrote a currency, since
    // two empty lists are equal.
    EXPECT_FALSE(financials.empty()) << core::code(currency);
    EXPECT_EQ(money_texts(revenue_earnings_chart(overview)), financials) << core::code(currency);
  }
}

// Revenue and net income read in the Financials module's colours on both drawer charts, in
// every built-in theme.
TEST(DrawerSectionKeys, RevenueAndNetIncomeTakeTheFinancialsModulesColours) {
  // Static and created in the root scope so that it outlives this test, as the theme lookup keeps
  // using the signal once it is installed.
  static auto shown =
      reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
  theme::install_theme_signal(shown);
  QuarterlyFinancialsKey key;
  key.rows = {{"Revenue", {{ymd(2025, 3, 31), dec("20")}}}, {"Net Income", {{ymd(2025, 3, 31), dec("5")}}}};
  core::CompanyOverview overview;
  overview.earnings_history.push_back({"Mar 2025", {}, {}, dec("20"), dec("5")});
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    // Names the theme in a failure message, which the loop would otherwise hide.
    SCOPED_TRACE(t.name);
    // Has to come before the three charts are built, since they take their colours from the theme
    // shown at that moment.
    shown.set(t);
    // The module's chart is the reference, so the test needs no list of expected colours per
    // theme.
    const auto module = financials::metric_column_chart(key.rows, core::Currency::USD);
    ASSERT_TRUE(module);
    EXPECT_EQ(quarterly_financials_chart(key, latest_quarter_columns(key.rows)).colours, module->colours);
    EXPECT_EQ(revenue_earnings_chart(overview).colours, module->colours);
  }
  // Puts the default back, so tests that run later in this process do not see the last theme of
  // the loop.
  shown.set(core::theme::built_in_default());
}

TEST(DrawerSectionKeys, EarningsDayBoundaries) {
  const core::Date today = ymd(2026, 12, 20);
  struct Case {
    core::Date date;
    // Absent for a date in the past; today counts as 0 and still has a caption.
    std::optional<int64_t> days;
    std::string text;
  };
  const std::vector<Case> cases = {
      {today, 0, "Earnings · Dec 20 · today"},
      {ymd(2026, 12, 19), std::nullopt, ""},
      {ymd(2026, 12, 27), 7, "Earnings · Dec 27 · in 7d"},
      {ymd(2026, 12, 28), 8, "Earnings · Dec 28 · in 8d"},
  };
  for (const Case& c : cases) {
    const auto days = earnings_days_ahead(c.date, today);
    EXPECT_EQ(days, c.days);
    // A past date has no number of days, so there is no caption to compare.
    if (days) {
      EXPECT_EQ(components::name_date_caption_text("Earnings", c.date, *days), c.text);
    }
  }
  // Seven days ahead is the last that takes the earnings colour; from eight on the caption is in
  // the secondary text colour.
  EXPECT_EQ(components::name_date_caption_color(7), theme::color(core::theme::ThemeToken::EventEarnings));
  EXPECT_EQ(components::name_date_caption_color(8), theme::color(core::theme::ThemeToken::TextSecondary));
}

TEST(DrawerSectionTexts, PercentAndMoney) {
  struct Case {
    const char* fraction;
    const char* text;
  };
  // -0.00125 is exactly -0.125%, and the tie goes to the even -0.12%. -0.00005 is -0.005%, which
  // rounds to zero and must lose its minus sign as well. Positive results carry a plus and zero
  // has no sign.
  for (const Case& c : {Case{"0.01234", "+1.23%"}, Case{"0.5", "+50.00%"}, Case{"0", "0.00%"},
                        Case{"-0.00125", "-0.12%"}, Case{"-0.00005", "0.00%"}})
    EXPECT_EQ(drawer_percent_text(dec(c.fraction)), c.text) << c.fraction;
  // A hundredfold past the decimal range.
  EXPECT_EQ(drawer_percent_text(Decimal::max_value()), "\u2014");
  SecurityDrawerData eur = holding("SAP", ymd(2024, 1, 2), 1);
  eur.currency = core::Currency::EUR;
  EXPECT_EQ(drawer_money_text(eur, dec("1234.5")), "\u20ac1,234.50");
  // Without a holding there is no currency to read, and dollars are used.
  EXPECT_EQ(drawer_money_text(std::nullopt, dec("2")), "$2.00");
  // A price below one reads as the holdings row and the security page write it, not 0.00.
  SecurityDrawerData cad = holding("XAAT", ymd(2024, 1, 2), 1);
  cad.currency = core::Currency::CAD;
  // Below one, four places are shown, so 0.00012345 keeps its first significant digit.
  EXPECT_EQ(drawer_money_text(cad, dec("0.00012345")), "C$0.0001");
  EXPECT_EQ(drawer_money_text(std::nullopt, dec("0.45")), "$0.4500");
  // The drawer's price is the holdings row's to the last stored digit: $227.125, not $227.12.
  EXPECT_EQ(drawer_money_text(std::nullopt, dec("227.125")), "$227.125");
  SecurityDrawerData jpy = holding("XAAI", ymd(2024, 1, 2), 1);
  jpy.currency = core::Currency::JPY;
  // The yen has no smaller unit, yet the stored half is kept, for the same reason as the third
  // decimal above.
  EXPECT_EQ(drawer_money_text(jpy, dec("1523.5")), "\u00a51,523.5");
}

// The holding, the notes list and the keys the hosts read from them.
struct DrawerSignals : ::testing::Test {
  // Each test gets its own child of the root scope. What it creates inside scope.run belongs to
  // that child and goes with it in TearDown, which runs even after a failed assertion.
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }
  reactive::Scope scope;
};

TEST_F(DrawerSignals, NotesKeyIgnoresPriceRefreshesButNotANewNotesList) {
  scope.run([&] {
    auto data = reactive::create_signal<DrawerHolding>(holding("AAPL", ymd(2024, 1, 2), 5));
    auto notes = reactive::create_signal(std::vector<core::UserEvent>{});
    const auto key = notes_key_memo(data, notes);
    int builds = 0;
    reactive::create_effect([&] {
      // Reading the key subscribes the effect, so builds counts how often a host would rebuild its
      // notes.
      key.get();
      ++builds;
    });
    EXPECT_EQ(builds, 1);
    data.set(holding("AAPL", ymd(2024, 1, 2), 6));  // a price refresh
    // The memo ran again, but the security and the notes list are the same, so the key is equal
    // and readers are not told.
    EXPECT_EQ(builds, 1);
    notes.set({});  // an equal list under a new snapshot
    // The contents are equal, yet the key has changed: it goes by which list was set and not by
    // what is in it.
    EXPECT_EQ(builds, 2);
    data.set(holding("MSFT", ymd(2024, 1, 2), 6));
    EXPECT_EQ(builds, 3);
    EXPECT_EQ(key.get_untracked().security_id, "sec-MSFT");
  });
}

TEST_F(DrawerSignals, ValuationFetchRunsOncePerSecurity) {
  scope.run([&] {
    auto data = reactive::create_signal<DrawerHolding>(std::nullopt);
    std::vector<std::string> asked;
    // The request is a variant, and std::get throws if it holds something other than a symbol, so
    // this also checks the kind of request.
    auto fetch = std::make_shared<const std::function<void(const state::FundamentalsRequest&)>>(
        [&](const state::FundamentalsRequest& r) { asked.push_back(std::get<std::string>(r)); });
    install_valuation_fetch(data, fetch);
    // With no holding there is no symbol to ask for.
    EXPECT_TRUE(asked.empty());
    data.set(holding("aapl", ymd(2024, 1, 2), 5));
    // The lower-case ticker before it was asked for as "AAPL", so this is the same symbol and must
    // not start a second fetch.
    data.set(holding("AAPL", ymd(2024, 1, 2), 6));  // same security, new prices
    data.set(holding("MSFT", ymd(2024, 1, 2), 6));
    // Closing does not clear the remembered symbol, which is why the MSFT that follows is not
    // asked for again.
    data.set(std::nullopt);
    data.set(holding("MSFT", ymd(2024, 1, 2), 6));  // as seen last
    EXPECT_EQ(asked, (std::vector<std::string>{"AAPL", "MSFT"}));
    // Without a callback the symbol is still remembered.
    auto other = reactive::create_signal<DrawerHolding>(holding("IBM", ymd(2024, 1, 2), 1));
    install_valuation_fetch(other, nullptr);
  });
}

TEST_F(DrawerSignals, HoldingDataFollowsTheLoaderForItsSecurityOnly) {
  scope.run([&] {
    // The loader still holds MSFT while the drawer is for AAPL. Shown unfiltered, the new drawer
    // would open with the previous security's figures.
    auto loaded =
        reactive::create_signal<std::optional<state::PositionDetail>>(holding("MSFT", ymd(2024, 1, 2), 2));
    const auto data = holding_data_for(loaded, "sec-AAPL");
    EXPECT_FALSE(data.get_untracked());  // the last security's answer
    loaded.set(holding("AAPL", ymd(2024, 1, 2), 2));
    ASSERT_TRUE(data.get_untracked());
    EXPECT_EQ(data.get_untracked()->ticker, "AAPL");
    // When the loader is cleared, the derived data must go too and not keep its last match.
    loaded.set(std::nullopt);
    EXPECT_FALSE(data.get_untracked());
  });
}

TEST_F(DrawerSignals, RangeSwitchOffersTheLongRangesOnly) {
  scope.run([&] {
    auto range = reactive::create_signal(state::DrawerRange::Max);
    // A code below 3 (set elsewhere) leaves every choice unselected.
    for (const state::DrawerRange choice : kDrawerRangeChoices)
      EXPECT_FALSE(range_chip_style(0, drawer_range_code(choice)).background);
    EXPECT_EQ(drawer_range_label(state::DrawerRange::OneYear), "1Y");
    EXPECT_EQ(drawer_range_label(state::DrawerRange::Max), "MAX");
    int reads = 0;
    reactive::create_effect([&] {
      range.track();
      ++reads;
    });
    select_drawer_range(range, kDrawerRangeChoices[0]);
    // The first choice offered has code 3, the lowest of the long ranges.
    EXPECT_EQ(drawer_range_code(range.get_untracked()), 3);
    select_drawer_range(range, kDrawerRangeChoices[0]);  // again: still told, still selected
    // One run at creation and one for each of the two selections, although the second changes
    // nothing.
    EXPECT_EQ(reads, 3);
    // A background marks the selected chip: it is set when the chip's code equals the selected one
    // and absent otherwise.
    EXPECT_TRUE(range_chip_style(3, drawer_range_code(range.get_untracked())).background);
    EXPECT_FALSE(range_chip_style(3, drawer_range_code(state::DrawerRange::FiveYears)).background);
  });
}

struct DrawerActions : ::testing::Test {
  void SetUp() override {
    scope = reactive::Scope::root().child();
    // Created inside the scope, so the signals of the state belong to it and are released with it.
    s = scope.run([] { return state::AppState::create_empty(); });
  }
  void TearDown() override { scope.dispose(); }
  reactive::Scope scope;
  state::AppState s;
};

TEST_F(DrawerActions, CloseClearsTheTargetAndTheData) {
  // Each drawer has a pair of its own: a target and the data loaded for it. Both pairs are filled,
  // so that closing one shows whether it touches the other.
  s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>("acct", "sec-AAPL"));
  s.loaded.position_detail.set(holding("AAPL", ymd(2024, 1, 2), 2));
  s.overlays.security_drawer_target.set(state::SecurityTarget{"sec-MSFT", "MSFT", "Microsoft"});
  s.loaded.position_detail_all.set(holding("MSFT", ymd(2024, 1, 2), 2));
  drawer_close(s, DrawerKind::Holdings);
  EXPECT_FALSE(s.overlays.holdings_drawer_target.get_untracked());
  EXPECT_FALSE(s.loaded.position_detail.get_untracked());
  // The security drawer must survive the closing of the holdings drawer.
  EXPECT_TRUE(s.overlays.security_drawer_target.get_untracked());
  drawer_close(s, DrawerKind::Security);
  EXPECT_FALSE(s.overlays.security_drawer_target.get_untracked());
  EXPECT_FALSE(s.loaded.position_detail_all.get_untracked());
}

TEST_F(DrawerActions, FullDetailsClosesThenOpensTheSecurityPage) {
  s.nav.current_view.set(state::View::Holdings);
  // Left over from an earlier comparison; opening a new security has to clear it.
  s.subject.security_extra_selection.set({"MSFT"});
  bool closed = false;
  // The drawer closes before the page is asked for.
  auto close = [&] {
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);
    EXPECT_FALSE(s.subject.open_security.get_untracked());
    closed = true;
  };
  // Without a holding there is no security to open, so nothing happens: the drawer stays open and
  // the view stays as it was.
  open_full_details(s, std::nullopt, close, state::View::Tag);
  EXPECT_FALSE(closed);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);

  for (const DrawerKind kind : {DrawerKind::Holdings, DrawerKind::Security}) {
    // The earlier pass leaves the flag, the view and the open security set, so all three are reset
    // or the checks would pass on old values.
    closed = false;
    s.nav.current_view.set(state::View::Holdings);
    s.subject.open_security.set(std::nullopt);
    // The return view depends on the drawer: the holdings drawer leads back to Holdings and the
    // security drawer to Tag.
    open_full_details(s, holding("AAPL", ymd(2024, 1, 2), 2), close, drawer_return_view(kind));
    EXPECT_TRUE(closed);
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Security);
    EXPECT_EQ(s.nav.security_return_view.get_untracked(),
              kind == DrawerKind::Holdings ? state::View::Holdings : state::View::Tag);
    EXPECT_TRUE(s.subject.security_extra_selection.get_untracked().empty());
    ASSERT_TRUE(s.subject.open_security.get_untracked());
    EXPECT_EQ(s.subject.open_security.get_untracked()->symbol, "AAPL");
    EXPECT_EQ(s.subject.open_security.get_untracked()->name, "Apple Inc.");
  }
}

TEST(CompareLegend, BenchmarkAndTheTwelveMemberNote) {
  tags::CompareLegendKey key;
  // One member short of the limit, so that adding the benchmark reaches it exactly.
  for (int i = 0; i < 11; ++i) key.members.push_back("M" + std::to_string(i));
  key.series_count = 11;
  EXPECT_FALSE(tags::compare_legend_note(key));
  EXPECT_EQ(tags::compare_legend_entries(key).size(), 11U);
  // The note goes by this count of series and not by the length of the members list, which stays
  // at 11.
  key.series_count = 12;
  key.benchmark = "SPY";
  EXPECT_EQ(tags::compare_legend_note(key), "first 12 members charted");
  const auto entries = tags::compare_legend_entries(key);
  // Eleven members and the benchmark, which takes a row of its own at the end.
  ASSERT_EQ(entries.size(), 12U);
  // The benchmark has no series index, whereas a member's index is its place in the list.
  EXPECT_EQ(entries.back(), (tags::LegendEntry{"SPY (benchmark)", std::nullopt}));
  EXPECT_EQ(entries[3].series_index, 3U);
  key.series_count = 40;
  // The number in the note is the limit and not the count, so 40 series read the same as 12.
  EXPECT_EQ(tags::compare_legend_note(key), "first 12 members charted");
}

}  // namespace
}  // namespace vek::app::security
