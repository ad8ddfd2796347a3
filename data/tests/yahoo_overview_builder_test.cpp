// The company overview builder, the related-securities parsers and the value readers they
// share, over small hand-made answers (inline) and one fixture per group of modules.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/overview.h"
#include "data/yahoo_overview/builder.h"
#include "data/yahoo_overview/readers.h"
#include "data/yahoo_overview/related.h"
#include "log/log.h"
#include "test_data_dir.h"

namespace vek::data::yahoo_overview {
namespace {

using core::Date;
using core::dec;
using core::Decimal;
using namespace std::chrono_literals;
using std::chrono::sys_days;
using std::chrono::year;

// A fixed fetch time, 2025-01-15T12:00:00Z, lets whole records and the stored text be compared
// exactly.
const core::Instant kFetched = sys_days(year(2025) / 1 / 15) + 12h;

// If the file can't be opened the result is an empty string, which the builder then refuses as an
// answer, so the failure appears at the caller's check for a record.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/yahoo/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A quote-summary answer whose one result holds the given modules (an object's members).
std::string answer(const std::string& modules) {
  // The modules are pasted in as they are, so the argument must be valid JSON members without the
  // surrounding braces, for example "price":{"marketCap":5}.
  return R"({"quoteSummary":{"result":[{)" + modules + R"(}],"error":null}})";
}

// For answers that must yield a record. If none comes, the failure is recorded with the modules,
// and a default record is returned so that a table test can go on with its next case.
core::CompanyOverview build(const std::string& modules) {
  auto o = parse_overview(answer(modules), "ACME", kFetched);
  EXPECT_TRUE(o.has_value()) << modules;
  return o.value_or(core::CompanyOverview{});
}

// These overloads turn an optional of several types into text, so one table column can hold either
// an expected value or the word "missing". The type of the optional picks the overload.
std::string text(const std::optional<Decimal>& d) { return d ? d->to_string() : "missing"; }
std::string text(const std::optional<uint64_t>& n) { return n ? std::to_string(*n) : "missing"; }
std::string text(const std::optional<int64_t>& n) { return n ? std::to_string(*n) : "missing"; }
std::string text(const std::optional<Date>& d) { return d ? core::format_date(*d) : "missing"; }
std::string text(const std::optional<std::string>& s) { return s ? *s : "missing"; }

// Equal decimals can differ in their trailing zeros, which matters when they are compared as text.
// Derived figures pass through here before that comparison.
std::optional<Decimal> normalized(const std::optional<Decimal>& d) {
  return d ? std::optional<Decimal>(d->normalize()) : std::nullopt;
}

// ---- value readers ----

TEST(YahooReaders, RawObjectsAndBareNumbersReadAlikeAndKindsAreStrict) {
  // One object holds every form the readers have to tell apart: a number wrapped in "raw", a bare
  // number, integer and float notation, text, null, dates in several spellings, and a repeated
  // key.
  auto doc = core::json::parse(R"({
    "wrapped": {"raw": 1.2, "fmt": "1.20"}, "bare": 1.2, "tenth": 0.1, "big": 12345678901234567890,
    "count": {"raw": 1500000000}, "float_count": {"raw": 1.5e9}, "negative": -3, "text": "x", "empty": "",
    "fmt_only": {"fmt": "1.2"}, "null": null, "huge": 1e300,
    "date_text": "2024-09-30", "date_raw": {"raw": 1727654400}, "date_bare": 1727654400,
    "date_float": {"raw": 1727654400.5}, "date_bad": "09/30/2024", "before_epoch": {"raw": -1},
    "far": {"raw": 9223372036854775807},
    "twice": 1, "twice": 2
  })");
  ASSERT_TRUE(doc.ok());
  const core::json::Value* o = &*doc;
  EXPECT_EQ(decimal_member(o, "wrapped"), dec("1.2"));
  EXPECT_EQ(decimal_member(o, "bare"), dec("1.2"));
  // The float nearest to 0.1 has a long decimal expansion; the reader must give the short text and
  // not those digits.
  EXPECT_EQ(decimal_member(o, "tenth")->to_string(), "0.1");
  // Through a 64-bit float: a large integer becomes the float's value.
  EXPECT_EQ(decimal_member(o, "big"), dec("12345678901234567168"));
  // A number beyond the decimal's range reads as missing; it is neither clamped nor an error.
  EXPECT_EQ(decimal_member(o, "huge"), std::nullopt);
  EXPECT_EQ(decimal_member(o, "text"), std::nullopt);
  // The display text in "fmt" is never a substitute for a missing "raw" number.
  EXPECT_EQ(decimal_member(o, "fmt_only"), std::nullopt);
  EXPECT_EQ(decimal_member(o, "null"), std::nullopt);
  EXPECT_EQ(decimal_member(o, "absent"), std::nullopt);

  // Counts go by notation as well as value: 1500000000 is a count, while 1.5e9 is not, though both
  // are the same number. A negative number is no count either.
  EXPECT_EQ(count_member(o, "count"), 1500000000u);
  EXPECT_EQ(count_member(o, "float_count"), std::nullopt);
  EXPECT_EQ(count_member(o, "negative"), std::nullopt);

  EXPECT_EQ(text_member(o, "text"), "x");
  // Empty text counts as missing, which is what lets a fallback such as the short name take over
  // from an empty long name.
  EXPECT_EQ(text_member(o, "empty"), std::nullopt);
  EXPECT_EQ(text_member(o, "wrapped"), std::nullopt);

  // A date is either text in year-month-day form or whole seconds inside "raw"; 1727654400 is
  // 2024-09-30T00:00Z.
  EXPECT_EQ(text(date_member(o, "date_text")), "2024-09-30");
  EXPECT_EQ(text(date_member(o, "date_raw")), "2024-09-30");
  // Unlike a decimal, a date is not accepted as a bare number.
  EXPECT_EQ(text(date_member(o, "date_bare")), "missing");
  EXPECT_EQ(text(date_member(o, "date_float")), "missing");
  EXPECT_EQ(text(date_member(o, "date_bad")), "missing");
  // One second before the epoch belongs to the day before it. Division that truncates toward zero
  // would give 1970-01-01.
  EXPECT_EQ(text(date_member(o, "before_epoch")), "1969-12-31");
  // The largest 64-bit second count lies beyond the supported dates and reads as missing.
  EXPECT_EQ(text(date_member(o, "far")), "missing");

  // A key given twice reads as its last value.
  EXPECT_EQ(decimal_member(o, "twice"), Decimal(2));
  // A null object reads like an absent member, so a reader can be given the result of a failed
  // module lookup without a check in between.
  EXPECT_EQ(decimal_member(nullptr, "x"), std::nullopt);
}

// ---- frame, profile and valuation ----

TEST(OverviewBuilder, UnusableEnvelopesGiveNoRecord) {
  // The envelope must be an object with an array of at least one entry under "result". An empty
  // array, an object in its place, and text after the end of the JSON are refused alike.
  for (const char* body : {R"({"quoteSummary":{"result":[],"error":null}})", R"({"other":1})",
                           R"({"quoteSummary":{"result":{}}})", R"({"quoteSummary":[]})", "[1]", "not json",
                           R"({"quoteSummary":{"result":[{}]}} trailing)"}) {
    EXPECT_FALSE(parse_overview(body, "ACME", kFetched).has_value()) << body;
  }
}

TEST(OverviewBuilder, ANullResultGivesTheDefaultsAlone) {
  // An entry that is null still counts as a result. That separates this case from the empty array
  // above, which gives no record.
  auto o = parse_overview(R"({"quoteSummary":{"result":[null]}})", "ACME", kFetched);
  ASSERT_TRUE(o.has_value());
  // Starts from a default record and sets just the three fields that don't come from the answer's
  // modules, so any other field filled by the builder breaks the equality. The name falls back to
  // the symbol.
  core::CompanyOverview expected;
  expected.symbol = "ACME";
  expected.name = "ACME";
  expected.fetched_at = kFetched;
  EXPECT_EQ(*o, expected);
}

TEST(OverviewBuilder, NameExchangeAndCurrency) {
  struct Case {
    const char* price;
    const char* name;
    const char* exchange;
    core::Currency currency;
    // How often the currency warning must be logged for the case, 0 or 1.
    size_t warnings;
  };
  // The long name comes first, then the short name, then the symbol, with empty text skipped;
  // "exchangeName" goes before "exchange". Currency "GBp" is pence, and lower-case "usd" is
  // accepted. An unknown code, including a single space, becomes USD with a warning, while an
  // empty or non-text currency is treated as absent and gives USD silently.
  const Case cases[] = {
      {R"({"longName":"","shortName":"Acme Corp"})", "Acme Corp", "missing", core::Currency::USD, 0},
      {R"({})", "ACME", "missing", core::Currency::USD, 0},
      {R"({"longName":"Acme Inc.","shortName":"Acme","exchange":"NMS"})", "Acme Inc.", "NMS",
       core::Currency::USD, 0},
      {R"({"exchangeName":"NasdaqGS","exchange":"NMS","currency":"GBp"})", "ACME", "NasdaqGS",
       core::Currency::GBX, 0},
      {R"({"currency":"usd"})", "ACME", "missing", core::Currency::USD, 0},
      {R"({"currency":"XYZ"})", "ACME", "missing", core::Currency::USD, 1},
      {R"({"currency":" "})", "ACME", "missing", core::Currency::USD, 1},
      {R"({"currency":""})", "ACME", "missing", core::Currency::USD, 0},
      {R"({"currency":5})", "ACME", "missing", core::Currency::USD, 0},
  };
  for (const Case& c : cases) {
    // Created inside the loop and before the build, so the count covers the messages of this case
    // alone.
    log::Capture logs;
    auto o = build(std::string(R"("price":)") + c.price);
    EXPECT_EQ(o.name, c.name) << c.price;
    EXPECT_EQ(text(o.exchange), c.exchange) << c.price;
    EXPECT_EQ(o.currency, c.currency) << c.price;
    EXPECT_EQ(logs.count("unrecognized yahoo currency code; treating as USD"), c.warnings) << c.price;
  }
}

// A reported ratio wins over a derived one, even when negative: trailing PE stays -12.5 although
// 50 / 2 is at hand. Derived ratios may be negative too, as 50 / -2 = -25 and 1000 / -50 = -20,
// but a zero divisor leaves the figure missing. Price to sales is stricter and also gives nothing
// for negative revenue, unless the ratio itself is reported.
TEST(OverviewBuilder, DerivedDecimalFigures) {
  using Field = std::optional<Decimal> core::CompanyOverview::*;
  struct Case {
    const char* modules;
    // A pointer to member names the figure a row checks, so a single loop serves figures from
    // different parts of the record.
    Field field;
    const char* expected;
  };
  // The dividend yield has the most steps. A rate over the price comes first: 0.96 / 240 = 0.004,
  // and 2 / 100 = 0.02 even beside a reported 9. Without a price the trailing yield is used, then
  // "dividendYield", where 0.4 is read as a percentage and gives 0.004 while 0.25 stays a
  // fraction. A negative yield is missing. A summary with members but no usable dividend figure
  // means 0; an empty summary means missing.
  const Case cases[] = {
      // A market cap of 0 gives way to price x explicit shares; later keys are not consulted.
      {R"("price":{"marketCap":{"raw":0},"regularMarketPrice":10},"summaryDetail":{"marketCap":5},
          "defaultKeyStatistics":{"sharesOutstanding":1000})",
       &core::CompanyOverview::market_cap, "10000"},
      {R"("summaryDetail":{"nonDilutedMarketCap":{"raw":7.5e9}})", &core::CompanyOverview::market_cap,
       "7500000000"},
      {R"("price":{"regularMarketPrice":10})", &core::CompanyOverview::market_cap, "missing"},
      {R"("price":{"marketCap":-5,"regularMarketPrice":0},"defaultKeyStatistics":{"sharesOutstanding":10})",
       &core::CompanyOverview::market_cap, "missing"},
      {R"("financialData":{"currentPrice":4},"defaultKeyStatistics":{"sharesOutstanding":0,"impliedSharesOutstanding":5000})",
       &core::CompanyOverview::market_cap, "missing"},
      {R"("summaryDetail":{"trailingPE":-12.5},"price":{"regularMarketPrice":50},"defaultKeyStatistics":{"trailingEps":2})",
       &core::CompanyOverview::pe_ratio, "-12.5"},
      {R"("price":{"regularMarketPrice":50},"defaultKeyStatistics":{"trailingEps":-2})",
       &core::CompanyOverview::pe_ratio, "-25"},
      {R"("price":{"regularMarketPrice":50},"defaultKeyStatistics":{"trailingEps":0})",
       &core::CompanyOverview::pe_ratio, "missing"},
      {R"("summaryDetail":{"dividendRate":0.96},"price":{"regularMarketPrice":240})",
       &core::CompanyOverview::dividend_yield, "0.004"},
      {R"("summaryDetail":{"trailingAnnualDividendRate":2,"dividendYield":9},"financialData":{"currentPrice":100})",
       &core::CompanyOverview::dividend_yield, "0.02"},
      {R"("summaryDetail":{"dividendRate":0.96,"trailingAnnualDividendYield":0.011})",
       &core::CompanyOverview::dividend_yield, "0.011"},
      {R"("summaryDetail":{"dividendYield":0.4})", &core::CompanyOverview::dividend_yield, "0.004"},
      {R"("summaryDetail":{"dividendYield":0.25})", &core::CompanyOverview::dividend_yield, "0.25"},
      {R"("summaryDetail":{"dividendYield":-0.1})", &core::CompanyOverview::dividend_yield, "missing"},
      {R"("summaryDetail":{"beta":1.1})", &core::CompanyOverview::dividend_yield, "0"},
      {R"("summaryDetail":{})", &core::CompanyOverview::dividend_yield, "missing"},
      {R"("summaryDetail":{"dividendRate":"0.96"})", &core::CompanyOverview::dividend_yield, "0"},
      {R"("defaultKeyStatistics":{"enterpriseToEbitda":-3.5,"enterpriseValue":10},"financialData":{"ebitda":2})",
       &core::CompanyOverview::ev_to_ebitda, "-3.5"},
      {R"("defaultKeyStatistics":{"enterpriseValue":1000},"financialData":{"ebitda":-50})",
       &core::CompanyOverview::ev_to_ebitda, "-20"},
      {R"("defaultKeyStatistics":{"enterpriseValue":1000},"financialData":{"ebitda":0})",
       &core::CompanyOverview::ev_to_ebitda, "missing"},
      {R"("price":{"marketCap":1000},"financialData":{"totalRevenue":500})",
       &core::CompanyOverview::price_to_sales, "2"},
      {R"("price":{"marketCap":1000},"financialData":{"totalRevenue":-500})",
       &core::CompanyOverview::price_to_sales, "missing"},
      {R"("summaryDetail":{"priceToSalesTrailing12Months":3.3},"financialData":{"totalRevenue":-500})",
       &core::CompanyOverview::price_to_sales, "3.3"},
      // A derived market cap serves price to sales as well.
      {R"("price":{"regularMarketPrice":2},"defaultKeyStatistics":{"sharesOutstanding":100},
          "financialData":{"totalRevenue":50})",
       &core::CompanyOverview::price_to_sales, "4"},
      {R"("summaryDetail":{"beta":{"raw":1.2,"fmt":"9.99"}})", &core::CompanyOverview::beta, "1.2"},
      {R"("summaryDetail":{"beta":1.2})", &core::CompanyOverview::beta, "1.2"},
      {R"("summaryDetail":{"beta":"1.2"},"defaultKeyStatistics":{"beta":0.8})", &core::CompanyOverview::beta,
       "0.8"},
      {R"("summaryDetail":{"forwardPE":0},"defaultKeyStatistics":{"forwardPE":20})",
       &core::CompanyOverview::forward_pe, "0"},
      {R"("price":{"regularMarketOpen":null},"summaryDetail":{"open":12.5})", &core::CompanyOverview::open,
       "12.5"},
  };
  for (const Case& c : cases) {
    auto o = build(c.modules);
    // The member pointer picks the figure, and normalizing first lets the table write plain texts
    // such as "4" or "0.004".
    EXPECT_EQ(text(normalized(o.*c.field)), c.expected) << c.modules;
  }
}

// The explicit count comes first, then the implied one, then market cap over price, as in 1000 / 4
// = 250. The implied count steps in when the explicit one is unreadable, not when it is zero.
TEST(OverviewBuilder, SharesOutstandingAndEmployees) {
  using Field = std::optional<uint64_t> core::CompanyOverview::*;
  struct Case {
    const char* modules;
    Field field;
    const char* expected;
  };
  // Rounding goes to the even neighbour on a tie: 500,000.5 goes down to 500,000 and 500,001.5
  // goes up to 500,002. A share count written as 1.0e9 is no count, so the implied 5000 is taken;
  // employees written as 1.5e5 have no such fallback and are missing.
  const Case cases[] = {
      // 1,000,001 / 2 = 500,000.5 rounds to even.
      {R"("price":{"marketCap":1000001,"regularMarketPrice":2})", &core::CompanyOverview::shares_outstanding,
       "500000"},
      {R"("price":{"marketCap":1000003,"regularMarketPrice":2})", &core::CompanyOverview::shares_outstanding,
       "500002"},
      {R"("price":{"regularMarketPrice":2})", &core::CompanyOverview::shares_outstanding, "missing"},
      // A zero count is taken and counts as missing: the implied count is not consulted.
      {R"("price":{"marketCap":1000,"regularMarketPrice":4},
          "defaultKeyStatistics":{"sharesOutstanding":0,"impliedSharesOutstanding":5000})",
       &core::CompanyOverview::shares_outstanding, "250"},
      {R"("defaultKeyStatistics":{"sharesOutstanding":0,"impliedSharesOutstanding":5000})",
       &core::CompanyOverview::shares_outstanding, "missing"},
      {R"("defaultKeyStatistics":{"sharesOutstanding":{"raw":1.0e9},"impliedSharesOutstanding":5000})",
       &core::CompanyOverview::shares_outstanding, "5000"},
      // A market cap derived from the shares does not derive them back, and vice versa.
      {R"("price":{"regularMarketPrice":3},"defaultKeyStatistics":{"sharesOutstanding":7})",
       &core::CompanyOverview::shares_outstanding, "7"},
      {R"("assetProfile":{"fullTimeEmployees":{"raw":1.5e5}})", &core::CompanyOverview::employees, "missing"},
      {R"("assetProfile":{"fullTimeEmployees":150000})", &core::CompanyOverview::employees, "150000"},
  };
  for (const Case& c : cases) {
    auto o = build(c.modules);
    EXPECT_EQ(text(o.*c.field), c.expected) << c.modules;
  }
}

// The whole record of the valuation fixture, written through the stored JSON form; every
// figure checked by hand against the answer.
TEST(OverviewBuilder, AFullAnswerWritesTheExpectedStoredText) {
  auto o = parse_overview(fixture("overview_valuation.json"), "ACME", kFetched);
  ASSERT_TRUE(o.has_value());
  // Decimals are stored as strings and counts such as employees and shares as numbers. Lists
  // without rows are written as [] and absent records as null. The estimates are present because a
  // recommendation key alone is enough for them, and the short ratio appears twice, on its own and
  // inside the short interest.
  const std::string expected =
      R"({"symbol":"ACME","name":"Acme Widgets, Inc.","exchange":"NasdaqGS","currency":"USD",)"
      R"("sector":"Technology","industry":"Consumer Electronics",)"
      R"("description":"Acme Widgets designs and sells widgets.","employees":61000,)"
      R"("website":"https://acme.example","market_cap":"912500000000","pe_ratio":"30.416666",)"
      R"("forward_pe":"27.1","dividend_yield":"0.004","week52_high":"199.62","week52_low":"142",)"
      R"("avg_volume":"58211400","beta":"1.21","open":"180.25","prev_close":"179.9","day_high":"183.1",)"
      R"("day_low":"179.75","eps":"6","profit_margin":"0.2534","return_on_equity":"1.4725",)"
      R"("return_on_assets":"0.2218","ev_to_ebitda":"23.25","price_to_sales":"7.45","short_ratio":"1.4",)"
      R"("shares_outstanding":5000000000,"week52_change":"0.1875","related":[],"earnings":null,)"
      R"("earnings_history":[],"estimates":{"target_mean":null,"target_high":null,"target_low":null,)"
      R"("analyst_count":null,"recommendation_mean":null,"recommendation_key":"buy","trend":[]},)"
      R"("ownership":null,"institutions":[],"funds":[],"insider_holders":[],"insider_transactions":[],)"
      R"("net_insider":null,"short_interest":{"shares_short":41000000,"prior_month":null,"pct_float":null,)"
      R"("as_of":"2024-11-15","prior_as_of":null,"short_ratio":"1.4"},"fetched_at":"2025-01-15T12:00:00Z"})";
  // A text comparison, so the order of the keys and the way numbers are written are part of what
  // is checked. Reordering the fields in the writer breaks this test.
  EXPECT_EQ(core::overview::to_json(*o), expected);
}

// ---- earnings and estimates ----

TEST(OverviewEarnings, TheFixtureGivesSummaryHistoryAndEstimates) {
  // The summary, the history and the estimates come from different modules of one answer, and the
  // same quarter can show different gaps in each of them.
  auto o = parse_overview(fixture("overview_earnings.json"), "ACME", kFetched);
  ASSERT_TRUE(o.has_value());
  ASSERT_TRUE(o->earnings.has_value());
  const core::EarningsSummary& s = *o->earnings;
  EXPECT_EQ(s.period, "4Q2024");
  EXPECT_EQ(s.eps_actual, dec("2.18"));
  EXPECT_EQ(s.eps_estimate, dec("2.35"));  // the chart's current-quarter estimate
  EXPECT_EQ(s.revenue, Decimal(90));
  EXPECT_EQ(s.revenue_yoy_pct, Decimal(-10));  // (90 - 100) / 100 x 100
  EXPECT_EQ(text(s.next_earnings_date), "2025-01-30");

  // Financials quarters first, then quarters only the earnings chart has.
  std::vector<std::string> periods;
  for (const auto& q : o->earnings_history) periods.push_back(q.period);
  EXPECT_EQ(periods, (std::vector<std::string>{"4Q2023", "1Q2024", "2Q2024", "3Q2024", "4Q2024"}));
  // This quarter has financials but no row in the earnings chart, so its revenue is known and its
  // earnings per share are not. Its revenue of 100 is the year-ago figure behind the -10 percent
  // above.
  EXPECT_EQ(o->earnings_history[0].eps_actual, std::nullopt);
  EXPECT_EQ(o->earnings_history[0].revenue, Decimal(100));
  EXPECT_EQ(o->earnings_history[1].eps_actual, dec("1.53"));
  EXPECT_EQ(o->earnings_history[1].earnings, Decimal(31));
  // The summary borrowed 2.35 from the chart's current-quarter estimate; the history row of the
  // same quarter does not and stays without one.
  EXPECT_EQ(o->earnings_history[4].eps_estimate, std::nullopt);

  ASSERT_TRUE(o->estimates.has_value());
  const core::AnalystEstimates& e = *o->estimates;
  EXPECT_EQ(e.target_mean, dec("245.31"));
  EXPECT_EQ(e.target_high, Decimal(300));
  EXPECT_EQ(e.target_low, dec("150.5"));
  EXPECT_EQ(e.analyst_count, 41u);
  EXPECT_EQ(e.recommendation_mean, dec("1.9"));
  EXPECT_EQ(e.recommendation_key, "buy");
  // Rows are dropped by their period, and the four that remain keep their own dates and figures.
  ASSERT_EQ(e.trend.size(), 4u);  // -5y and +5y dropped
  EXPECT_EQ(e.trend[0].period, "0q");
  EXPECT_EQ(text(e.trend[0].end_date), "2025-03-31");
  EXPECT_EQ(e.trend[0].eps_low, dec("1.5"));
  EXPECT_EQ(e.trend[0].revenue_avg, Decimal(94000000000));
  EXPECT_EQ(e.trend[0].growth, dec("0.051"));
  EXPECT_EQ(text(e.trend[1].end_date), "2025-06-30");
  EXPECT_EQ(e.trend[1].eps_avg, dec("1.45"));
  // A date in another spelling costs the row its end date but not the row itself; the growth below
  // is still read.
  EXPECT_EQ(text(e.trend[2].end_date), "missing");  // 09/30/2025
  EXPECT_EQ(e.trend[2].growth, dec("-0.02"));
  EXPECT_EQ(e.trend[3].period, "+1y");
}

TEST(OverviewEarnings, SummaryFallbacks) {
  struct Case {
    std::string modules;
    // The default of nullptr on the later columns lets a row without a summary stop after its
    // period. The loop skips such rows before it compares those columns.
    const char* period;  // nullptr: no summary
    const char* eps_actual = nullptr;
    const char* eps_estimate = nullptr;
    const char* revenue = nullptr;
    const char* yoy = nullptr;
  };
  // The "0q" row stands second on purpose for these cases: it must be found by its period, since
  // taking the first row would give 9 instead of 1.25. Its growth of 0.051 is a fraction and
  // appears in the summary as 5.1 percent.
  const std::string trend_0q =
      R"("earningsTrend":{"trend":[{"period":"+1q","endDate":"2025-06-30","earningsEstimate":{"avg":9}},
          {"period":"0q","endDate":"2025-03-31","earningsEstimate":{"avg":{"raw":1.25}},
           "revenueEstimate":{"avg":700,"growth":{"raw":0.051}}}]})";
  // The year-ago quarter is the fifth from the end, so four quarters give no change of their own.
  // The change is divided by the absolute value of the old revenue: from -50 to 25 it is 75 / 50 x
  // 100 = 150, positive because revenue rose. Old revenue of 0 gives no change. The label of a
  // financials quarter does not become the period; there the trend's end date is used.
  const Case cases[] = {
      // Earnings chart without an estimate in its last quarter takes the current-quarter estimate.
      {R"("earnings":{"earningsChart":{"quarterly":[{"date":"2Q2024","actual":1},{"date":"3Q2024","actual":2},
          {"date":"4Q2024","actual":2.18}],"currentQuarterEstimate":2.35}})",
       "4Q2024", "2.18", "2.35", "missing", "missing"},
      // Empty chart: the last history row, then the trend's 0q row for what is still missing.
      {std::string(R"("earnings":{"earningsChart":{"quarterly":[]}},
          "earningsHistory":{"history":[{"quarter":{"fmt":"2024-09-30"},"epsActual":9},
          {"quarter":{"raw":1735603200,"fmt":"2024-12-31"},"period":"-1q","epsActual":{"raw":1.1}}]},)") +
           trend_0q,
       "2024-12-31", "1.1", "1.25", "700", "5.1"},
      // Four financials quarters: revenue from the last, the change only from the trend.
      {std::string(
           R"("earnings":{"financialsChart":{"quarterly":[{"date":"a","revenue":1},{"date":"b","revenue":2},
          {"date":"c","revenue":3},{"date":"d","revenue":4}]}},)") +
           trend_0q,
       "2025-03-31", "missing", "1.25", "4", "5.1"},
      {R"("earnings":{"financialsChart":{"quarterly":[{"revenue":-50},{"revenue":1},{"revenue":1},{"revenue":1},
          {"revenue":25}]}})",
       "", "missing", "missing", "25", "150"},
      {R"("earnings":{"financialsChart":{"quarterly":[{"revenue":0},{},{},{},{"revenue":25}]}})", "",
       "missing", "missing", "25", "missing"},
      // Without a 0q row the first row feeds the fallback.
      {R"("earningsTrend":{"trend":[{"period":"+1q","endDate":"2025-06-30","earningsEstimate":{"avg":1.4}},
          {"period":"0y","earningsEstimate":{"avg":7}}]})",
       "2025-06-30", "missing", "1.4", "missing", "missing"},
      // A revenue change alone makes no summary.
      {R"("earningsTrend":{"trend":[{"period":"0q","revenueEstimate":{"growth":0.02}}]})", nullptr},
      // A history label in "period" when "quarter" has no text.
      {R"("earningsHistory":{"history":[{"quarter":{"raw":1},"period":"-1q","epsEstimate":0.5}]})", "-1q",
       "missing", "0.5", "missing", "missing"},
      // An empty date text is a period found.
      {R"("earnings":{"earningsChart":{"quarterly":[{"date":""}]}})", "", "missing", "missing", "missing",
       "missing"},
      {R"("calendarEvents":{"earnings":{"earningsDate":[1735603200]}})", "", "missing", "missing", "missing",
       "missing"},
      {R"("calendarEvents":{"earnings":{"earningsDate":[{"raw":1735603200.5}]}})", nullptr},
      {R"("calendarEvents":{"earnings":{"earningsDate":[]}})", nullptr},
  };
  for (const Case& c : cases) {
    auto o = build(c.modules);
    // A missing summary and a summary with an empty period are different outcomes: an earnings
    // date alone makes a summary with period "", while a revenue change alone makes none.
    if (!c.period) {
      EXPECT_FALSE(o.earnings.has_value()) << c.modules;
      continue;
    }
    ASSERT_TRUE(o.earnings.has_value()) << c.modules;
    EXPECT_EQ(o.earnings->period, c.period) << c.modules;
    EXPECT_EQ(text(normalized(o.earnings->eps_actual)), c.eps_actual) << c.modules;
    EXPECT_EQ(text(normalized(o.earnings->eps_estimate)), c.eps_estimate) << c.modules;
    EXPECT_EQ(text(normalized(o.earnings->revenue)), c.revenue) << c.modules;
    // In percent, not as a fraction, unlike the growth in the trend rows.
    EXPECT_EQ(text(normalized(o.earnings->revenue_yoy_pct)), c.yoy) << c.modules;
  }
}

TEST(OverviewEarnings, NextEarningsDateFromIntegerSeconds) {
  // 1735603200 is 2024-12-31T00:00Z. Whole seconds are needed: the table above has the same value
  // with a fraction, and it yields no summary.
  auto o = build(R"("calendarEvents":{"earnings":{"earningsDate":[{"raw":1735603200}]}})");
  ASSERT_TRUE(o.earnings.has_value());
  EXPECT_EQ(text(o.earnings->next_earnings_date), "2024-12-31");
  EXPECT_EQ(o.earnings->period, "");
}

TEST(OverviewEarnings, HistoryRowsAndLabels) {
  // The two charts are joined by their quarter label. "2Q2024" occurs in both and twice in the
  // earnings chart, where the first row wins, so 99 is ignored. The financials row whose date is
  // the number 7 has no label and is left out.
  auto merged = build(R"("earnings":{"earningsChart":{"quarterly":[{"date":"2Q2024","actual":1.2},
      {"date":"3Q2024","actual":1.3,"estimate":1.25},{"date":"2Q2024","actual":99}]},
      "financialsChart":{"quarterly":[{"date":"1Q2024","revenue":10,"earnings":2},{"date":"2Q2024","revenue":11},
      {"date":7,"revenue":5}]}})");
  ASSERT_EQ(merged.earnings_history.size(), 3u);
  // The financials chart sets the order, so 1Q2024 and 2Q2024 come before 3Q2024, which the
  // earnings chart alone has.
  EXPECT_EQ(merged.earnings_history[0],
            (core::EarningsQuarter{"1Q2024", std::nullopt, std::nullopt, Decimal(10), Decimal(2)}));
  EXPECT_EQ(merged.earnings_history[1],
            (core::EarningsQuarter{"2Q2024", dec("1.2"), std::nullopt, Decimal(11), std::nullopt}));
  EXPECT_EQ(merged.earnings_history[2],
            (core::EarningsQuarter{"3Q2024", dec("1.3"), dec("1.25"), std::nullopt, std::nullopt}));

  // Without either chart: the history rows with a label and at least one figure.
  auto history = build(R"("earningsHistory":{"history":[{"quarter":{"fmt":"3Q2024"},"epsActual":1},
      {"quarter":{"fmt":"4Q2024"}},{"epsActual":3},"row",{"period":"-1q","epsEstimate":{"raw":0.5}}]})");
  // Dropped are the row with a label but no figure, the row with a figure but no label, and the
  // entry that is plain text. The last row gets its label from "period", as it has no "quarter".
  ASSERT_EQ(history.earnings_history.size(), 2u);
  EXPECT_EQ(history.earnings_history[0].period, "3Q2024");
  EXPECT_EQ(history.earnings_history[1].period, "-1q");
  EXPECT_EQ(history.earnings_history[1].eps_estimate, dec("0.5"));
}

TEST(OverviewEarnings, AnalystCountAndOnlyARecommendationKey) {
  // 2^32 does not fit the 32-bit analyst count and is dropped instead of wrapping to 0. With
  // nothing else in the module there are no estimates at all. The next line shows that 2^32 - 1
  // still fits.
  EXPECT_EQ(build(R"("financialData":{"numberOfAnalystOpinions":4294967296})").estimates, std::nullopt);
  EXPECT_EQ(build(R"("financialData":{"numberOfAnalystOpinions":4294967295})").estimates->analyst_count,
            4294967295u);
  // A key without any figure is enough for a record, and the comparison with a default record
  // shows that nothing else was filled in. An empty key counts as missing, so the last case gives
  // no estimates.
  auto key_only = build(R"("financialData":{"recommendationKey":"hold"})");
  ASSERT_TRUE(key_only.estimates.has_value());
  core::AnalystEstimates expected;
  expected.recommendation_key = "hold";
  EXPECT_EQ(*key_only.estimates, expected);
  EXPECT_EQ(build(R"("financialData":{"recommendationKey":""})").estimates, std::nullopt);
}

// ---- ownership, insiders and short interest ----

TEST(OverviewOwnership, TheFixtureGivesEveryList) {
  // The lists follow one principle: an entry is skipped when it has no usable name or is no
  // object, while an unreadable figure costs that figure and not the entry.
  auto o = parse_overview(fixture("overview_ownership.json"), "ACME", kFetched);
  ASSERT_TRUE(o.has_value());
  ASSERT_TRUE(o->ownership.has_value());
  EXPECT_EQ(o->ownership->insiders_pct, dec("0.0205"));
  EXPECT_EQ(o->ownership->institutions_count, 3512u);

  // The empty organization and the non-object are skipped; both Blackrock rows are kept.
  ASSERT_EQ(o->institutions.size(), 3u);
  EXPECT_EQ(o->institutions[0],
            (core::HolderRow{"Vanguard Group Inc", 1338017206, dec("0.0884"), dec("244188140095"),
                             Date(year(2024) / 9 / 30), dec("0.0102")}));
  // A float position is no count, a bare-number date no date; the row stays.
  EXPECT_EQ(o->institutions[1], (core::HolderRow{"Blackrock Inc.", std::nullopt, dec("0.0661"), std::nullopt,
                                                 std::nullopt, std::nullopt}));
  // The same holder may appear more than once with different figures, so the names must not be
  // used as unique keys.
  EXPECT_EQ(o->institutions[2].holder, "Blackrock Inc.");
  EXPECT_EQ(text(o->institutions[2].report_date), "2024-09-30");
  ASSERT_EQ(o->funds.size(), 1u);
  EXPECT_EQ(o->funds[0].shares, 420000000u);

  ASSERT_EQ(o->insider_holders.size(), 1u);
  EXPECT_EQ(o->insider_holders[0], (core::InsiderHolder{"JANE ROE", "Chief Executive Officer", 3280180,
                                                        "Sale", Date(year(2024) / 10 / 31)}));
  ASSERT_EQ(o->insider_transactions.size(), 2u);
  EXPECT_EQ(o->insider_transactions[0].text, "Sale at price 225.00 per share.");
  EXPECT_EQ(o->insider_transactions[0].value, Decimal(22500000));
  // An empty transaction text is kept as empty text here, and the figures that can't be read are
  // missing; the row still counts.
  EXPECT_EQ(o->insider_transactions[1],
            (core::InsiderTransaction{"JOHN DOE", std::nullopt, "", 5000, std::nullopt, std::nullopt}));

  // The figures fit together: 1500 bought less 13500 sold is -12000, so the net count has to be a
  // signed type.
  EXPECT_EQ(o->net_insider, (core::NetInsiderActivity{"6m", 1500, 13500, -12000, dec("-0.003")}));
  EXPECT_EQ(o->short_interest,
            (core::ShortInterest{41000000, 39500000, dec("0.0068"), Date(year(2024) / 11 / 15),
                                 Date(year(2024) / 10 / 15), dec("2.1")}));
  // The same ratio as in the short interest record, given again as a field of the overview.
  EXPECT_EQ(o->short_ratio, dec("2.1"));
}

TEST(OverviewOwnership, RecordsPresentOnlyWithTheirKeyFields) {
  // One readable figure is enough for the ownership record; the empty module below gives none.
  EXPECT_EQ(build(R"("majorHoldersBreakdown":{"institutionsCount":3512})").ownership,
            (core::OwnershipSummary{std::nullopt, std::nullopt, std::nullopt, 3512}));
  EXPECT_EQ(build(R"("majorHoldersBreakdown":{})").ownership, std::nullopt);

  // The period is the key field here: without it the share counts are discarded, and with it the
  // record exists even if no count does.
  EXPECT_EQ(build(R"("netSharePurchaseActivity":{"buyShares":10,"netShares":10})").net_insider, std::nullopt);
  EXPECT_EQ(build(R"("netSharePurchaseActivity":{"period":"6m"})").net_insider,
            (core::NetInsiderActivity{"6m", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  // 9223372036854775808 is one more than a signed 64-bit count can hold. The value is missing, not
  // wrapped to a negative number, and the record stays because it has its period. One less, in the
  // next check, is read in full.
  EXPECT_EQ(text(build(R"("netSharePurchaseActivity":{"period":"6m","netShares":9223372036854775808})")
                     .net_insider->net_shares),
            "missing");
  EXPECT_EQ(text(build(R"("netSharePurchaseActivity":{"period":"6m","netShares":9223372036854775807})")
                     .net_insider->net_shares),
            "9223372036854775807");
  EXPECT_EQ(
      text(build(R"("netSharePurchaseActivity":{"period":"6m","netShares":-1.5})").net_insider->net_shares),
      "missing");

  // The statistics module also carries figures such as beta that say nothing about short interest,
  // so its presence alone does not make a record. The short ratio by itself does.
  EXPECT_EQ(build(R"("defaultKeyStatistics":{"beta":1})").short_interest, std::nullopt);
  EXPECT_EQ(build(R"("defaultKeyStatistics":{"shortRatio":2.1})").short_interest,
            (core::ShortInterest{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 dec("2.1")}));
}

// ---- related securities ----

TEST(RelatedSecurities, RecommendedSymbols) {
  // Blank, missing, empty and non-text symbols are skipped and do not count toward six.
  EXPECT_EQ(parse_recommended_symbols(fixture("related_recommendations.json")),
            (std::vector<std::string>{"MSFT", "^GSPC", "BRK-B", "EURUSD=X", "SHOP.TO", "amzn"}));

  // Ten valid symbols, S0 to S9, of which the first six must be returned.
  std::string ten = R"({"finance":{"result":[{"recommendedSymbols":[)";
  for (int i = 0; i < 10; ++i)
    ten += std::string(i ? "," : "") + R"({"symbol":"S)" + std::to_string(i) + "\"}";
  ten += "]}]}}";
  EXPECT_EQ(parse_recommended_symbols(ten), (std::vector<std::string>{"S0", "S1", "S2", "S3", "S4", "S5"}));

  // No usable list gives an empty result and not an error, whether the envelope is wrong, the body
  // is no JSON, or the symbols are all refused, as "A/B" and "A B" are.
  for (const char* body :
       {R"({"finance":{"result":[]}})", R"({"finance":{"result":[{"recommendedSymbols":{}}]}})",
        R"({"finance":{"result":null,"error":{"code":"Not Found"}}})", "<html>", R"([])",
        R"({"finance":{"result":[{"recommendedSymbols":[{"symbol":"A/B"},{"symbol":"A B"}]}]}})"}) {
    EXPECT_TRUE(parse_recommended_symbols(body).empty()) << body;
  }
  // Besides letters, the dot, caret, hyphen and equals sign must pass, since they occur in
  // listings, indices, currencies and exchange rates. Spaces, slashes and letters outside ASCII
  // are refused, and so is empty text.
  EXPECT_TRUE(valid_symbol("JPMG.L") && valid_symbol("^VIX") && valid_symbol("BTC-USD") &&
              valid_symbol("EURUSD=X"));
  EXPECT_FALSE(valid_symbol("") || valid_symbol("AAPL ") || valid_symbol("BRK/B") || valid_symbol("ÄPL"));
}

TEST(RelatedSecurities, QuotesFollowTheRequestedOrder) {
  // The capture spans both groups of quotes in this test, so the later count of 1 includes
  // whatever the first group logged, which must be 0.
  log::Capture logs;
  auto related = parse_related_quotes(fixture("related_quotes.json"), {"MSFT", "^GSPC", "BRK-B", "EURUSD=X",
                                                                       "SHOP.TO", "AMZN", "MSFT", "brk-b"});
  // Eight symbols are requested and five rows come back: the repeated MSFT adds nothing, and
  // neither AMZN nor the lower-case "brk-b" yields a row.
  ASSERT_EQ(related.size(), 5u);
  // The second MSFT quote wins; a symbol requested twice appears once.
  EXPECT_EQ(related[0], (core::RelatedSecurity{"MSFT", "Microsoft Corporation", dec("421.5"),
                                               core::Currency::USD, dec("0.86")}));
  EXPECT_EQ(related[1].symbol, "^GSPC");
  EXPECT_EQ(related[1].name, "S&P 500");
  // "longName" null decides alone: the symbol is the name. No currency: USD, no warning.
  EXPECT_EQ(related[2],
            (core::RelatedSecurity{"BRK-B", "BRK-B", dec("455.1"), core::Currency::USD, std::nullopt}));
  EXPECT_EQ(related[3].name, "EUR/USD");
  EXPECT_EQ(related[3].change_pct, dec("0.08"));
  // Here the currency comes from the quote itself, and the change is a negative percentage kept
  // with its sign.
  EXPECT_EQ(related[4], (core::RelatedSecurity{"SHOP.TO", "Shopify Inc.", dec("152.3"), core::Currency::CAD,
                                               dec("-1.25")}));
  EXPECT_EQ(logs.count("unrecognized yahoo currency code"), 0u);

  auto pence = parse_related_quotes(
      R"({"quoteResponse":{"result":[{"symbol":"VOD.L","shortName":"Vodafone","currency":"GBp"},
          {"symbol":"X","currency":""}]}})",
      {"VOD.L", "X"});
  ASSERT_EQ(pence.size(), 2u);
  EXPECT_EQ(pence[0].currency, core::Currency::GBX);
  EXPECT_EQ(pence[0].name, "Vodafone");
  EXPECT_EQ(pence[1].currency, core::Currency::USD);
  // The warning belongs to "X", whose currency is an empty text. That differs from the overview
  // builder, where an empty currency is silent, and from BRK-B above, which names no currency at
  // all.
  EXPECT_EQ(logs.count("unrecognized yahoo currency code"), 1u);

  // An unusable answer gives an empty list even though a symbol was requested; no placeholder row
  // is made for it.
  EXPECT_TRUE(parse_related_quotes(R"({"quoteResponse":{"result":{}}})", {"X"}).empty());
  EXPECT_TRUE(parse_related_quotes("", {"X"}).empty());
}

}  // namespace
}  // namespace vek::data::yahoo_overview
