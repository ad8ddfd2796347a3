/*
 * Checks the texts a security's page shows for a company's figures, from the raw overview and
 * reported periods to the header's tiles, the key statistics, the drawer, the compact header and
 * the profile. Most tests fill an overview, call one formatting function and compare whole texts,
 * so rounding, signs and the dash for a missing value are all pinned down. Others compare two
 * places that show the same figure, or run the chooser that edits the stored list of header stats.
 * The masking tests switch the hidden signal and expect a company's own figures to stay readable.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/column_chart.h"
#include "app/logic/pages/security/compact_header.h"
#include "app/logic/pages/security/drawer_sections.h"
#include "app/logic/pages/security/header_stats.h"
#include "app/logic/pages/security/key_stats.h"
#include "app/logic/pages/tags/modules/members_table.h"
#include "app/logic/tests/chart_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/customize/helpers.h"
#include "app/logic/window/state/default_prefs.h"
#include "core/datetime.h"

namespace vek::app::security {
namespace {

using core::dec;
using data::config::MetricPref;
using namespace std::chrono;

// A fixed day handed to the header's functions, so the trailing values do not depend on when the
// tests run. The periods used below end a few months before it at most.
const core::Date kStatsToday = year(2026) / 3 / 10;

core::FundamentalPeriod annual_period(core::Date end, const char* revenue, const char* ebitda) {
  core::FundamentalPeriod p;
  p.symbol = "BRK.B";
  p.freq = core::PeriodFreq::Annual;
  p.period_end = end;
  p.revenue = dec(revenue);
  p.ebitda = dec(ebitda);
  return p;
}

// Carries a share count and no revenue or EBITDA, so it can feed the market cap and shares
// outstanding but gives no trailing values.
core::FundamentalPeriod quarter_period(core::Date end, const char* shares) {
  core::FundamentalPeriod p;
  p.symbol = "BRK.B";
  p.freq = core::PeriodFreq::Quarterly;
  p.period_end = end;
  p.shares_diluted = dec(shares);
  return p;
}

SecurityRef stats_ref(const char* symbol) { return SecurityRef{symbol, "", std::nullopt}; }

// --- value map ------------------------------------------------------------------------------

TEST(SecurityHeaderStats, WithoutAMatchingOverviewOnlyTheTrailingValuesShow) {
  const std::vector<core::FundamentalPeriod> periods = {
      annual_period(year(2025) / 12 / 31, "383285000000", "125820000000")};
  // The overview belongs to another symbol, and its P/E and euro currency are there to be ignored:
  // no 30 may appear, and the trailing values stay in dollars. They come from the one annual
  // period alone, whether or not a security is selected.
  core::CompanyOverview other;
  other.symbol = "AAPL";
  other.currency = core::Currency::EUR;
  other.pe_ratio = dec("30");
  for (const std::optional<SecurityRef>& selected :
       {std::optional<SecurityRef>(), std::optional(stats_ref("BRK.B"))}) {
    const StatTexts texts = header_stat_values(selected, &other, periods, kStatsToday);
    // The map holds an entry for each stat even when there is nothing to show, so a missing figure
    // is a dash and not an absent key.
    ASSERT_EQ(texts.size(), 17u);
    for (const auto& [id, text] : texts) {
      if (id == "revenue_ttm")
        EXPECT_EQ(text, "$383.29B");
      else if (id == "ebitda_ttm")
        EXPECT_EQ(text, "$125.82B");
      else
        EXPECT_EQ(text, "\u2014") << id;
    }
  }
  EXPECT_EQ(header_stat_values(std::nullopt, nullptr, {}, kStatsToday).at("revenue_ttm"), "\u2014");
}

TEST(SecurityHeaderStats, TextFormsOverTheEdgeList) {
  core::CompanyOverview o;
  o.symbol = "BRK.B";
  o.pe_ratio = dec("-4");
  o.forward_pe = dec("0");
  o.week52_low = dec("120.5");
  o.week52_high = dec("198");
  // Given without a low, so the day range stays a dash: a range needs both of its ends, as the
  // 52-week one above has.
  o.day_high = dec("200");
  o.shares_outstanding = 1'234'567;
  o.avg_volume = dec("999.5");
  o.dividend_yield = dec("0.00456");
  o.profit_margin = dec("-0.0321");
  o.return_on_equity = dec("0.2");
  o.eps = dec("3.005");
  o.beta = dec("3.015");
  o.ev_to_ebitda = dec("15.254");
  o.prev_close = dec("412.3");
  o.market_cap = dec("2345678901234");
  // The selected symbol is in lower case and still matches the overview's BRK.B; if it did not,
  // the figures below would all be dashes.
  const StatTexts t = header_stat_values(stats_ref("brk.b"), &o, {}, kStatsToday);
  EXPECT_EQ(t.at("pe"), "n/m");
  EXPECT_EQ(t.at("fwd_pe"), "n/m");
  EXPECT_EQ(t.at("ev_ebitda"), "15.3\u00d7");
  EXPECT_EQ(t.at("week52_range"), "$120.50 \u2013 $198.00");
  EXPECT_EQ(t.at("day_range"), "\u2014");
  EXPECT_EQ(t.at("shares_out"), "1.23M");
  EXPECT_EQ(t.at("avg_volume"), "1,000");
  EXPECT_EQ(t.at("div_yield"), "0.46%");
  EXPECT_EQ(t.at("profit_margin"), "-3.21%");
  EXPECT_EQ(t.at("roe"), "+20.00%");
  // A tie at the third decimal goes to the even digit here, so 3.005 gives 3.00, and the beta of
  // 3.015 gives 3.02. The shortened counts below round a tie up instead: 12,345 shares are 12.345K
  // and read 12.35K.
  EXPECT_EQ(t.at("eps"), "$3.00") << "an amount per share, in the company's currency";
  EXPECT_EQ(t.at("beta"), "3.02");
  EXPECT_EQ(t.at("prev_close"), "$412.30");
  EXPECT_EQ(t.at("open"), "\u2014");
  EXPECT_EQ(t.at("mkt_cap"), "$2.35T");

  struct Count {
    uint64_t shares;
    const char* text;
  };
  // Below a thousand the count is written whole, without a suffix. A count of 0 is a known value
  // and reads 0, not the dash.
  for (const Count& c : {Count{999, "999"}, Count{12'345, "12.35K"}, Count{0, "0"}}) {
    o.shares_outstanding = c.shares;
    EXPECT_EQ(header_stat_values(stats_ref("BRK.B"), &o, {}, kStatsToday).at("shares_out"), c.text);
  }
}

TEST(SecurityHeaderStats, MarketCapIsCompletedFromTheLatestQuarter) {
  core::CompanyOverview o;
  o.symbol = "BRK.B";
  o.prev_close = dec("10");
  // The newer quarter stands last and its count differs widely from the older one, so a wrong pick
  // shows at once: 10 × 2,000,000 is $20.00M, while the older quarter would give 10 × 100 = 1,000.
  const std::vector<core::FundamentalPeriod> periods = {quarter_period(year(2025) / 9 / 30, "100"),
                                                        quarter_period(year(2025) / 12 / 31, "2000000")};
  const StatTexts t = header_stat_values(stats_ref("BRK.B"), &o, periods, kStatsToday);
  EXPECT_EQ(t.at("mkt_cap"), "$20.00M");
  EXPECT_EQ(t.at("shares_out"), "2.00M");
}

// --- chooser and the stored list ------------------------------------------------------------

class SecurityStatsChooser : public testing::UiContextTest {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // The signals have to exist before the context below is filled, since it takes them as
    // members; the chooser then writes to the same signals the tests read.
    scope.run([&] {
      list = reactive::create_signal(window::default_security_header_stats());
      entries = reactive::create_signal(std::vector<state::ContextMenuItem>());
      anchor = reactive::create_signal(std::optional<state::WindowPoint>());
    });
    auto options =
        std::make_shared<const std::vector<catalog::CatalogOption>>(catalog::key_stat_options().items);
    ctx = customize::ModuleGridContext{
        options,
        std::make_shared<const std::vector<MetricPref>>(window::default_security_header_stats()),
        list,
        std::make_shared<const std::function<void(const std::vector<MetricPref>&)>>(
            [this](const std::vector<MetricPref>& l) { saved = l; }),
        anchor,
        entries,
        false,
        {scheduler, token}};
  }
  // The ids in the order the header shows them, read through the same filter the header uses, so
  // hidden entries of the full list do not appear.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const auto& item : visible_header_stats(list.get_untracked())) out.push_back(item.id);
    return out;
  }
  // Opens the chooser at (40, 60) and picks the entry of that label.
  void choose(const std::string& label) {
    // Opened anew for each pick, so the entry's action works on the list as it now stands. A label
    // that matches nothing changes nothing, and the caller's check of the list has to notice it.
    open_header_stats_chooser(ctx, 40, 60);
    for (const auto& e : entries.get_untracked())
      if (e.label == label && e.action) (*e.action)();
    // Runs scheduled work until none is left, including work that is scheduled on the way, so the
    // caller sees the finished state.
    while (scheduler->fire()) {}
  }
  std::shared_ptr<int> token = std::make_shared<int>(0);
  reactive::Signal<std::vector<MetricPref>> list;
  reactive::Signal<std::vector<state::ContextMenuItem>> entries;
  reactive::Signal<std::optional<state::WindowPoint>> anchor;
  customize::ModuleGridContext ctx;
  // Empty until the save callback runs, which lets a test tell a saved list from one that was
  // never saved.
  std::optional<std::vector<MetricPref>> saved;
};

TEST_F(SecurityStatsChooser, BetaOnThenPeOffAndOnAgain) {
  open_header_stats_chooser(ctx, 40, 60);
  EXPECT_EQ(anchor.get_untracked(), (state::WindowPoint{40, 60}));
  const auto first = entries.get_untracked();
  ASSERT_EQ(first.size(), 17u);
  EXPECT_EQ(first[0].detail, "\u2713");
  EXPECT_NE(first[10].detail, "\u2713");
  choose("Beta");
  EXPECT_EQ(shown(), (std::vector<std::string>{"mkt_cap", "pe", "eps", "div_yield", "beta"}));
  ASSERT_TRUE(saved);
  // The whole list is saved, hidden stats included, and not only the five that show.
  EXPECT_EQ(saved->size(), 17u);
  // The first pick hides P/E and the second shows it again. It comes back at the end, after beta,
  // and not in its old second place, so turning a stat off and on also moves it.
  choose("P/E");
  choose("P/E");
  EXPECT_EQ(shown(), (std::vector<std::string>{"mkt_cap", "eps", "div_yield", "beta", "pe"}));
  // The chooser is built again with the marks as they now stand.
  for (const auto& e : entries.get_untracked()) {
    if (e.label == "Beta") {
      EXPECT_EQ(e.detail, "\u2713");
    }
  }
}

TEST(SecurityHeaderStats, ARestartReconcilesTheStoredList) {
  const std::vector<MetricPref> stored = {
      {"beta", true, false}, {"bogus", true, false}, {"pe", false, false}};
  // Stored entries come first, in their stored order and with their own visibility; the unknown id
  // is dropped. The 15 stats the stored list lacks follow from the defaults, which makes 17.
  const auto list = window::reconcile_metric_prefs(stored, window::default_security_header_stats());
  ASSERT_EQ(list.size(), 17u);
  EXPECT_EQ(list[0], (MetricPref{"beta", true, false}));
  EXPECT_EQ(list[1], (MetricPref{"pe", false, false}));
  EXPECT_EQ(list[2].id, "mkt_cap");
  // Market cap shows by default, yet here it is added hidden: a stat the stored list does not
  // mention must not turn up in the header by itself.
  for (size_t i = 2; i < list.size(); ++i) EXPECT_FALSE(list[i].visible) << list[i].id;
  EXPECT_EQ(visible_header_stats(list), (std::vector<HeaderStatItem>{{"beta", "Beta"}}));
}

TEST(SecurityHeaderStats, VisibleStatsSkipUnknownIdsAndHiddenOnes) {
  const std::vector<MetricPref> prefs = {
      {"research", true, false}, {"beta", true, false}, {"pe", false, false}};
  // No reconciling is done here. The first id is marked visible but is not one of the key stats,
  // so the filter itself has to drop it.
  EXPECT_EQ(visible_header_stats(prefs), (std::vector<HeaderStatItem>{{"beta", "Beta"}}));
}

// --- compact header -------------------------------------------------------------------------

TEST(SecurityCompactHeader, NamesPriceAndTags) {
  CompactHeaderSnapshot snap;
  // A symbol made of blanks counts as no selection, so there is nothing to show tags for.
  snap.selection = SecurityRef{"  ", "", std::nullopt};
  EXPECT_FALSE(compact_shows_tags(snap));
  // Until the snapshot has a name of its own, the one that came with the selection is shown. No
  // price text is given either, as the price state is not yet Known.
  snap.selection = SecurityRef{"aapl", "Typed", std::nullopt};
  EXPECT_EQ(compact_display_name(snap), "Typed");
  EXPECT_FALSE(compact_price_text(snap));
  snap.name = "Apple Inc.";
  snap.price_state = PriceState::Known;
  snap.last_close = dec("189");
  snap.currency = core::Currency::EUR;
  // Set to show that the price ignores it: a share's price is no amount of the person's, so
  // €189.00 stays readable.
  snap.amounts_hidden = true;
  EXPECT_EQ(compact_display_name(snap), "Apple Inc.");
  EXPECT_EQ(compact_price_text(snap), "€189.00");
  EXPECT_TRUE(compact_shows_tags(snap));
}

// --- key statistics and profile -------------------------------------------------------------

TEST(SecurityKeyStats, SectionsAndContent) {
  struct Case {
    const char* what;
    std::function<void(core::CompanyOverview&)> fill;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {"nothing", [](core::CompanyOverview&) {}, {}},
      {"only P/E", [](core::CompanyOverview& o) { o.pe_ratio = dec("24.5"); }, {"Valuation"}},
      {"negative P/E counts", [](core::CompanyOverview& o) { o.pe_ratio = dec("-3"); }, {"Valuation"}},
      {"52-week change and ROA",
       [](core::CompanyOverview& o) {
         // These two fields fall into different sections, and neither is a valuation figure, so
         // that section is left out. A section needs at least one value to appear.
         o.week52_change = dec("0.125");
         o.return_on_assets = dec("-0.02");
       },
       {"Profitability", "Trading"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::CompanyOverview o;
    o.symbol = "X";
    c.fill(o);
    const auto sections = key_stat_sections(o, nullptr);
    std::vector<std::string> titles;
    for (const auto& s : sections) titles.push_back(s.title);
    EXPECT_EQ(titles, c.titles);
  }
  core::CompanyOverview o;
  o.pe_ratio = dec("-3");
  o.week52_change = dec("0.125");
  o.return_on_assets = dec("-0.02");
  // The low alone gives no range, so that row reads as a dash below. Once a section appears it
  // keeps all its rows, which is why the checks can address them by position.
  o.week52_low = dec("1");
  o.eps = dec("1.79");
  o.currency = core::Currency::EUR;
  const auto sections = key_stat_sections(o, nullptr);
  ASSERT_EQ(sections.size(), 3u);
  // An amount per share names its currency, as the prices beside it do.
  EXPECT_EQ(sections[1].rows[0], (std::pair<std::string, std::string>{"EPS", "\u20ac1.79"}));
  EXPECT_EQ(sections[0].rows[1], (std::pair<std::string, std::string>{"P/E", "n/m"}));
  EXPECT_EQ(sections[0].rows[0].second, "\u2014");
  EXPECT_EQ(sections[1].rows[3], (std::pair<std::string, std::string>{"ROA", "-2.00%"}));
  EXPECT_EQ(sections[2].rows[4], (std::pair<std::string, std::string>{"52-wk Range", "\u2014"}));
  EXPECT_EQ(sections[2].rows[5], (std::pair<std::string, std::string>{"52-wk Change", "+12.50%"}));
}

// A figure the header's stats and the key statistics both show has one name: each field
// holds a value of its own, so a text both show is the same field.
TEST(SecurityKeyStats, AFigureInTheHeaderAndTheKeyStatisticsHasOneName) {
  core::CompanyOverview o;
  o.symbol = "BRK.B";
  o.market_cap = dec("2870000000000");
  o.pe_ratio = dec("21.5");
  o.forward_pe = dec("19.25");
  o.price_to_sales = dec("3.75");
  o.ev_to_ebitda = dec("14.1");
  o.shares_outstanding = 2150000000;
  o.eps = dec("12.34");
  o.profit_margin = dec("0.1875");
  o.return_on_equity = dec("0.1425");
  o.return_on_assets = dec("0.0625");
  o.dividend_yield = dec("0.0115");
  o.open = dec("451.1");
  o.prev_close = dec("449.9");
  o.day_high = dec("455.5");
  o.day_low = dec("447.7");
  o.week52_low = dec("390");
  o.week52_high = dec("480");
  o.week52_change = dec("0.0812");
  o.avg_volume = dec("3650000");
  o.beta = dec("0.87");
  const StatTexts header = header_stat_values(stats_ref("BRK.B"), &o, {}, kStatsToday);
  // Keyed by text, so two rows with the same text would overwrite each other; this is why each
  // figure above has a value that no other one shares. New fields added here must keep to that.
  std::map<std::string, std::string> key_names;
  for (const StatSection& section : key_stat_sections(o, nullptr))
    for (const auto& [name, text] : section.rows) key_names[text] = name;
  size_t shared = 0;
  for (const catalog::CatalogOption& option : catalog::key_stat_options().items) {
    const std::string text = header_stat_text(header, option.id);
    const auto named = key_names.find(text);
    // The dash stands for any missing figure and so identifies none. Stats that the key statistics
    // do not list are passed over as well.
    if (text == "\u2014" || named == key_names.end()) continue;
    ++shared;
    EXPECT_EQ(option.label, named->second) << option.id << " reads " << text;
  }
  // Guards against an empty pass: if the two places formatted their figures differently, no text
  // would match and the loop would compare nothing.
  EXPECT_GE(shared, 12u) << "the figures both show";
}

// The positions drawer's metrics are the key statistics' texts of the same figures, where the
// drawer wrote a margin of 6 % as "+6%" and a yield as "1.4%" beside the page's "+6.00%" and
// "1.40%".
TEST(SecurityKeyStats, TheDrawersMetricsReadAsTheKeyStatisticsReadThem) {
  core::CompanyOverview o;
  o.symbol = "XAEE";
  o.currency = core::Currency::GBP;
  o.market_cap = dec("13670320000");
  o.pe_ratio = dec("35.69");
  o.dividend_yield = dec("0.014");
  o.eps = dec("1.79");
  o.profit_margin = dec("0.06");
  std::map<std::string, std::string> key_texts;
  for (const StatSection& section : key_stat_sections(o, nullptr))
    for (const auto& [name, text] : section.rows) key_texts[name] = text;
  const auto drawer = drawer_metrics(o);
  ASSERT_EQ(drawer.size(), 5u);
  // A name the key statistics lack yields an empty text from the map, so a metric renamed on one
  // side only fails here too.
  for (const auto& [name, text] : drawer) EXPECT_EQ(text, key_texts[name]) << name;
  EXPECT_EQ(drawer[2], (std::pair<std::string, std::string>{"Div Yield", "1.40%"}));
  EXPECT_EQ(drawer[4], (std::pair<std::string, std::string>{"Profit Margin", "+6.00%"}));
  // With no figures at all the drawer keeps its metrics and fills each with a dash, unlike the key
  // statistics, which leave out their sections.
  core::CompanyOverview none;
  for (const auto& [name, text] : drawer_metrics(none)) EXPECT_EQ(text, "\u2014") << name;
}

// A company's figures are not the person's amounts: while amounts are hidden the market cap
// reads alike in the header's tile, the key statistics and a tag's members table.
class SecurityStatsMasking : public testing::UiContextTest {};

TEST_F(SecurityStatsMasking, CompanyFiguresShowWhileAmountsAreHidden) {
  const StatTexts texts{{"mkt_cap", "$2.35T"}, {"pe", "29.4"}, {"revenue_ttm", "$391.04B"}};
  const StatTexts none{{"mkt_cap", "\u2014"}};
  core::CompanyOverview o;
  o.symbol = "AAPL";
  o.market_cap = dec("2350000000000");
  o.pe_ratio = dec("29.4");
  tags::MemberRow member;
  member.ticker = "AAPL";
  const tags::CompanyOverviews overviews{{"AAPL", o}};
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "shown");
    hidden.set(hide);
    EXPECT_EQ(header_stat_text(texts, "mkt_cap"), "$2.35T");
    EXPECT_EQ(header_stat_text(texts, "revenue_ttm"), "$391.04B");
    EXPECT_EQ(key_stat_sections(o, nullptr)[0].rows[0].second, "$2.35T");
    EXPECT_EQ(tags::member_stats(member, overviews, {}, {}).market_cap_text, "$2.35T");
    EXPECT_EQ(header_stat_text(texts, "pe"), "29.4");
    EXPECT_EQ(header_stat_text(none, "mkt_cap"), "\u2014");
    // A stat absent from the map reads as a dash as well, so callers need not check for the key
    // first.
    EXPECT_EQ(header_stat_text(texts, "beta"), "\u2014");
  }
  hidden.set(false);
}

// A company's revenue and earnings on a chart keep their figures while amounts are hidden; a
// chart of the person's money masks its own.
TEST_F(SecurityStatsMasking, ARevenueChartShowsWhileAmountsAreHidden) {
  core::CompanyOverview o;
  o.symbol = "AAPL";
  for (const char* period : {"Q1", "Q2", "Q3"})
    o.earnings_history.push_back(
        {period, std::nullopt, std::nullopt, dec("94930000000"), dec("14740000000")});
  const charts::ColumnChart company = revenue_earnings_chart(o);
  // A copy that differs from the company's chart in its kind alone, so any difference in masking
  // comes from the kind and not from the data.
  charts::ColumnChart own = company;
  own.kind = charts::ChartValueKind::money(o.currency);
  // Draws the chart and counts the texts with a dollar sign and those with the mask of five
  // bullets; a text counts once however often the sign occurs in it. The scene is made at each
  // call, so it follows the hidden signal as it stands then, although both charts were built
  // earlier.
  const auto amounts = [](const charts::ColumnChart& chart) {
    size_t dollars = 0, masks = 0;
    for (const std::string& t : testing::texts_of(charts::column_chart_scene(
             chart, 420, 140, std::nullopt, testing::test_look(), testing::fake_measure()))) {
      dollars += t.find('$') != std::string::npos;
      masks += t.find("\u2022\u2022\u2022\u2022\u2022") != std::string::npos;
    }
    return std::pair{dollars, masks};
  };
  hidden.set(true);
  const auto [company_dollars, company_masks] = amounts(company);
  EXPECT_GT(company_dollars, 0u);
  EXPECT_EQ(company_masks, 0u);
  const auto [own_dollars, own_masks] = amounts(own);
  EXPECT_EQ(own_dollars, 0u);
  EXPECT_GT(own_masks, 0u);
  hidden.set(false);
}

TEST(SecurityCompanyProfile, FactsDescriptionAndWidth) {
  core::CompanyOverview o;
  EXPECT_EQ(profile_description(o), "No description available.");
  EXPECT_TRUE(profile_facts(o).empty());
  // A description that is present but empty stays empty; the fallback sentence is only for an
  // absent one. Facts differ: an empty industry is left out, while 0 employees is a known number
  // and is listed.
  o.description = "";
  o.industry = "";
  o.employees = 0;
  EXPECT_EQ(profile_description(o), "");
  EXPECT_EQ(profile_facts(o), (std::vector<std::pair<std::string, std::string>>{{"Employees", "0"}}));
  o.industry = "Consumer Electronics";
  o.employees = 164'000;
  EXPECT_EQ(profile_facts(o), (std::vector<std::pair<std::string, std::string>>{
                                  {"Industry", "Consumer Electronics"}, {"Employees", "164,000"}}));
  // The limit is inclusive: 484 is the smallest width that puts the two parts side by side.
  EXPECT_TRUE(profile_side_by_side(484));
  EXPECT_FALSE(profile_side_by_side(483));
}

}  // namespace
}  // namespace vek::app::security
