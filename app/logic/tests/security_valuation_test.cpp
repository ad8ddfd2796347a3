#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/holdings/holdings_rows.h"
#include "app/logic/pages/security/drawer_sections.h"
#include "app/logic/pages/security/header_stats.h"
#include "app/logic/pages/security/key_stats.h"
#include "app/logic/pages/security/research/ev_bridge.h"
#include "app/logic/pages/security/research/valuation_row.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/logic/pages/security/valuation/panel.h"
#include "app/logic/pages/security/valuation/view_model.h"
#include "app/logic/pages/tags/modules/comparables.h"
#include "app/logic/window/peers/comparison.h"
#include "core/money_fmt.h"

namespace vek::app::security::valuation {
namespace {

using core::dec;
using core::Decimal;
using core::FundamentalPeriod;
using core::PeriodFreq;
using core::fundamentals::with_current_multiples;
using namespace std::chrono;

core::Date ymd(int y, unsigned m, unsigned d) { return year(y) / month(m) / day(d); }

core::PriceBar bar(core::Date d, const char* close) {
  core::PriceBar b;
  b.security_id = core::SecurityId("ACME");
  b.ts = core::Instant(sys_days(d) + hours(21));
  b.close = dec(close);
  return b;
}

// Net income 10, revenue 100, equity 50, ten diluted shares, debt 20 and cash 5.
FundamentalPeriod period(PeriodFreq freq, core::Date end,
                         core::PeriodSource source = core::PeriodSource::Edgar) {
  FundamentalPeriod p;
  p.symbol = "ACME";
  p.freq = freq;
  p.period_end = end;
  p.revenue = dec("100");
  p.net_income = dec("10");
  p.ebitda = dec("25");
  p.total_equity = dec("50");
  p.shares_diluted = dec("10");
  p.total_debt = dec("20");
  p.cash_and_equivalents = dec("5");
  p.source = source;
  p.accession = "0000320193-24-000010";
  return p;
}

// Month-start bars from January 2019, the price rising by one a month from 10.
std::vector<core::PriceBar> monthly_bars(int months) {
  std::vector<core::PriceBar> out;
  for (int i = 0; i < months; ++i) {
    const year_month ym = year(2019) / January + std::chrono::months(i);
    out.push_back(bar(ym / day(2), std::to_string(10 + i).c_str()));
  }
  return out;
}

struct Fixture {
  PeriodsBySymbol periods;
  OverviewsBySymbol overviews;
  std::vector<core::PriceBar> bars;
  ValuationInputs in() const {
    ValuationInputs v;
    v.symbol = "acme";
    v.periods = &periods;
    v.overviews = &overviews;
    v.bars_symbol = "ACME";
    v.bars = bars;
    v.cik = 320193;
    v.window = core::ValuationWindow::Max;
    return v;
  }
};

TEST(ValuationTexts, KeysAndOrdinals) {
  for (const char* key : {"pe", "", "PE_LTM", "pe_ltm"})
    EXPECT_EQ(selected_multiple(key), core::MultipleKind::PeLtm) << key;
  EXPECT_EQ(selected_multiple("tev_ebitda"), core::MultipleKind::TevEbitda);
  const std::vector<std::pair<uint32_t, const char*>> ordinals = {
      {0, "th"},  {1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"},  {12, "th"},
      {13, "th"}, {21, "st"}, {22, "nd"}, {23, "rd"}, {91, "st"}, {100, "th"}, {112, "th"}};
  for (const auto& [n, suffix] : ordinals) EXPECT_EQ(ordinal_suffix(n), suffix) << n;
  EXPECT_EQ(window_label(core::ValuationWindow::Y10), "10Y");
  EXPECT_EQ(window_label(core::ValuationWindow::Max), "Max");
}

TEST(ValuationView, HistoryStatsAndSentence) {
  Fixture f;
  f.periods["ACME"] = {period(PeriodFreq::Annual, ymd(2018, 12, 31))};
  f.bars = monthly_bars(60);
  const ValuationView v = build_view(f.in());
  ASSERT_TRUE(v.has_fundamentals);
  // Market cap = price × 10 shares over net income 10: the P/E is the price.
  ASSERT_EQ(v.history.size(), 60u);
  EXPECT_EQ(v.history.front().second, dec("10"));
  ASSERT_EQ(v.stats.size(), 5u);
  const MultipleHistoryRow& pe = v.stats[0];
  EXPECT_EQ(pe.label, "P/E");
  EXPECT_EQ(pe.current, dec("69"));
  EXPECT_EQ(pe.percentile_rank, 100u);
  ASSERT_TRUE(pe.derivation);
  // The current value is not among its own samples: 60 points count 59.
  EXPECT_EQ(pe.derivation->formula, "69.0× sits at the 100th percentile of 59 samples in the Max window");
  ASSERT_EQ(pe.derivation->inputs.size(), 3u);
  EXPECT_EQ(pe.derivation->inputs[1].name, "Median");
  // TEV/Revenue = (price × 10 + 20 − 5) ÷ 100.
  EXPECT_EQ(v.stats[1].current, dec("6.9").checked_add(dec("0.15")));

  // A window keeps the last twelve months' samples.
  ValuationInputs one = f.in();
  one.window = core::ValuationWindow::Y1;
  EXPECT_EQ(build_view(one).history.size(), 13u);
  EXPECT_EQ(build_view(one).window_label, "1Y");
}

TEST(ValuationView, EdgeCases) {
  Fixture f;
  f.periods["ACME"] = {period(PeriodFreq::Annual, ymd(2018, 12, 31))};
  // One point: a current value without a percentile, a sentence or cells.
  f.bars = {bar(ymd(2019, 3, 1), "20")};
  ValuationView v = build_view(f.in());
  EXPECT_EQ(v.stats[0].current, dec("20"));
  EXPECT_FALSE(v.stats[0].percentile_rank);
  EXPECT_FALSE(v.stats[0].derivation);

  // Bars on 2, 3 and 31 January and 1 February: samples 2 January and 1 February.
  f.bars = {bar(ymd(2019, 1, 2), "10"), bar(ymd(2019, 1, 3), "11"), bar(ymd(2019, 1, 31), "12"),
            bar(ymd(2019, 2, 1), "13")};
  v = build_view(f.in());
  ASSERT_EQ(v.history.size(), 2u);
  EXPECT_EQ(v.history[0].first, ymd(2019, 1, 2));
  EXPECT_EQ(v.history[1].first, ymd(2019, 2, 1));

  // Another symbol's bars (the page switching securities): no history and no bridge.
  ValuationInputs other = f.in();
  other.bars_symbol = "OTHER";
  v = build_view(other);
  EXPECT_TRUE(v.history.empty());
  EXPECT_FALSE(v.bridge);
  EXPECT_TRUE(v.has_fundamentals);

  // No periods at all.
  Fixture empty;
  EXPECT_FALSE(build_view(empty.in()).has_fundamentals);
}

// The header, the key stats and this module show one P/E, EV/EBITDA and P/S. The P/E is the
// company overview's, which every other page and the agent read, where it states one (the
// statements fill it in where it states none, as they do EV/EBITDA and P/S here).
TEST(ValuationView, TheHeaderKeyStatsAndModuleShowOneFigureForEachMultiple) {
  Fixture f;
  f.periods["ACME"] = {period(PeriodFreq::Annual, ymd(2018, 12, 31))};
  f.bars = monthly_bars(60);
  const ValuationView statements = build_view(f.in());
  ASSERT_EQ(statements.stats[0].current, dec("69"));
  const auto periods = std::make_shared<const PeriodsBySymbol>(f.periods);
  const core::Date today = ymd(2023, 12, 29);
  struct Case {
    const char* what;
    std::optional<const char*> provider_pe;
    const char* pe;
  };
  for (const Case& c : {Case{"the overview states none", std::nullopt, "69.0\u00d7"},
                        Case{"the overview's figure, a little off the statements'", "68.50", "68.5\u00d7"}}) {
    SCOPED_TRACE(c.what);
    state::SecurityResearch research;
    research.overview = core::CompanyOverview{};
    research.overview->symbol = "ACME";
    if (c.provider_pe) research.overview->pe_ratio = dec(*c.provider_pe);
    research.prices = f.bars;
    Fixture with = f;
    with.overviews["ACME"] = *research.overview;
    const ValuationView v = build_view(with.in());
    const core::CompanyOverview current =
        with_current_multiples(*research.overview, research.prices, f.periods.at("ACME"));
    EXPECT_EQ(current.pe_ratio, v.stats[0].current);
    EXPECT_EQ(current.ev_to_ebitda, v.stats[2].current);
    EXPECT_EQ(current.price_to_sales, v.stats[4].current);
    EXPECT_EQ(v.history, statements.history) << "the history stays the statements'";

    const SecurityRef ref{"acme", "", std::nullopt};
    StatTexts header = header_stat_values(ref, &current, f.periods.at("ACME"), today);
    EXPECT_EQ(header["pe"], c.pe);
    EXPECT_EQ(header["ev_ebitda"], "28.2\u00d7");
    const KeyStatsSnapshot keys = key_stats_snapshot(ref, &research, periods);
    ASSERT_TRUE(keys.overview);
    const auto sections = key_stat_sections(*keys.overview, keys.periods.get());
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections[0].rows[1], (std::pair<std::string, std::string>{"P/E", c.pe}));
    EXPECT_EQ(sections[0].rows[3], (std::pair<std::string, std::string>{"P/S", "6.9\u00d7"}));

    // The drawer's metrics and its valuation gauge read the same P/E.
    state::PositionDetail held;
    held.security_id = "sec-ACME";
    held.ticker = "ACME";
    held.bars = f.bars;
    const auto metrics = company_overview_key(held, &*research.overview, periods);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->pe_ratio, current.pe_ratio);
    const auto gauge = valuation_history_key(held, &*research.overview, periods);
    ASSERT_TRUE(gauge);
    EXPECT_EQ(gauge->histories.at(0).label, "P/E");
    EXPECT_EQ(gauge->histories.at(0).current, current.pe_ratio);
  }

  // Without statements, or with statements that cannot price it, the provider's figure stands.
  core::CompanyOverview provider;
  provider.symbol = "ACME";
  provider.pe_ratio = dec("12.00");
  EXPECT_EQ(with_current_multiples(provider, f.bars, {}).pe_ratio, dec("12.00"));
  EXPECT_EQ(with_current_multiples(provider, {}, f.periods.at("ACME")).pe_ratio, dec("12.00"));
  core::CompanyOverview silent;
  silent.symbol = "ACME";
  struct Unpriced {
    const char* what;
    void (*drop)(FundamentalPeriod&);
  };
  for (const Unpriced& u :
       {Unpriced{"no share count", [](FundamentalPeriod& p) { p.shares_diluted.reset(); }},
        Unpriced{"no net income", [](FundamentalPeriod& p) { p.net_income.reset(); }}}) {
    std::vector<FundamentalPeriod> periods = f.periods.at("ACME");
    for (FundamentalPeriod& p : periods) u.drop(p);
    EXPECT_FALSE(with_current_multiples(silent, f.bars, periods).pe_ratio) << u.what;
    const core::CompanyOverview shown = with_current_multiples(provider, f.bars, periods);
    EXPECT_EQ(shown.pe_ratio, dec("12.00")) << u.what;
    const SecurityRef ref{"acme", "", std::nullopt};
    EXPECT_EQ(header_stat_values(ref, &shown, periods, today)["pe"], "12.0\u00d7") << u.what;
  }

  // A loss in the latest statements and an overview stating no P/E: no P/E now, in the module
  // and above it alike, though earlier months had one.
  Fixture loss = f;
  FundamentalPeriod later = period(PeriodFreq::Annual, ymd(2021, 12, 31));
  later.net_income = dec("-10");
  loss.periods["ACME"].push_back(later);
  const ValuationView lossy = build_view(loss.in());
  EXPECT_FALSE(lossy.history.empty()) << "the profitable years stay in the history";
  EXPECT_FALSE(lossy.stats[0].current);
  EXPECT_FALSE(lossy.stats[0].percentile_rank);
  EXPECT_FALSE(with_current_multiples(silent, f.bars, loss.periods.at("ACME")).pe_ratio);
}

// One company's P/E, EV/EBITDA and P/S read alike wherever they show: its own header, key
// stats, valuation module and positions drawer, its row in another security's peer table, the
// Holdings column and a tag's comps table. A figure the overview states is the one shown, the
// statements' history beside it; only where it states none do the statements (four quarters
// summed, else the last annual) give it, and then on the company's own views alone, the others
// having no bars to price it with.
TEST(ValuationView, EveryViewOfACompanyShowsOneFigureForEachMultiple) {
  const std::vector<core::PriceBar> bars = monthly_bars(60);  // last close 69
  const core::Date today = ymd(2023, 12, 29);
  const auto quarters = [] {
    // Four quarters of revenue 40 and EBITDA 6 after an older annual period: 690 + 20 - 5
    // over 24 and 690 over 160, where one quarter alone would give four times as much.
    std::vector<FundamentalPeriod> out = {period(PeriodFreq::Annual, ymd(2021, 12, 31))};
    for (const core::Date end : {ymd(2022, 12, 31), ymd(2023, 3, 31), ymd(2023, 6, 30), ymd(2023, 9, 30)}) {
      FundamentalPeriod q = period(PeriodFreq::Quarterly, end);
      q.revenue = dec("40");
      q.ebitda = dec("6");
      q.net_income = dec("2.5");
      out.push_back(q);
    }
    return out;
  };
  struct Case {
    const char* what;
    std::vector<FundamentalPeriod> periods;
    bool stated;  // the overview states P/E 68.50, EV/EBITDA 11.77 and P/S 3.48
    core::Currency currency;
    std::array<const char*, 3> shown;  // P/E, EV/EBITDA, P/S
  };
  const Case cases[] = {
      {"stated, over statements that disagree",
       {period(PeriodFreq::Annual, ymd(2018, 12, 31))},
       true,
       core::Currency::USD,
       {"68.5\u00d7", "11.8\u00d7", "3.5\u00d7"}},
      {"stated, without statements",
       {},
       true,
       core::Currency::USD,
       {"68.5\u00d7", "11.8\u00d7", "3.5\u00d7"}},
      {"stated, a company quoted in another currency",
       quarters(),
       true,
       core::Currency::CAD,
       {"68.5\u00d7", "11.8\u00d7", "3.5\u00d7"}},
      {"none stated: the last annual period",
       {period(PeriodFreq::Annual, ymd(2018, 12, 31))},
       false,
       core::Currency::USD,
       {"69.0\u00d7", "28.2\u00d7", "6.9\u00d7"}},
      {"none stated: the last four quarters summed",
       quarters(),
       false,
       core::Currency::USD,
       {"69.0\u00d7", "29.4\u00d7", "4.3\u00d7"}},
  };
  const auto text = [](const std::optional<Decimal>& v) {
    return v ? core::money_fmt::multiple_text(*v) : std::string("\u2014");
  };
  const SecurityRef ref{"acme", "", std::nullopt};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::CompanyOverview provider;
    provider.symbol = "ACME";
    provider.currency = c.currency;
    if (c.stated) {
      provider.pe_ratio = dec("68.50");
      provider.ev_to_ebitda = dec("11.77");
      provider.price_to_sales = dec("3.48");
    }
    Fixture f;
    f.bars = bars;
    if (!c.periods.empty()) f.periods["ACME"] = c.periods;
    f.overviews["ACME"] = provider;
    const auto periods = std::make_shared<const PeriodsBySymbol>(f.periods);
    state::SecurityResearch research;
    research.overview = provider;
    research.prices = bars;

    // The company's own page: header, key stats and the valuation module's current values.
    const core::CompanyOverview current = with_current_multiples(provider, bars, c.periods);
    StatTexts header = header_stat_values(ref, &current, c.periods, today);
    EXPECT_EQ(header["pe"], c.shown[0]);
    EXPECT_EQ(header["ev_ebitda"], c.shown[1]);
    const KeyStatsSnapshot keys = key_stats_snapshot(ref, &research, periods);
    ASSERT_TRUE(keys.overview);
    std::map<std::string, std::string> key_rows;
    const auto sections = key_stat_sections(*keys.overview, keys.periods.get());
    for (const auto& [label, value] : sections.at(0).rows) key_rows[label] = value;
    EXPECT_EQ(key_rows["P/E"], c.shown[0]);
    EXPECT_EQ(key_rows["EV/EBITDA"], c.shown[1]);
    EXPECT_EQ(key_rows["P/S"], c.shown[2]);
    if (!c.periods.empty()) {
      const ValuationView module = build_view(f.in());
      EXPECT_EQ(text(module.stats[0].current), c.shown[0]);
      EXPECT_EQ(text(module.stats[2].current), c.shown[1]);
      EXPECT_EQ(text(module.stats[4].current), c.shown[2]);
      // One name for each figure: the module's rows are named as the key stats rows are.
      for (size_t k : {0, 2, 4})
        EXPECT_EQ(key_rows[module.stats[k].label], text(module.stats[k].current)) << k;
      Fixture bare = f;
      bare.overviews.clear();
      EXPECT_EQ(module.history, build_view(bare.in()).history) << "the history stays the statements'";
    }

    // The positions drawer's metrics and its valuation gauges.
    state::PositionDetail held;
    held.security_id = "sec-ACME";
    held.ticker = "ACME";
    held.bars = bars;
    const auto metrics = company_overview_key(held, &provider, periods);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(text(metrics->pe_ratio), c.shown[0]);
    EXPECT_EQ(text(metrics->ev_to_ebitda), c.shown[1]);
    EXPECT_EQ(text(metrics->price_to_sales), c.shown[2]);
    if (const auto gauges = valuation_history_key(held, &provider, periods)) {
      ASSERT_EQ(gauges->histories.size(), 3u);
      for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(text(gauges->histories[k].current), c.shown[k]) << k;
        EXPECT_EQ(key_rows[gauges->histories[k].label], c.shown[k]) << "named as the key stats name it";
      }
    } else {
      EXPECT_TRUE(c.periods.empty()) << "statements give the drawer its gauges";
    }

    // Views of many companies read the overview: they agree wherever it states the figures.
    if (!c.stated) continue;
    const auto overviews = std::make_shared<const std::map<std::string, core::CompanyOverview>>(
        std::map<std::string, core::CompanyOverview>{{"ACME", provider}});
    EXPECT_EQ(text(holdings::research_value(config::HoldingsColumn::Pe, "acme", overviews, {})), c.shown[0]);
    EXPECT_EQ(text(holdings::research_value(config::HoldingsColumn::EvEbitda, "acme", overviews, {})),
              c.shown[1]);

    peers::ComparisonInputs other;
    other.selected = "OTHER";
    other.sets["OTHER"] = state::PeerSetChoice{state::PeerSetChoice::Kind::AdHoc, "", {"ACME"}};
    auto page = std::make_shared<state::SecurityResearch>();
    page->overview = core::CompanyOverview{};
    page->overview->symbol = "OTHER";
    other.research = page;
    other.overviews = overviews;
    other.periods = periods;
    other.selections.tmpl = core::CompTemplate::TradingMultiples;
    const peers::PeersState peer_table = peers::comparison_of(other);
    const std::optional<tags::TagComps> tag_table = tags::tag_comps(
        {"ACME"}, overviews, periods, tags::CompsChoice{core::CompTemplate::TradingMultiples});
    ASSERT_TRUE(peer_table.table);
    ASSERT_TRUE(tag_table);
    for (const core::CompTable* table : {&*peer_table.table, &tag_table->table}) {
      const auto row = std::find_if(table->rows.begin(), table->rows.end(),
                                    [](const core::CompRow& r) { return r.ticker == "ACME"; });
      ASSERT_NE(row, table->rows.end());
      const auto cell = [&](const char* column) {
        const auto at = std::find(table->columns.begin(), table->columns.end(), column);
        return text(row->cells.at(static_cast<size_t>(at - table->columns.begin())).value);
      };
      EXPECT_EQ(cell("P/E"), c.shown[0]);
      EXPECT_EQ(cell("EV/EBITDA"), c.shown[1]);
      EXPECT_EQ(cell("P/S"), c.shown[2]);
    }
  }
}

// The EPS beside the P/E is the one the P/E divides the price by: the overview's own beside
// its P/E; where the overview states no P/E, the statements' trailing net income over the same
// diluted shares, over a provider EPS that disagrees with them.
TEST(ValuationView, TheHeadersEpsIsTheOneItsPeDividesBy) {
  const std::vector<core::PriceBar> bars = monthly_bars(60);  // last close 69
  const core::Date today = ymd(2023, 12, 29);
  const SecurityRef ref{"acme", "", std::nullopt};
  const auto quarter = [](core::Date end, const char* net) {
    FundamentalPeriod q = period(PeriodFreq::Quarterly, end);
    q.net_income = dec(net);
    return q;
  };
  struct Case {
    const char* what;
    std::vector<FundamentalPeriod> periods;
    const char* pe;
    const char* eps;
  };
  const Case cases[] = {
      {"one annual period", {period(PeriodFreq::Annual, ymd(2018, 12, 31))}, "69.0\u00d7", "$1.00"},
      {"the last four quarters, not the older fifth",
       {period(PeriodFreq::Annual, ymd(2021, 12, 31)), quarter(ymd(2022, 3, 31), "90"),
        quarter(ymd(2022, 6, 30), "5"), quarter(ymd(2022, 9, 30), "6"), quarter(ymd(2022, 12, 31), "7"),
        quarter(ymd(2023, 3, 31), "12")},
       "23.0\u00d7",
       "$3.00"},
      {"a trailing loss: no P/E, the loss per share",
       {[] {
         FundamentalPeriod p = period(PeriodFreq::Annual, ymd(2022, 12, 31));
         p.net_income = dec("-25");
         return p;
       }()},
       "\u2014",
       "-$2.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::CompanyOverview provider;
    provider.symbol = "ACME";
    provider.eps = dec("-63.89");
    const core::CompanyOverview current = with_current_multiples(provider, bars, c.periods);
    StatTexts header = header_stat_values(ref, &current, c.periods, today);
    EXPECT_EQ(header["pe"], c.pe);
    EXPECT_EQ(header["eps"], c.eps);
    if (current.pe_ratio) {
      ASSERT_TRUE(current.eps);
      EXPECT_EQ(*current.pe_ratio * *current.eps, dec("69")) << "price over EPS is the P/E";
    }
  }

  // The overview's P/E keeps its own EPS beside it (XAAU: 360.32 ÷ 0.53 = 679.85, where the
  // statements' exact trailing EPS 0.5318 would give 677.56), and so does an overview alone.
  core::CompanyOverview provider;
  provider.symbol = "ACME";
  provider.pe_ratio = dec("679.85");
  provider.eps = dec("0.53");
  const core::CompanyOverview current = with_current_multiples(provider, bars, cases[1].periods);
  EXPECT_EQ(current.pe_ratio, dec("679.85"));
  EXPECT_EQ(current.eps, dec("0.53"));
  provider.pe_ratio.reset();
  provider.eps = dec("6.43");
  EXPECT_EQ(with_current_multiples(provider, bars, {}).eps, dec("6.43"));
}

TEST(ValuationView, BridgeCaptionsAndPeriodChoice) {
  Fixture f;
  f.bars = monthly_bars(3);
  // Only annual periods: the latest annual one, EDGAR, linked.
  f.periods["ACME"] = {period(PeriodFreq::Annual, ymd(2017, 12, 31)),
                       period(PeriodFreq::Annual, ymd(2018, 12, 31))};
  ValuationView v = build_view(f.in());
  ASSERT_TRUE(v.bridge);
  EXPECT_EQ(v.bridge->caption, "10-K · Dec 31, 2018 · EDGAR");
  EXPECT_EQ(v.bridge->link,
            std::optional<std::string>("https://www.sec.gov/Archives/edgar/data/320193/000032019324000010/"
                                       "0000320193-24-000010-index.htm"));
  EXPECT_EQ(v.bridge->bridge.tev, dec("12").checked_mul(dec("10"))->checked_add(dec("15")));
  EXPECT_EQ(v.bridge->currency, core::Currency::USD);
  // A quarterly period dated before the latest annual one still gives the bridge.
  f.periods["ACME"].push_back(period(PeriodFreq::Quarterly, ymd(2018, 9, 30), core::PeriodSource::Yahoo));
  v = build_view(f.in());
  ASSERT_TRUE(v.bridge);
  EXPECT_EQ(v.bridge->caption, "latest 10-Q period (Sep 30, 2018)");
  EXPECT_FALSE(v.bridge->link);
  f.periods["ACME"] = {period(PeriodFreq::Annual, ymd(2023, 12, 31), core::PeriodSource::Yahoo)};
  EXPECT_EQ(build_view(f.in()).bridge->caption, "latest annual period (Dec 31, 2023)");
  // Without a CIK the EDGAR caption stays and the link goes.
  f.periods["ACME"] = {period(PeriodFreq::Annual, ymd(2018, 12, 31))};
  ValuationInputs no_cik = f.in();
  no_cik.cik.reset();
  EXPECT_FALSE(build_view(no_cik).bridge->link);
}

TEST(ValuationPanel, EachMultipleColumnOfThePeriodTableReadsOnePrecision) {
  const auto period = [](const char* label, std::array<const char*, 5> values) {
    PeriodMultiplesRow r;
    r.label = label;
    for (size_t k = 0; k < values.size(); ++k)
      if (values[k]) r.values[k] = dec(values[k]);
    return r;
  };
  const std::vector<PeriodMultiplesRow> rows = {period("FY23", {"12", "6.95", nullptr, "0.5", "-1"}),
                                                period("FY24", {"15.25", "7", "8", "1.5", "2"})};
  const components::MiniTable table = period_table(rows, nullptr);
  ASSERT_EQ(table.rows.size(), 2u);
  const auto texts = [&](size_t r) {
    std::vector<std::string> out;
    for (const auto& c : table.rows[r].cells) out.push_back(c.text);
    return out;
  };
  // 6.95 reads 7.0 as 7 does.
  EXPECT_EQ(texts(0), (std::vector<std::string>{"12.0\u00d7", "7.0\u00d7", "\u2014", "0.5\u00d7", "n/m"}));
  EXPECT_EQ(texts(1),
            (std::vector<std::string>{"15.2\u00d7", "7.0\u00d7", "8.0\u00d7", "1.5\u00d7", "2.0\u00d7"}));
}

TEST(ValuationView, PeriodRowsAndRelatedCompanies) {
  Fixture f;
  f.bars = monthly_bars(24);
  f.periods["ACME"] = {period(PeriodFreq::Annual, ymd(2019, 12, 31)),
                       period(PeriodFreq::Quarterly, ymd(2020, 3, 31)),
                       period(PeriodFreq::Annual, ymd(2020, 12, 31), core::PeriodSource::Yahoo)};
  ValuationView v = build_view(f.in());
  ASSERT_EQ(v.period_rows.size(), 2u);
  EXPECT_EQ(v.period_rows[0].label, "FY19");
  EXPECT_TRUE(v.period_rows[0].link);
  EXPECT_EQ(v.period_rows[1].label, "FY20");
  EXPECT_FALSE(v.period_rows[1].link);
  ValuationInputs quarterly = f.in();
  quarterly.annual = false;
  v = build_view(quarterly);
  ASSERT_EQ(v.period_rows.size(), 1u);
  EXPECT_EQ(v.period_rows[0].label, "Mar 2020");

  // Related companies: their own P/E, and a P/B from a negative equity.
  core::CompanyOverview subject;
  subject.symbol = "ACME";
  subject.related = {{"peer", "Peer", std::nullopt, core::Currency::USD, std::nullopt},
                     {"GONE", "Gone", std::nullopt, core::Currency::USD, std::nullopt}};
  f.overviews["ACME"] = subject;
  core::CompanyOverview peer;
  peer.symbol = "PEER";
  peer.pe_ratio = dec("20");
  peer.market_cap = dec("100");
  peer.fetched_at = core::Instant(sys_days(ymd(2021, 1, 15)));
  f.overviews["PEER"] = peer;
  FundamentalPeriod negative = period(PeriodFreq::Annual, ymd(2020, 12, 31));
  negative.symbol = "PEER";
  negative.total_equity = dec("-25");
  f.periods["PEER"] = {negative};
  v = build_view(f.in());
  EXPECT_EQ(v.stats[0].related_median, dec("20"));
  ASSERT_TRUE(v.stats[0].vs_related);
  EXPECT_EQ(v.stats[3].related_median, dec("-4"));
  // TEV/Revenue from its trailing figures: (100 + 20 − 5) ÷ 100.
  EXPECT_EQ(v.stats[1].related_median, dec("1.15"));
  EXPECT_FALSE(v.stats[2].related_median);
}

}  // namespace
}  // namespace vek::app::security::valuation

namespace vek::app::security::research {
namespace {

using core::dec;

TEST(ValuationRow, ValueTextsPeerLineAndDot) {
  valuation::MultipleHistoryRow row;
  row.label = "P/E";
  EXPECT_EQ(history_value_text(row, "5Y", 1), "—");
  row.percentile_rank = 62;
  // No current value: the dash, the dot still placed at the rank.
  EXPECT_EQ(history_value_text(row, "5Y", 1), "—");
  EXPECT_EQ(dot_percent(row), 62.0);
  row.current = dec("23.45");
  EXPECT_EQ(history_value_text(row, "5Y", 1), "23.4× · 62nd pct of 5Y");
  row.percentile_rank.reset();
  EXPECT_EQ(history_value_text(row, "5Y", 1), "23.4×");
  EXPECT_FALSE(dot_percent(row));
  EXPECT_FALSE(related_median_text(row, 1));
  row.related_median = dec("12.34");
  EXPECT_EQ(related_median_text(row, 1), "Peer median 12.3×");
}

TEST(ValuationRow, TheListsMultiplesShareOnePrecision) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> rows;  // current, related median
    std::vector<std::string> values;
    std::vector<std::string> medians;
  };
  const std::vector<Case> cases = {
      {"a related median sets the places too",
       {{"6", "19.8"}, {"12", nullptr}, {"-3", nullptr}},
       {"6.0×", "12.0×", "n/m"},
       {"Peer median 19.8×", "", ""}},
      {"whole values keep their place",
       {{"6", "14"}, {nullptr, "8.0"}},
       {"6.0×", "—"},
       {"Peer median 14.0×", "Peer median 8.0×"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<valuation::MultipleHistoryRow> rows;
    for (const auto& [current, median] : c.rows) {
      valuation::MultipleHistoryRow r;
      if (current) r.current = dec(current);
      if (median) r.related_median = dec(median);
      rows.push_back(r);
    }
    const uint32_t places = history_places(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(history_value_text(rows[i], "5Y", places), c.values[i]);
      EXPECT_EQ(related_median_text(rows[i], places).value_or(""), c.medians[i]);
    }
  }
}

TEST(EvBridge, RowsDerivationAndShareCounts) {
  for (const auto& [shares, text] :
       std::vector<std::pair<const char*, const char*>>{{"15234000000", "15.23B"},
                                                        {"2345678", "2.35M"},
                                                        {"987", "987"},
                                                        {"999.5", "1,000"},
                                                        {"998.5", "998"}})
    EXPECT_EQ(share_count_text(dec(shares)), text) << shares;
  valuation::BridgeView b;
  b.caption = "latest 10-Q period (Mar 31, 2024)";
  b.bridge = {dec("187.3"),
              dec("15234000000"),
              dec("2853388200000"),
              std::nullopt,
              dec("61555000000"),
              dec("2791833200000"),
              core::Date(std::chrono::year(2024) / 3 / 31)};
  b.price_date = core::Date(std::chrono::year(2024) / 5 / 2);
  const core::Derivation d = ev_bridge_derivation(b);
  EXPECT_EQ(d.label, "Enterprise Value Bridge");
  ASSERT_EQ(d.inputs.size(), 4u);
  EXPECT_EQ(d.inputs[0].value, "187.30");
  EXPECT_EQ(d.inputs[0].as_of, "2024-05-02");
  EXPECT_EQ(d.inputs[2].value, "n/a");
  EXPECT_EQ(d.inputs[1].source, b.caption);
  const std::vector<EvRow> rows = ev_rows(b);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[1].shares, "15.23B");
  EXPECT_FALSE(rows[3].amount);  // no total debt: "n/a"
  EXPECT_EQ(rows[4].op, "−");
  EXPECT_FALSE(rows[1].link);
  EXPECT_EQ(rows[0].source, "price feed");
  EXPECT_TRUE(rows[2].source.empty());
}

}  // namespace
}  // namespace vek::app::security::research
