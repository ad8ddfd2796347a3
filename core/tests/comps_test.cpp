/*
 * Checks peer comparison end to end: company overviews become a table with ranks, peer summaries
 * and a provenance for each figure, and growth values become scatter points. The small builders at
 * the top make overviews and periods with known figures, and most table tests start from the same
 * four-company set, then read cells by row and column index. Rows come out subject first, so a row
 * index in an assertion is not always an index into the input. The later tests cover the
 * statistics alone, then the step that turns stored annual periods into growth windows and values,
 * and finally feed those into a table.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/fundamentals/comps.h"
#include "core/fundamentals/stats.h"
#include "fundamentals_values.h"

namespace {

using vek::core::fundamentals_testing::d;
using vek::core::fundamentals_testing::text;
using namespace std::chrono_literals;
using vek::core::CagrWindows;
using vek::core::CompanyOverview;
using vek::core::CompTable;
using vek::core::CompTemplate;
using vek::core::Date;
using vek::core::dec;
using vek::core::Decimal;
using vek::core::Derivation;
using vek::core::DerivationInput;
using vek::core::FundamentalPeriod;
using vek::core::MetricValues;
using vek::core::PeerCompany;
using vek::core::PeriodFreq;
using vek::core::PeriodsByTicker;
using vek::core::ScatterMetric;
namespace comps = vek::core::comps;
namespace comps_input = vek::core::comps_input;
namespace stats = vek::core::stats;

// The name doubles as the symbol, so "Microsoft" is not a ticker here; tables must take their
// tickers from the key of each pair, which is how the tests can tell the two apart.
CompanyOverview company(std::string name) {
  CompanyOverview o;
  // The symbol is copied before the next line moves from the same string; the other way round it
  // would be left unspecified.
  o.symbol = name;
  o.name = std::move(name);
  // The 59 seconds are there to show that the provenance text drops seconds: 14:05:59 must read
  // "14:05 UTC", not round up to 14:06.
  o.fetched_at = std::chrono::sys_days(d("2025-01-05")) + 14h + 5min + 59s;
  return o;
}

// Four companies, the subject second in the set and asked for in lower case.
std::vector<PeerCompany> peer_set() {
  CompanyOverview msft = company("Microsoft");
  msft.market_cap = dec("3100000000000");
  msft.pe_ratio = dec("35.0");
  msft.prev_close = dec("420");
  msft.eps = dec("-1");  // no cross-check with a negative EPS
  msft.beta = dec("5");
  msft.week52_change = dec("-0.04");

  CompanyOverview aapl = company("Apple");
  aapl.market_cap = dec("3500000000000");
  // The same number as Microsoft's 35.0 but with another scale, so a tie has to be found by value
  // while the stored text keeps both decimals.
  aapl.pe_ratio = dec("35.00");
  aapl.prev_close = dec("230.5");
  aapl.eps = dec("6.57");
  aapl.beta = dec("5");
  aapl.week52_change = dec("0");

  CompanyOverview goog = company("Alphabet");
  goog.market_cap = dec("2000000000000");
  goog.pe_ratio = dec("25");
  goog.beta = dec("3");
  goog.week52_change = dec("0.1234");

  // No figures at all, and a lower-case key below: the row must still appear, as "IBM", with empty
  // cells.
  CompanyOverview ibm = company("IBM");
  return {{"MSFT", msft}, {"AAPL", aapl}, {"GOOG", goog}, {"ibm", ibm}};
}

std::vector<std::string> row_tickers(const CompTable& t) {
  std::vector<std::string> out;
  for (const auto& r : t.rows) out.push_back(r.ticker);
  return out;
}

// Writes one column as text, "rank/of" for each ranked row and "-" for the others, each followed
// by a space, so expected strings end in a space too. It reads rank_of whenever rank is set, so
// the two must be set together.
std::string ranks(const CompTable& t, size_t column) {
  std::string out;
  for (const auto& r : t.rows) {
    const auto& c = r.cells[column];
    out += c.rank ? std::to_string(*c.rank) + "/" + std::to_string(*c.rank_of) : "-";
    out += " ";
  }
  return out;
}

TEST(CompTable, SubjectFirstRanksSummariesAndProvenance) {
  const auto peers = peer_set();
  const CompTable t = comps::build_table("aapl", peers, {}, {}, CompTemplate::TradingMultiples);
  // This order is what the column indices in the tests stand on: 0 is the market cap, 1 the P/E
  // and 2 the forward P/E.
  EXPECT_EQ(t.columns, (std::vector<std::string>{"Mkt Cap", "P/E", "Fwd P/E", "EV/EBITDA", "P/S"}));
  // Only the subject moves; the others keep the order of the input.
  EXPECT_EQ(row_tickers(t), (std::vector<std::string>{"AAPL", "MSFT", "GOOG", "IBM"}));
  EXPECT_TRUE(t.rows[0].is_subject);
  EXPECT_FALSE(t.rows[1].is_subject);
  EXPECT_EQ(t.rows[0].name, "Apple");

  // P/E 35.00, 35.0, 25, none: the two 35s tie.
  EXPECT_EQ(ranks(t, 1), "1/3 1/3 3/3 - ");
  EXPECT_EQ(t.rows[0].cells[1].value->to_string(), "35.00");  // stored exactly, never rounded
  // The summaries are the peers' (35.0 and 25): the subject's own 35.00 is what they are
  // read against.
  EXPECT_EQ(t.min[1], dec("25"));
  EXPECT_EQ(t.max[1], dec("35"));
  // With two peers the median is the mean of both, (25 + 35) / 2 = 30, the same as the average, so
  // this case cannot tell the two apart.
  EXPECT_EQ(t.median[1], dec("30"));
  EXPECT_EQ(t.avg[1], dec("30"));
  // A column nobody has: no ranks and no summaries.
  EXPECT_EQ(ranks(t, 2), "- - - - ");
  EXPECT_FALSE(t.min[2] || t.median[2] || t.avg[2] || t.max[2]);

  const std::string as_of = "Jan 5, 2025 14:05 UTC";
  // With a price and a positive EPS the P/E is checked against their quotient: 230.5 / 6.57 =
  // 35.08, shown as 35.1. The check is only reported; the cell keeps the provider's 35.00, shown
  // as 35.0.
  const Derivation checked{"P/E",
                           "check: price / EPS TTM = 35.1\u00d7",
                           {{"P/E", "35.0\u00d7", "Yahoo quoteSummary", as_of},
                            {"Price", "230.50", "Yahoo quoteSummary", as_of},
                            {"EPS TTM", "6.57", "Yahoo quoteSummary", as_of}},
                           std::nullopt};
  EXPECT_EQ(t.rows[0].cells[1].derivation, checked);
  // Microsoft has a price but an EPS of -1, so the derivation falls back to the reported value
  // with a single input.
  const Derivation plain{"P/E",
                         "Yahoo quoteSummary reported value",
                         {{"P/E", "35.0\u00d7", "Yahoo quoteSummary", as_of}},
                         std::nullopt};
  EXPECT_EQ(t.rows[1].cells[1].derivation, plain);
  EXPECT_EQ(t.rows[0].cells[0].derivation->inputs[0].value, "3.5T");
  EXPECT_FALSE(t.rows[3].cells[1].derivation);  // an empty cell has no provenance
}

// A subject far from its peers leaves their median where the peers are, and the CSV says
// whose summaries they are; a table of members alone (no subject) sums up every row.
TEST(CompTable, SummariesAreThePeersAndSaySo) {
  std::vector<PeerCompany> peers;
  for (const auto& [ticker, pe] : std::vector<std::pair<const char*, const char*>>{
           {"XAFY", "200"}, {"P1", "7"}, {"P2", "7.6"}, {"P3", "9"}}) {
    CompanyOverview o = company(ticker);
    o.pe_ratio = dec(pe);
    peers.emplace_back(ticker, o);
  }
  // The peers' P/E are 7, 7.6 and 9, so their median is 7.6. Were the subject's 200 counted too,
  // it would be (7.6 + 9) / 2 = 8.3, the figure the table without a subject gives below.
  const CompTable t = comps::build_table("XAFY", peers, {}, {}, CompTemplate::TradingMultiples);
  EXPECT_EQ(t.median[1], dec("7.6"));
  EXPECT_EQ(t.max[1], dec("9"));
  EXPECT_EQ(ranks(t, 1), "1/4 4/4 3/4 2/4 ") << "the subject still ranks among them";
  EXPECT_EQ(comps::summary_labels(t)[1], "Peer median");
  // The leading line break pins the label to the start of a CSV line, so a match elsewhere in the
  // text does not count.
  EXPECT_NE(comps::table_csv(t).find("\nPeer median,,"), std::string::npos);

  // An empty ticker asks for a table without a subject, which also changes the label from "Peer
  // median" to "Median".
  const CompTable members = comps::build_table("", peers, {}, {}, CompTemplate::TradingMultiples);
  EXPECT_EQ(members.median[1], dec("8.3"));
  EXPECT_EQ(comps::summary_labels(members)[1], "Median");
  // A subject alone has no peers to sum up.
  const CompTable alone =
      comps::build_table("XAFY", std::span(peers).first(1), {}, {}, CompTemplate::TradingMultiples);
  EXPECT_FALSE(alone.median[1] || alone.min[1] || alone.avg[1] || alone.max[1]);
}

TEST(CompTable, GrowthColumnAndPercentTexts) {
  const auto peers = peer_set();
  FundamentalPeriod start;
  start.freq = PeriodFreq::Annual;
  start.period_end = d("2021-09-25");
  start.fiscal_label = "FY2021";
  start.revenue = dec("365817000000");
  start.source = vek::core::PeriodSource::Yahoo;
  // Copied from the first period, so the frequency carries over and only the fields that differ
  // are set again.
  FundamentalPeriod end = start;
  end.period_end = d("2024-09-28");
  end.fiscal_label = "FY2024";
  end.revenue = dec("391035000000");
  end.source = vek::core::PeriodSource::Edgar;
  // An EDGAR period shows its accession number in the source text, while the Yahoo one shows just
  // the provider's name.
  end.accession = "0000320193-24-000123";

  // The value is deliberately not what the two revenues give: 391.035 / 365.817 over 3.01 years is
  // about 2.2% a year. The formula text must end in the 12.3% passed in, which shows that the
  // table reports the given value and does not compute its own.
  const std::map<std::string, Decimal> rev_cagr = {{"AAPL", dec("0.1234")}, {"MSFT", dec("0.05")}};
  const CagrWindows windows = {{"AAPL", {start, end}}};
  const CompTable t = comps::build_table("AAPL", peers, rev_cagr, windows, CompTemplate::Growth);
  EXPECT_EQ(ranks(t, 1), "1/2 2/2 - - ");
  // The exponent comes from the dates, not from the fiscal labels: 2021-09-25 to 2024-09-28 is
  // 1099 days, or 3.01 years.
  const Derivation growth{"Rev CAGR 3Y",
                          "(Revenue FY2024 / Revenue FY2021)^(1/3.01) - 1 = +12.3%",
                          {{"Revenue FY2021", "365.82B", "Yahoo", "2021-09-25"},
                           {"Revenue FY2024", "391.04B", "EDGAR 0000320193-24-000123", "2024-09-28"}},
                          std::nullopt};
  EXPECT_EQ(t.rows[0].cells[1].derivation, growth);
  EXPECT_TRUE(t.rows[1].cells[1].value);        // a value without a window keeps its rank...
  EXPECT_FALSE(t.rows[1].cells[1].derivation);  // ...but has no provenance

  // 52w change: 0, -0.04, 0.1234 as percent texts.
  EXPECT_EQ(t.rows[0].cells[2].derivation->inputs[0].value, "0.0%");
  // Negative and positive changes carry their sign and zero has none. Row 1 is Microsoft, because
  // the subject Apple was moved ahead of it.
  EXPECT_EQ(t.rows[1].cells[2].derivation->inputs[0].value, "-4.0%");
  EXPECT_EQ(t.rows[2].cells[2].derivation->inputs[0].value, "+12.3%");

  // A window whose end is not after its start gives no provenance.
  const CagrWindows backwards = {{"AAPL", {end, start}}};
  EXPECT_FALSE(comps::build_table("AAPL", peers, rev_cagr, backwards, CompTemplate::Growth)
                   .rows[0]
                   .cells[1]
                   .derivation);
}

TEST(CompTable, CompetitionRanksAndUnknownSubject) {
  const auto peers = peer_set();
  // A ticker outside the set is no error: no row is added for it, none is marked, and the input
  // order stays as it was.
  const CompTable t = comps::build_table("NVDA", peers, {}, {}, CompTemplate::Leverage);
  EXPECT_EQ(row_tickers(t), (std::vector<std::string>{"MSFT", "AAPL", "GOOG", "IBM"}));
  for (const auto& r : t.rows) EXPECT_FALSE(r.is_subject);
  // Equal values share a rank and the next one skips: the two betas of 5 are both 1st and the 3 is
  // 3rd, not 2nd. IBM has no beta and is not counted in the "of 3".
  EXPECT_EQ(ranks(t, 2), "1/3 1/3 3/3 - ");                        // beta 5, 5, 3
  EXPECT_EQ(t.rows[0].cells[2].derivation->inputs[0].value, "5");  // compact text
  EXPECT_EQ(CompTemplate::from_id("leverage"), CompTemplate(CompTemplate::Leverage));
  // Ids match by exact case, and an unknown one gives an empty result.
  EXPECT_FALSE(CompTemplate::from_id("Leverage"));
}

// Market caps in two currencies are no comparison as raw numbers: the cap column ranks only
// the companies in one currency; ratios rank every company whatever its currency.
TEST(CompTable, MarketCapRanksOnlyAmountsInOneCurrency) {
  using vek::core::Currency;
  struct Company {
    const char* ticker;
    Currency currency;
    const char* cap;  // null: none
  };
  struct Case {
    const char* name;
    const char* subject;
    // A subject, where there is one, has to be listed first: the last loop pairs row i with
    // company i, and that holds only if building the table moves nothing.
    std::vector<Company> companies;
    std::optional<Currency> ranked_in;
    std::string cap_ranks;      // in row order, the subject first
    std::string cap_summaries;  // min, median, avg and max over the caps in that currency
    // Counts companies whose cap is in another currency. A company without a cap is not among
    // them.
    size_t left_out;
  };
  // The subject's currency decides if the subject has a cap; otherwise the currency with the most
  // caps does. In the fourth case GBP wins with two caps to one: AAA is in USD but has no cap and
  // so no vote, or it would be a 2 to 2 tie that goes to the first row's USD.
  const Case cases[] = {
      // A £60B cap is not ranked above a $50B one.
      {"the subject's currency",
       "AAA",
       {{"AAA", Currency::USD, "50"},
        {"BBB", Currency::GBP, "60"},
        {"CCC", Currency::USD, "40"},
        {"DDD", Currency::USD, "70"}},
       Currency::USD,
       "2/3 - 3/3 1/3 ",
       "40 55 55 70 ",  // the peers' $40B and $70B
       1},
      {"no subject: the currency most share",
       "",
       {{"AAA", Currency::USD, "90"}, {"BBB", Currency::GBP, "60"}, {"CCC", Currency::GBP, "80"}},
       Currency::GBP,
       "- 2/2 1/2 ",
       "60 70 70 80 ",
       1},
      {"a tie goes to the first row's",
       "",
       {{"AAA", Currency::EUR, "10"}, {"BBB", Currency::JPY, "900"}},
       Currency::EUR,
       "1/1 - ",
       "10 10 10 10 ",
       1},
      {"a subject without a cap leaves the choice to the others",
       "AAA",
       {{"AAA", Currency::USD, nullptr},
        {"BBB", Currency::GBP, "60"},
        {"CCC", Currency::GBP, "80"},
        {"DDD", Currency::USD, "70"}},
       Currency::GBP,
       "- 2/2 1/2 - ",
       "60 70 70 80 ",
       1},
      {"one currency ranks everyone",
       "AAA",
       {{"AAA", Currency::CHF, "5"}, {"BBB", Currency::CHF, "6"}},
       Currency::CHF,
       "2/2 1/2 ",
       "6 6 6 6 ",
       0},
      {"nobody has a cap", "", {{"AAA", Currency::USD, nullptr}}, std::nullopt, "- ", "- - - - ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PeerCompany> peers;
    for (const Company& k : c.companies) {
      CompanyOverview o = company(k.ticker);
      o.currency = k.currency;
      if (k.cap) o.market_cap = dec(k.cap);
      // The same P/E for everyone, so that column must come out as one full tie ("1/4" four times
      // for four companies) whatever the currencies are.
      o.pe_ratio = dec("10");
      peers.emplace_back(k.ticker, o);
    }
    const CompTable t = comps::build_table(c.subject, peers, {}, {}, CompTemplate::TradingMultiples);
    EXPECT_EQ(t.rank_currency[0], c.ranked_in);
    EXPECT_EQ(ranks(t, 0), c.cap_ranks);
    std::string summaries;
    // The order must match cap_summaries: min, median, avg, max. The values are normalized first
    // because they are compared as text, where 55 and 55.0 would differ.
    for (const auto* line : {&t.min, &t.median, &t.avg, &t.max})
      summaries += ((*line)[0] ? (*line)[0]->normalize().to_string() : "-") + " ";
    EXPECT_EQ(summaries, c.cap_summaries);
    EXPECT_EQ(t.left_out[0], c.left_out);
    EXPECT_EQ(t.left_out[1], 0u);  // P/E sums up every company
    const std::string tie = "1/" + std::to_string(peers.size()) + " ";
    std::string all_tied;
    for (size_t i = 0; i < peers.size(); ++i) all_tied += tie;
    EXPECT_EQ(ranks(t, 1), all_tied);  // P/E: every company, one tie
    EXPECT_FALSE(t.rank_currency[1]);
    // The value of a company left out of the rank is kept.
    for (size_t i = 0; i < c.companies.size(); ++i)
      EXPECT_EQ(t.rows[i].cells[0].value.has_value(), c.companies[i].cap != nullptr) << i;
  }
}

// Cached provider figures near the top of the decimal range leave the average and the
// P/E cross-check out instead of stopping the program; the median halves first.
TEST(CompTable, FiguresBeyondTheDecimalRange) {
  CompanyOverview a = company("A");
  a.market_cap = dec("50000000000000000000000000000");
  // This price over this tiny EPS is a quotient too large for a Decimal, so the cross-check has to
  // be given up.
  a.pe_ratio = dec("12");
  a.prev_close = dec("10000000000");
  a.eps = dec("0.0000000000000000000000000001");
  CompanyOverview b = company("B");
  b.market_cap = dec("50000000000000000000000000000");
  const std::vector<PeerCompany> peers = {{"A", a}, {"B", b}};
  const CompTable t = comps::build_table("", peers, {}, {}, CompTemplate::TradingMultiples);
  // The two caps cannot be added within the range, so the average stays empty. The median takes
  // half of each before adding, which gives the cap itself back.
  EXPECT_FALSE(t.avg[0]);
  EXPECT_EQ(t.median[0], dec("50000000000000000000000000000"));
  EXPECT_EQ(t.max[0], dec("50000000000000000000000000000"));
  // The overflow in the cap column does not touch this one, where A alone has a figure.
  EXPECT_EQ(t.avg[1], dec("12"));
  const Derivation& pe = *t.rows[0].cells[1].derivation;
  EXPECT_EQ(pe.formula, "Yahoo quoteSummary reported value");
  EXPECT_EQ(pe.inputs.size(), 1u);
}

TEST(CompScatter, AxesFromGrowthValuesOrTheOverview) {
  auto peers = peer_set();
  // A second entry that differs from "AAPL" only in case, to show how the subject is matched when
  // the set holds it twice.
  peers.push_back({"Aapl", company("Apple again")});
  peers.back().second.pe_ratio = dec("1");
  MetricValues values;
  // The growth figures are looked up by the key as written in the peer set, so "AAPL" and "Aapl"
  // each find their own.
  values[ScatterMetric::RevCagr3y] = {{"AAPL", dec("0.12")}, {"MSFT", dec("0.05")}, {"Aapl", dec("0.2")}};
  const auto points =
      comps::scatter_points("aapl", peers, values, ScatterMetric::RevCagr3y, ScatterMetric::Pe);
  ASSERT_EQ(points.size(), 3u);         // GOOG has no growth figure, IBM nothing
  EXPECT_EQ(points[0].ticker, "MSFT");  // peer-set order, the subject not moved
  EXPECT_FALSE(points[0].is_subject);
  EXPECT_EQ(points[1].ticker, "AAPL");
  EXPECT_EQ(points[1].y, dec("35.00"));
  EXPECT_TRUE(points[1].is_subject);
  EXPECT_EQ(points[2].ticker, "AAPL");
  EXPECT_TRUE(points[2].is_subject);  // every case-insensitive match is marked

  // An entry for "pe" overrides the overview.
  values[ScatterMetric::Pe] = {{"GOOG", dec("99")}};
  const auto overridden = comps::scatter_points("x", peers, values, ScatterMetric::Pe, ScatterMetric::Pe);
  // The override lists only GOOG, which moves from 25 to 99; Microsoft and both Apple entries
  // still take their P/E from the overview. IBM has none and is dropped.
  ASSERT_EQ(overridden.size(), 4u);
  EXPECT_EQ(overridden[2].x, dec("99"));
  // This metric has no fallback in the overview, so without values there is no point to draw.
  EXPECT_TRUE(comps::scatter_points("x", peers, {}, ScatterMetric::TevRev, ScatterMetric::Pe).empty());

  EXPECT_EQ(ScatterMetric::parse("tev_ebitda"), ScatterMetric(ScatterMetric::TevEbitda));
  EXPECT_FALSE(ScatterMetric::parse("PE"));
}

TEST(CompStats, MedianPercentileAndRank) {
  // Unsorted on purpose: the results need sorted values, and the last check of the test makes sure
  // the caller's vector was not the one sorted.
  const std::vector<Decimal> four = {dec("4"), dec("2"), dec("1"), dec("3")};
  // The percentile is the nearest rank and so one of the inputs: 25% of 4 values is the 1st of 1,
  // 2, 3, 4. Interpolating would give 1.75 instead.
  EXPECT_EQ(stats::percentile(four, 25), dec("1"));
  EXPECT_EQ(stats::percentile(four, 75), dec("3"));
  EXPECT_EQ(stats::percentile(four, 0), dec("1"));
  EXPECT_EQ(stats::percentile(four, 100), dec("4"));
  // The share of values at or below the given one: 1, 2 and 3 out of four make 75.
  EXPECT_EQ(stats::percentile_rank(four, dec("3")), 75u);
  EXPECT_EQ(stats::percentile_rank(four, dec("0")), 0u);
  EXPECT_EQ(stats::percentile_rank(four, dec("9")), 100u);
  // One of three is 33.3%, given as the whole number 33.
  EXPECT_EQ(stats::percentile_rank(std::vector<Decimal>{dec("1"), dec("2"), dec("3")}, dec("1")), 33u);
  EXPECT_EQ(stats::median(std::vector<Decimal>{dec("1"), dec("2"), dec("3"), dec("10")}), dec("2.5"));
  EXPECT_EQ(stats::median(std::vector<Decimal>{dec("2"), dec("1"), dec("2")}), dec("2"));
  EXPECT_FALSE(stats::median({}));
  EXPECT_FALSE(stats::percentile({}, 50));
  EXPECT_EQ(four[0], dec("4"));  // the input is left as it was
}

// Builds a fiscal year; a null revenue or EPS leaves that field unset, while the label must be a
// real string because it also forms the accession. The source is left at its default, which the
// table shows as EDGAR.
FundamentalPeriod annual(std::string_view end, const char* revenue, const char* eps, const char* label) {
  FundamentalPeriod p;
  p.symbol = "AAA";
  p.freq = PeriodFreq::Annual;
  p.period_end = d(end);
  p.fiscal_label = label;
  if (revenue) p.revenue = dec(revenue);
  if (eps) p.eps_diluted = dec(eps);
  p.accession = std::string("acc-") + label;
  return p;
}

TEST(CompInputs, GrowthWindowsAndValuesFromStoredPeriods) {
  // Newer than every fiscal year and with a revenue of only 40, so the growth figures would be
  // visibly wrong if a quarter were taken for the latest year.
  FundamentalPeriod quarter = annual("2024-03-31", "40", "1", "Q1 FY2024");
  quarter.freq = PeriodFreq::Quarterly;
  PeriodsByTicker periods;
  // Revenue grows by exactly 10% a year, which makes the expected rates easy to check by hand.
  periods["AAA"] = {annual("2020-12-31", "100", "1", "FY2020"), annual("2021-12-31", "110", "1.5", "FY2021"),
                    annual("2022-12-31", "121", nullptr, "FY2022"),
                    annual("2023-12-31", "133.1", "2", "FY2023"), quarter};
  periods["BBB"] = {annual("2023-12-31", "50", nullptr, "FY2023")};
  const std::vector<std::string> peers = {" bbb", "ccc"};

  const CagrWindows windows = comps_input::build("aaa", peers, periods);
  // Only AAA has a window: BBB has a single year and CCC no periods. The ticker asked for as "aaa"
  // comes back in upper case.
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows.at("AAA").first.fiscal_label, "FY2020");
  EXPECT_EQ(windows.at("AAA").second.fiscal_label, "FY2023");

  const MetricValues values = comps_input::build_growth("aaa", peers, periods);
  // Not 0.1000, since 1095 days are slightly less than three average years: 1.331^(1/2.998) - 1 =
  // 0.10007, which is 0.1001 at four places.
  EXPECT_EQ(values.at(ScatterMetric::RevCagr3y).at("AAA").to_string(), "0.1001");
  EXPECT_EQ(values.at(ScatterMetric::RevYoy).at("AAA"), dec("0.1"));
  // The year without EPS is absent from the series, so the last change compares with 2021.
  EXPECT_EQ(values.at(ScatterMetric::EpsGrowth).at("AAA"), dec("2") / dec("1.5") - dec("1"));
  // One year has nothing to be compared with, so the ticker is absent rather than listed with a
  // growth of zero.
  EXPECT_FALSE(values.at(ScatterMetric::RevCagr3y).contains("BBB"));
  EXPECT_FALSE(values.at(ScatterMetric::RevYoy).contains("BBB"));

  // The inputs feed the table: 1095 days show as 3 years.
  auto peers_set = peer_set();
  peers_set.push_back({"AAA", company("Triple A")});
  const CompTable t = comps::build_table("AAA", peers_set, values.at(ScatterMetric::RevCagr3y), windows,
                                         CompTemplate::Growth);
  EXPECT_EQ(t.rows[0].cells[1].derivation->formula, "(Revenue FY2023 / Revenue FY2020)^(1/3) - 1 = +10.0%");
  EXPECT_EQ(t.rows[0].cells[1].derivation->inputs[1],
            (DerivationInput{"Revenue FY2023", "133.1", "EDGAR acc-FY2023", "2023-12-31"}));
}

}  // namespace
