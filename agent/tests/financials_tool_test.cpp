// get_financials over small hand-made fundamentals: argument refusals, the statement,
// growth and margin views with their cuts, the multiples with their band and bridge,
// staleness, and one failing view beside the others; and the shared derivation helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/tests/company_research.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tools/current_multiples.h"
#include "agent/tools/financials.h"
#include "core/datetime.h"

namespace vek::agent::testing {
namespace {

using namespace std::chrono_literals;
using tools::GetFinancialsParams;

// The ticker is set first and the callback runs after it, so whatever the callback leaves alone
// keeps the default of GetFinancialsParams. As the tests below show, those defaults ask for annual
// figures and include the statements view.
template <class Set>
GetFinancialsParams financials_params(const std::string& ticker, Set set) {
  GetFinancialsParams p;
  p.ticker = ticker;
  set(p);
  return p;
}
GetFinancialsParams financials_params(const std::string& ticker) {
  return financials_params(ticker, [](auto&) {});
}

// The present is passed into get_financials_body instead of being read from the clock, so the
// staleness results do not depend on the day the tests run.
const vek::core::Instant kNow = *vek::core::parse_rfc3339("2025-03-01T12:00:00Z");

// symbol, freq, end, revenue, net income, shares, debt, cash, source, accession
std::string period_row(const std::string& symbol, const std::string& freq, const std::string& end,
                       const std::string& revenue, const std::string& net_income = "NULL",
                       const std::string& shares = "NULL", const std::string& debt = "NULL",
                       const std::string& cash = "NULL", const std::string& source = "yahoo",
                       const std::string& accession = "NULL") {
  // Revenue, net income, shares, debt, cash and accession are SQL fragments: the caller supplies
  // either the bare word NULL or a value with its own quotes, while symbol, freq, end and source
  // are quoted here. Gross profit repeats revenue, which makes the gross margin exactly 1.
  // Operating income 30 and depreciation 5 are fixed, and no EBITDA is stored, so a derived EBITDA
  // is 35.
  return "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, revenue, gross_profit, "
         "net_income, shares_diluted, total_debt, cash_and_equivalents, total_equity, operating_income, "
         "dep_amort, source, accession, fetched_at) VALUES ('" +
         symbol + "', '" + freq + "', '" + end + "', 'P" + end.substr(0, 4) + "', " + revenue + ", " +
         revenue + ", " + net_income + ", " + shares + ", " + debt + ", " + cash + ", '500', '30', '5', '" +
         source + "', " + accession + ", '2025-01-01T00:00:00Z')";
}

// Turns a plain value into the quoted fragment period_row expects. Nothing is escaped, so the
// value may not contain an apostrophe.
std::string quoted(const std::string& v) { return "'" + v + "'"; }

// Revenue doubling every year from 50 (2018) to 3200 (2024).
std::vector<std::string> doubling_company() {
  // Net income stays at 10 while revenue doubles, so a growth rate taken from the wrong line would
  // not match the expected figures.
  std::vector<std::string> rows;
  int revenue = 50;
  for (int year = 2018; year <= 2024; ++year, revenue *= 2)
    rows.push_back(period_row("DBL", "annual", std::to_string(year) + "-12-31",
                              quoted(std::to_string(revenue)), quoted("10")));
  return rows;
}

TEST(GetFinancials, RefusesBadArgumentsAndUnknownCompanies) {
  ReadOnlyDb db;
  db.exec_all(doubling_company());
  // QTR has quarterly rows but no annual one, which separates a known company without the asked
  // frequency (InvalidParams) from a company with no rows at all (NotFound).
  db.exec(period_row("QTR", "quarterly", "2024-03-31", "'10'"));
  struct Case {
    GetFinancialsParams params;
    ErrorCode code;
    std::string message;
  };
  // The messages quote the ticker in its normalised form, so "qtr" comes back as QTR, but quote a
  // refused freq or view as it was given. View names are matched by case: "Growth" is refused. An
  // empty freq is an error as well and does not fall back to the default.
  const std::vector<Case> cases = {
      {financials_params("  "), ErrorCode::InvalidParams, "ticker must not be empty"},
      {financials_params("DBL", [](auto& p) { p.freq = "weekly"; }), ErrorCode::InvalidParams,
       "invalid freq 'weekly', expected annual, quarterly, or ttm"},
      {financials_params("DBL", [](auto& p) { p.freq = ""; }), ErrorCode::InvalidParams,
       "invalid freq '', expected annual, quarterly, or ttm"},
      {financials_params("DBL", [](auto& p) { p.view = std::vector<std::string>{"Growth"}; }),
       ErrorCode::InvalidParams,
       "unknown view value 'Growth'; accepted: statements, growth, margins, multiples"},
      {financials_params("NOPE"), ErrorCode::NotFound,
       "no fundamentals on file for 'NOPE'. Vek syncs statement history for held and tagged securities; add "
       "NOPE to a tag to have it swept."},
      {financials_params("qtr"), ErrorCode::InvalidParams,
       "no annual history on file for 'QTR'; try freq=annual"},
      {financials_params("DBL", [](auto& p) { p.freq = "ttm"; }), ErrorCode::InvalidParams,
       "no quarterly history on file for 'DBL'; try freq=annual"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto out = tools::get_financials_body(db.pool(), c.params, kNow);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().code, c.code);
    EXPECT_EQ(out.error().message, c.message);
  }
}

TEST(GetFinancials, GrowthRatesUseTheWholeHistoryWhileSeriesAreCut) {
  ReadOnlyDb db;
  db.exec_all(doubling_company());
  // Holds the rate from the first pass, which sees all seven years, so the second pass with its
  // cut series can be compared with it.
  std::optional<vek::core::Decimal> cagr_5y_of_full_window;
  // The order matters: 40 exceeds the seven stored years and cuts nothing, so the reference rate
  // is taken before the pass that keeps two periods.
  for (uint32_t periods : {40u, 2u}) {
    auto out = tools::get_financials_body(
        db.pool(),
        financials_params(" dbl ",
                          [&](auto& p) {
                            p.periods = periods;
                            // Blanks and case in freq are forgiven here, in contrast to the view
                            // names.
                            p.freq = " Annual";
                            // One metric list serves two views: revenue selects a growth line and
                            // gross_margin a margin line, so each view ends up with a single
                            // entry.
                            p.metrics = std::vector<std::string>{"revenue", "gross_margin"};
                            // Asked for in reverse, the views are still reported in the fixed
                            // order statements, growth, margins.
                            p.view = std::vector<std::string>{"margins", "growth", "statements"};
                          }),
        kNow);
    ASSERT_TRUE(out.ok()) << out.error().message;
    EXPECT_EQ(out->ticker, "DBL");
    EXPECT_EQ(out->freq.text, "annual");
    // The number of periods is an upper bound, so asking for 40 returns the seven on file.
    const size_t kept = periods == 2 ? 2 : 7;
    EXPECT_EQ(out->periods_returned, kept);
    ASSERT_EQ(out->statements->size(), kept);
    EXPECT_EQ(out->statements->back().revenue->to_string(), "3200");
    ASSERT_EQ(out->growth->size(), 1u);
    const auto& revenue = out->growth->front();
    EXPECT_EQ(revenue.metric, "revenue");
    EXPECT_EQ(revenue.series.size(), kept);
    // Seven years give six yearly changes, as 2018 has no predecessor. Cut to two periods there
    // are still two changes, not one, because the changes are worked out on the whole history and
    // cut afterwards.
    EXPECT_EQ(revenue.yoy.size(), periods == 2 ? 2u : 6u);
    // Rates are fractions, not percentages: (3200 - 1600) / 1600 = 1 means growth of 100 %.
    EXPECT_EQ(revenue.yoy.back().value.to_string(), "1");
    // The five-year rate needs the 2019 figure, which the two-period series no longer shows. From
    // 100 to 3200 is a factor of 32, and with 365.25 days to the year 32^(365.25 / 1827) - 1 gives
    // 0.9994; a 365-day year would give 0.9985.
    ASSERT_TRUE(revenue.cagr_1y && revenue.cagr_3y && revenue.cagr_5y);
    // Doubling yearly over 1,827 days: just under 100 % a year, at four places.
    EXPECT_EQ(revenue.cagr_5y->to_string(), "0.9994");
    if (!cagr_5y_of_full_window) cagr_5y_of_full_window = revenue.cagr_5y;
    EXPECT_EQ(revenue.cagr_5y, cagr_5y_of_full_window);
    ASSERT_EQ(out->margins->size(), 1u);
    EXPECT_EQ(out->margins->front().metric, "gross_margin");
    EXPECT_EQ(out->margins->front().latest->to_string(), "1");
    EXPECT_EQ(out->margins->front().series.size(), kept);
    std::vector<std::string> served;
    for (const auto& v : out->views) served.push_back(v.section);
    EXPECT_EQ(served, (std::vector<std::string>{"statements", "growth", "margins"}));
    // A view that was not asked for is absent, not present and empty.
    EXPECT_FALSE(out->multiples.has_value());
  }
}

TEST(GetFinancials, TtmRollsFourQuartersAndStatementsStayQuarterly) {
  ReadOnlyDb db;
  // Five quarters hold two full windows of four: 10 + 20 + 30 + 40 = 100 ending 2023-12-31, and 20
  // + 30 + 40 + 50 = 140 ending 2024-03-31. The first three quarters get no point, since a partial
  // sum would pass for a year.
  db.exec_all({period_row("QTR", "quarterly", "2023-03-31", "'10'"),
               period_row("QTR", "quarterly", "2023-06-30", "'20'"),
               period_row("QTR", "quarterly", "2023-09-30", "'30'"),
               period_row("QTR", "quarterly", "2023-12-31", "'40'"),
               period_row("QTR", "quarterly", "2024-03-31", "'50'")});
  auto out = tools::get_financials_body(
      db.pool(),
      financials_params("QTR",
                        [](auto& p) {
                          p.freq = "TTM";
                          p.metrics = std::vector<std::string>{"revenue"};
                          p.view = std::vector<std::string>{"statements", "growth"};
                        }),
      kNow);
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(out->freq.text, "ttm");
  EXPECT_EQ(out->statements->size(), 5u);
  // The result as a whole is labelled ttm, but each statement row keeps the frequency of the
  // period it was stored as.
  EXPECT_EQ(out->statements->front().freq.text, "quarterly");
  const auto& series = out->growth->front().series;
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(vek::core::format_date(series[0].date), "2023-12-31");
  EXPECT_EQ(series[0].value.to_string(), "100");
  EXPECT_EQ(series[1].value.to_string(), "140");
}

// ACME: one annual period (net income 100, 10 diluted shares, no debt line, cash 50) and
// five bars sampled at month starts plus the latest; P/E is price / 10.
std::vector<std::string> priced_company() {
  const std::string bar =
      "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) VALUES ";
  // The filing row has to stay last, because a later test takes it with back() to add the filing
  // index alone. The security is stored as 'acme' while the periods say 'ACME', so finding the
  // prices depends on a match that ignores case. Open, high and low are 1 throughout, so a
  // multiple built on one of them would stand out.
  return {
      period_row("ACME", "annual", "2023-12-31", "'1000'", "'100'", "'10'", "NULL", "'50'", "edgar",
                 "'0000012345-24-000001'"),
      "INSERT INTO securities (id, ticker, name, security_type, currency, source) VALUES ('S-ACME', 'acme', "
      "'Acme', 'stock', 'USD', 'manual')",
      bar + "('S-ACME', '2024-01-02T21:00:00Z', '1', '1', '1', '10', NULL, 1, 'yahoo')",
      bar + "('S-ACME', '2024-02-01T21:00:00Z', '1', '1', '1', '20', NULL, 1, 'yahoo')",
      bar + "('S-ACME', '2024-03-01T21:00:00Z', '1', '1', '1', '30', NULL, 1, 'yahoo')",
      bar + "('S-ACME', '2024-04-01T21:00:00Z', '1', '1', '1', '40', NULL, 1, 'yahoo')",
      bar + "('S-ACME', '2024-04-15T21:00:00Z', '1', '1', '1', '25', '24.9', 1, 'yahoo')",
      "INSERT INTO filings (symbol, accession, cik, form, filing_date, report_date, primary_document, "
      "description) VALUES ('ACME', '0000012345-24-000001', 12345, '10-K', '2024-02-20', NULL, 'a.htm', "
      "NULL)"};
}

TEST(GetFinancials, MultiplesCarryTheirBandRankAndTheBridge) {
  ReadOnlyDb db;
  db.exec_all(priced_company());
  auto out = tools::get_financials_body(
      db.pool(), financials_params("ACME", [](auto& p) { p.view = std::vector<std::string>{"multiples"}; }),
      kNow);
  ASSERT_TRUE(out.ok()) << out.error().message;
  ASSERT_TRUE(out->multiples.has_value());
  const auto& pe = out->multiples->multiples.at(0);
  EXPECT_EQ(pe.multiple.text, "pe_ltm");
  EXPECT_EQ(pe.label, "P/E") << "named as the security page and compare_companies name it";
  std::vector<std::string> values;
  for (const auto& point : pe.series) values.push_back(point.value.to_string());
  // Earnings per share are 100 / 10 = 10, so the closes 10 to 40 give 1 to 4. The last bar has an
  // adjusted close, and that is used: 24.9 / 10 = 2.49. The earlier bars have none and fall back
  // to the close.
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3", "4", "2.49"}));
  EXPECT_EQ(pe.current->to_string(), "2.49");
  // Sorted, the series is 1, 2, 2.49, 3, 4. The quartiles fall on the second and fourth values and
  // the median on the third, so no interpolation is involved.
  EXPECT_EQ(pe.p25->to_string(), "2");
  EXPECT_EQ(pe.median->to_string(), "2.49");
  EXPECT_EQ(pe.p75->to_string(), "3");
  // The current value counts itself: three of five values are at or below it, which is 60 %.
  EXPECT_EQ(pe.percentile_rank, 60u);  // 1, 2 and 2.49 of five
  ASSERT_TRUE(out->multiples->tev_bridge.has_value());
  const auto& bridge = *out->multiples->tev_bridge;
  EXPECT_EQ(bridge.price.to_string(), "25");  // the close, not the adjusted close
  // 25 times 10 diluted shares. The bridge therefore differs slightly from the multiples, which
  // rest on 24.9.
  EXPECT_EQ(bridge.market_cap.to_string(), "250");
  // The missing debt stays missing in the output, so a reader can tell it from a reported zero,
  // even though the sum below treats it as zero: 250 + 0 - 50 = 200.
  EXPECT_EQ(bridge.total_debt, std::nullopt);
  EXPECT_EQ(bridge.tev->to_string(), "200");  // no debt line counts as zero
  EXPECT_EQ(vek::core::format_date(bridge.as_of), "2024-04-15");
  EXPECT_FALSE(out->statements.has_value());
  // Periods are counted for the views that list them; with multiples alone the count is zero
  // although an annual period was used.
  EXPECT_EQ(out->periods_returned, 0u);
}

// The current P/E, EV/EBITDA and P/S are the ones the security page and get_company give: the
// overview's where it states them (their histories stay the statements'), the statements' where
// it states none.
TEST(GetFinancials, TheCurrentMultiplesAreTheOnesEveryViewGives) {
  using Field = std::optional<vek::core::Decimal> vek::core::CompanyOverview::*;
  // Ties a position in the multiples view to its identifier and to the overview field holding the
  // same figure, so one loop can check three multiples through a pointer to member.
  struct Multiple {
    size_t at;  // in the multiples view
    const char* id;
    Field field;
    const char* stated;
  };
  // The stated figures differ from what the statements give, for P/E 2.40 against 2.49, so the
  // checks can tell which source was used.
  const Multiple multiples[] = {{0, "pe_ltm", &vek::core::CompanyOverview::pe_ratio, "2.40"},
                                {2, "tev_ebitda", &vek::core::CompanyOverview::ev_to_ebitda, "11.77"},
                                {4, "price_sales", &vek::core::CompanyOverview::price_to_sales, "3.48"}};
  for (const bool stated : {true, false}) {
    SCOPED_TRACE(stated ? "stated" : "none stated");
    // A fresh database for each pass keeps the overview of the stated pass from supplying figures
    // to the other.
    ReadOnlyDb db;
    db.exec_all(priced_company());
    vek::core::CompanyOverview o;
    o.symbol = "ACME";
    o.name = "Acme";
    o.fetched_at = kNow;
    if (stated)
      for (const Multiple& m : multiples) o.*m.field = vek::core::dec(m.stated);
    // The overview is stored in both passes. In the second it exists but leaves the three ratios
    // empty, which is the case that has to fall back to the statements.
    db.exec(overview_row(o));

    // This gives the figures as the other views receive them; the result of get_financials is then
    // compared with it field by field, so the two paths cannot drift apart unnoticed.
    auto current = tools::with_current_multiples(db.pool(), "ACME", o);
    ASSERT_TRUE(current) << current.error().message;
    auto out = tools::get_financials_body(
        db.pool(), financials_params("ACME", [](auto& p) { p.view = std::vector<std::string>{"multiples"}; }),
        kNow);
    ASSERT_TRUE(out.ok()) << out.error().message;
    for (const Multiple& m : multiples) {
      SCOPED_TRACE(m.id);
      const std::optional<vek::core::Decimal>& figure = (*current).*m.field;
      // Also guards the dereferences below, which would be undefined on an empty optional.
      ASSERT_TRUE(figure) << "the statements price every one of them";
      if (stated) {
        EXPECT_EQ(figure->to_string(), m.stated);
      }
      const auto& view = out->multiples->multiples.at(m.at);
      EXPECT_EQ(view.multiple.text, m.id);
      EXPECT_EQ(view.current, figure);
      // The newest point of the series follows the current figure, so a stated 2.40 replaces the
      // 2.49 at the end and the chart and the headline agree.
      EXPECT_EQ(view.series.back().value, *figure);
    }
    // The statements': 24.9 × 10 shares over 100 of net income and 1,000 of revenue.
    if (!stated) {
      EXPECT_EQ(current->pe_ratio->to_string(), "2.49");
      EXPECT_EQ(current->price_to_sales->to_string(), "0.249");
    }
    // Index 3 is the April bar, 40 / 10 = 4. It is the same in both passes, since a stated ratio
    // describes the present and does not rescale older points.
    EXPECT_EQ(out->multiples->multiples.at(0).series.at(3).value.to_string(), "4")
        << "the history stays the statements'";
  }
}

TEST(GetFinancials, AFailingViewLeavesTheOthersAndLinksNeedTheCik) {
  ReadOnlyDb db;
  // The newer period is inserted first, yet back() below is 2023: the statements come sorted by
  // period end, oldest first. No security or price is stored, which is what makes the multiples
  // view fail.
  db.exec_all({period_row("ACME", "annual", "2023-12-31", "'1000'", "'100'", "'10'", "NULL", "NULL", "edgar",
                          "'0000012345-24-000001'"),
               period_row("ACME", "annual", "2022-12-31", "'900'")});
  auto out = tools::get_financials_body(
      db.pool(),
      financials_params("ACME",
                        [](auto& p) {
                          // The repeated name leaves a single status entry, so two views are
                          // reported, not three.
                          p.view = std::vector<std::string>{"multiples", "statements", "multiples"};
                        }),
      kNow);
  // The call succeeds although one view cannot be built; the failure is carried in that view's own
  // status with a code and a message.
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_FALSE(out->multiples.has_value());
  ASSERT_EQ(out->views.size(), 2u);
  EXPECT_EQ(out->views[0], selectors::SectionStatusDto::ok("statements"));
  EXPECT_EQ(out->views[1].section, "multiples");
  EXPECT_EQ(out->views[1].code, "not_found");
  EXPECT_EQ(out->views[1].message, "no price history on file for 'ACME'; multiples need a price series");
  ASSERT_EQ(out->statements->size(), 2u);
  EXPECT_EQ(out->statements->back().accession, "0000012345-24-000001");
  EXPECT_EQ(out->statements->back().filing_url, std::nullopt);  // no filing on file: no CIK
  EXPECT_TRUE(out->statements->back().ebitda_is_derived);
  // Operating income 30 plus depreciation 5, flagged as derived because no reported EBITDA is on
  // file.
  EXPECT_EQ(out->statements->back().ebitda->to_string(), "35");

  // The link needs the CIK, which the period rows do not carry; this row brings it in as 12345,
  // and the same period then gets its link.
  db.exec(priced_company().back());  // the filing index alone
  auto linked = tools::get_financials_body(db.pool(), financials_params("ACME"), kNow);
  ASSERT_TRUE(linked.ok());
  EXPECT_EQ(
      linked->statements->back().filing_url,
      "https://www.sec.gov/Archives/edgar/data/12345/000001234524000001/0000012345-24-000001-index.htm");
  EXPECT_EQ(linked->statements->front().filing_url, std::nullopt);  // a Yahoo period
}

TEST(GetFinancials, StaleAfterSevenDaysOrThreeWithoutCoverage) {
  struct Case {
    // A null pointer also means that no row is written to fundamentals_meta, so both the coverage
    // and the fetch time are expected to be absent.
    const char* coverage;  // null: no marker
    std::chrono::seconds age;
    bool stale;
  };
  // 604800 seconds are seven days and 259200 are three. Reaching the limit is still fresh and
  // passing it is stale, as 604801 shows. At four days (345600) partial coverage still has the
  // longer limit, while "none" has used up its three days. A fetch time an hour ahead of kNow
  // counts as fresh, and no marker at all counts as stale.
  const std::vector<Case> cases = {
      {nullptr, 0s, true},     {"full", 604800s, false}, {"full", 604801s, true}, {"partial", 345600s, false},
      {"none", 345600s, true}, {"none", 259200s, false}, {"full", -3600s, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.coverage ? c.coverage : "no marker") + " " + std::to_string(c.age.count()));
    ReadOnlyDb db;
    db.exec_all(doubling_company());
    if (c.coverage)
      db.exec("INSERT INTO fundamentals_meta (symbol, fetched_at, coverage) VALUES ('DBL', '" +
              vek::core::format_rfc3339_offset(kNow - c.age) + "', '" + c.coverage + "')");
    auto out = tools::get_financials_body(db.pool(), financials_params("DBL"), kNow);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->stale, c.stale);
    EXPECT_EQ(out->coverage.has_value(), c.coverage != nullptr);
    EXPECT_EQ(out->fetched_at.has_value(), c.coverage != nullptr);
  }
}

TEST(FinancialsHelpers, MetricFilterLastPointsAndScatterAxis) {
  const std::array<std::string_view, 3> defaults = {"revenue", "gross_profit", "fcf"};
  using Keys = std::vector<std::string>;
  // No list and an empty list both mean the defaults.
  EXPECT_EQ(tools::filter_metric_keys(defaults, std::nullopt), (Keys{"revenue", "gross_profit", "fcf"}));
  EXPECT_EQ(tools::filter_metric_keys(defaults, Keys{}), (Keys{"revenue", "gross_profit", "fcf"}));
  // The result follows the order of the defaults, not of the request, and an unknown key is
  // dropped without an error.
  EXPECT_EQ(tools::filter_metric_keys(defaults, Keys{"fcf", "unknown", "revenue"}), (Keys{"revenue", "fcf"}));
  // Keys are matched by case. A list in which nothing matches gives an empty result and does not
  // return to the defaults.
  EXPECT_EQ(tools::filter_metric_keys(defaults, Keys{"Revenue"}), Keys{});

  std::vector<dto::MetricPointDto> points;
  for (int i = 1; i <= 5; ++i)
    points.push_back(
        {vek::core::Date{std::chrono::year{2020 + i}, std::chrono::month{1}, std::chrono::day{1}},
         vek::core::Decimal(i)});
  // The last two of 1 to 5 are 4 and 5, so the cut keeps the newest points in their order. Asking
  // for nine returns all five.
  EXPECT_EQ(tools::last_points(points, 2).front().value.to_string(), "4");
  EXPECT_EQ(tools::last_points(points, 9).size(), 5u);

  // An absent text selects tev_ebitda, but an empty one is refused. Blanks are trimmed, so " pe "
  // is accepted, while "PE" fails on its case.
  struct Axis {
    std::optional<std::string> text;
    std::string key;  // empty: refused
  };
  for (const auto& a : std::vector<Axis>{
           {std::nullopt, "tev_ebitda"}, {" pe ", "pe"}, {"tev_rev", "tev_rev"}, {"PE", ""}, {"", ""}}) {
    auto axis = tools::parse_scatter_y(a.text);
    if (a.key.empty()) {
      ASSERT_FALSE(axis.ok());
      // The text is dereferenced here without a check, so a row that expects a refusal has to have
      // one; the row without text has a key and takes the other branch.
      EXPECT_EQ(axis.error().message,
                "invalid scatter_y '" + *a.text +
                    "', expected one of rev_cagr_3y, rev_yoy, eps_growth, tev_ebitda, pe, "
                    "ps, tev_rev");
    } else {
      ASSERT_TRUE(axis.ok());
      EXPECT_EQ(axis->key(), a.key);
    }
  }
}

}  // namespace
}  // namespace vek::agent::testing
