// The fundamentals sync: Yahoo's time series turned into periods, the merge with EDGAR's
// periods, the fetch against scripted services on loopback, and the refresh that stores
// the result on a migrated database.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/edgar/client.h"
#include "data/net/host_budget.h"
#include "data/sync_fundamentals/fetch.h"
#include "data/sync_fundamentals/refresh.h"
#include "data/yahoo_fundamentals/client.h"
#include "fake_http_server.h"
#include "store_fixture.h"
#include "test_data.h"

namespace vek::data::sync_fundamentals {
namespace {

using core::FundamentalPeriod;
using core::FundamentalsCoverage;
using core::PeriodFreq;
using core::PeriodSource;
using testing::answer_text;
using testing::FakeAnswer;
using testing::FakeHttpServer;

// The name is a path under the test data's "edgar/" folder; the Yahoo recording used further down
// lies elsewhere and is read with test_data directly.
std::string fixture(const std::string& name) { return testing::test_data("edgar/" + name); }

core::Date day(int y, unsigned m, unsigned d) {
  return core::Date(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d));
}

// Amounts are passed as decimal text, and one left out stays an empty optional, which is the gap a
// merge may fill. The symbol is fixed, and the label names the source, so a merge test can see
// whose period survived.
FundamentalPeriod period(PeriodSource source, PeriodFreq freq, core::Date end,
                         std::optional<std::string> revenue = {}, std::optional<std::string> net = {}) {
  FundamentalPeriod p;
  p.symbol = "ACME";
  p.source = source;
  p.freq = freq;
  p.period_end = end;
  p.fiscal_label = source == PeriodSource::Edgar ? "edgar" : "yahoo";
  if (revenue) p.revenue = core::dec(*revenue);
  if (net) p.net_income = core::dec(*net);
  return p;
}

// A time-series answer of one result holding the given series members.
std::string timeseries(const std::string& members) {
  // The members are pasted in as raw JSON, without a leading comma. An empty string still gives a
  // readable answer, a result holding only its meta, which stands for a symbol Yahoo has no series
  // for.
  return R"({"timeseries":{"result":[{"meta":{"symbol":["ACME"]})" + (members.empty() ? "" : "," + members) +
         R"(}],"error":null}})";
}

// The raw value goes in unquoted, so it must be a JSON number. The date is a quoted string and may
// be nonsense, which the test of bad points relies on.
std::string point(const std::string& date, const std::string& raw) {
  return R"({"asOfDate":")" + date + R"(","reportedValue":{"raw":)" + raw + "}}";
}

// ------------------------------------------------------------------------- Yahoo periods

TEST(YahooFundamentals, TheRequestAsksForTwentyFourSeriesInTableOrder) {
  // Each metric appears twice in a row, annual before quarterly, so twelve metrics give 24 names
  // with 23 commas between them. A metric added to the table changes this count and perhaps the
  // two ends checked here.
  const std::string types = yahoo_fundamentals::timeseries_types();
  EXPECT_TRUE(types.starts_with("annualTotalRevenue,quarterlyTotalRevenue,annualGrossProfit,"));
  EXPECT_TRUE(types.ends_with(",annualFreeCashFlow,quarterlyFreeCashFlow,annualEBITDA,quarterlyEBITDA"));
  EXPECT_EQ(std::count(types.begin(), types.end(), ','), 23);
}

TEST(YahooFundamentals, PointsBecomeLabelledPeriods) {
  // Nine entries go in and four periods must come out. The null entry, the date "bad", the null
  // reportedValue and the "trailing" series each give no period, and the two points of 2024-09-28
  // fall into one. The symbol is passed in lower case and expected back in upper case.
  auto body = yahoo_fundamentals::read_timeseries_answer(timeseries(
      R"("quarterlyTotalRevenue":[null,)" + point("2024-03-30", "100") + "," + point("bad", "1") + "," +
      R"({"asOfDate":"2024-06-29","reportedValue":null}],"annualNetIncome":[)" + point("2024-09-28", "12.5") +
      "," + point("2023-09-30", "10") + "," + point("2024-09-28", "13") + R"(],"annualMadeUpThing":[)" +
      point("2022-12-31", "7") + R"(],"trailingTotalRevenue":[)" + point("2024-12-31", "9") + "]"));
  ASSERT_TRUE(body.ok()) << body.error().message;
  auto got = yahoo_fundamentals::periods_from_answer(*body, "acme");
  ASSERT_EQ(got.periods.size(), 4u);
  struct Want {
    PeriodFreq freq;
    core::Date end;
    const char* label;
    std::optional<const char*> revenue, net;
  };
  // The rows are compared by index, so their order is part of the expectation: annual periods
  // before quarterly ones, and the earlier end first within each, although the answer sends the
  // quarterly series first.
  const Want want[] = {
      // An unknown metric still makes its period, without a value.
      {PeriodFreq::Annual, day(2022, 12, 31), "FY2022", {}, {}},
      {PeriodFreq::Annual, day(2023, 9, 30), "FY2023", {}, "10"},
      // The later point of one period and metric wins.
      {PeriodFreq::Annual, day(2024, 9, 28), "FY2024", {}, "13"},
      {PeriodFreq::Quarterly, day(2024, 3, 30), "Q1 2024", "100", {}},
  };
  for (size_t i = 0; i < std::size(want); ++i) {
    const FundamentalPeriod& p = got.periods[i];
    SCOPED_TRACE(p.fiscal_label);
    EXPECT_EQ(p.symbol, "ACME");
    EXPECT_EQ(p.source, PeriodSource::Yahoo);
    EXPECT_EQ(p.freq, want[i].freq);
    EXPECT_EQ(p.period_end, want[i].end);
    EXPECT_EQ(p.fiscal_label, want[i].label);
    // A missing value must compare equal to an empty optional; a zero in its place would fail
    // here.
    EXPECT_EQ(p.revenue, want[i].revenue ? std::optional(core::dec(*want[i].revenue)) : std::nullopt);
    EXPECT_EQ(p.net_income, want[i].net ? std::optional(core::dec(*want[i].net)) : std::nullopt);
    EXPECT_EQ(p.accession, std::nullopt);
  }
  // Three annual periods are present, but none of them has revenue; only the quarterly one does,
  // and that is not enough for Full.
  EXPECT_EQ(got.coverage, FundamentalsCoverage::Partial);
}

// What counts is periods with revenue, not periods as such: one annual period without it is still
// None, one with it is Partial, and two with it are Full.
TEST(YahooFundamentals, Coverage) {
  const auto annual = [](int year, std::optional<std::string> revenue) {
    return period(PeriodSource::Yahoo, PeriodFreq::Annual, day(year, 12, 31), revenue);
  };
  using V = std::vector<FundamentalPeriod>;
  EXPECT_EQ(yahoo_fundamentals::coverage_of(V{}), FundamentalsCoverage::None);
  EXPECT_EQ(yahoo_fundamentals::coverage_of(V{annual(2023, {})}), FundamentalsCoverage::None);
  EXPECT_EQ(yahoo_fundamentals::coverage_of(V{annual(2023, "1")}), FundamentalsCoverage::Partial);
  EXPECT_EQ(yahoo_fundamentals::coverage_of(V{annual(2023, "1"), annual(2024, "2")}),
            FundamentalsCoverage::Full);
}

// ------------------------------------------------------------------------------ merging

TEST(FundamentalsMerge, AYahooPeriodFillsOnlyTheGapsOfTheEdgarPeriodItMatches) {
  // EDGAR's period has revenue but no net income, while each Yahoo period below brings both. One
  // merge therefore shows both halves of the rule: 100 must not become 999, and the empty net
  // income may become 7.
  const auto edgar = period(PeriodSource::Edgar, PeriodFreq::Annual, day(2023, 9, 30), "100");
  struct Case {
    const char* name;
    FundamentalPeriod yahoo;
    size_t periods;
  };
  // The cases pin the edge of the matching window: ends 16 days apart are still the same period,
  // 17 days are not. A distance counts in either direction, as 2023-09-14 lies before EDGAR's end
  // and 2023-10-10 after it. The frequency must match too, even where the ends are equal.
  const Case cases[] = {
      {"10 days apart", period(PeriodSource::Yahoo, PeriodFreq::Annual, day(2023, 10, 10), "999", "7"), 1},
      {"16 days before", period(PeriodSource::Yahoo, PeriodFreq::Annual, day(2023, 9, 14), "999", "7"), 1},
      {"17 days apart", period(PeriodSource::Yahoo, PeriodFreq::Annual, day(2023, 10, 17), "999", "7"), 2},
      {"quarterly never fills annual",
       period(PeriodSource::Yahoo, PeriodFreq::Quarterly, day(2023, 9, 30), "999", "7"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto merged = merge_periods({edgar}, {c.yahoo});
    ASSERT_EQ(merged.size(), c.periods);
    EXPECT_EQ(merged[0].source, PeriodSource::Edgar);
    EXPECT_EQ(merged[0].revenue, core::dec("100"));
    EXPECT_EQ(merged[0].fiscal_label, "edgar");
    EXPECT_EQ(merged[0].net_income, c.periods == 1 ? std::optional(core::dec("7")) : std::nullopt);
    // A Yahoo period without a match is kept whole as its own entry, with nothing taken from it
    // into EDGAR's.
    if (c.periods == 2) {
      EXPECT_EQ(merged[1], c.yahoo);
    }
  }
}

// The two close periods end five days before and one day after EDGAR's, so both match it. The
// first gives the net income, the second the revenue and the diluted EPS, and neither remains as
// an entry. The quarterly period of 2022 ends up last although it is the oldest, because the order
// goes by frequency first and by end date second.
TEST(FundamentalsMerge, ManyYahooPeriodsFillOneEdgarPeriodAndTheListIsSorted) {
  auto q = period(PeriodSource::Yahoo, PeriodFreq::Quarterly, day(2022, 3, 31), "5");
  auto late = period(PeriodSource::Yahoo, PeriodFreq::Annual, day(2024, 9, 28), {}, "3");
  auto close1 = period(PeriodSource::Yahoo, PeriodFreq::Annual, day(2023, 9, 25), {}, "1");
  auto close2 = period(PeriodSource::Yahoo, PeriodFreq::Annual, day(2023, 10, 1), "8");
  close2.eps_diluted = core::dec("2.5");
  auto merged = merge_periods({period(PeriodSource::Edgar, PeriodFreq::Annual, day(2023, 9, 30))},
                              {close1, close2, q, late});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].period_end, day(2023, 9, 30));
  EXPECT_EQ(merged[0].net_income, core::dec("1"));
  EXPECT_EQ(merged[0].revenue, core::dec("8"));
  EXPECT_EQ(merged[0].eps_diluted, core::dec("2.5"));
  EXPECT_EQ(merged[1], late);
  EXPECT_EQ(merged[2], q);
}

// The second argument is the coverage Yahoo's answer had alone. An empty list gives None, and a
// list with a period but no revenue is lifted from None to Partial. The last case is Full because
// the two years with revenue are counted across both sources, although Yahoo alone was Partial.
TEST(FundamentalsMerge, CoverageOfTheMergedList) {
  const auto annual = [](int year, PeriodSource s, std::optional<std::string> revenue) {
    return period(s, PeriodFreq::Annual, day(year, 12, 31), revenue);
  };
  using V = std::vector<FundamentalPeriod>;
  EXPECT_EQ(merged_coverage(V{}, FundamentalsCoverage::None), FundamentalsCoverage::None);
  EXPECT_EQ(merged_coverage(V{annual(2023, PeriodSource::Yahoo, {})}, FundamentalsCoverage::None),
            FundamentalsCoverage::Partial);
  EXPECT_EQ(merged_coverage(V{annual(2023, PeriodSource::Yahoo, "1")}, FundamentalsCoverage::Partial),
            FundamentalsCoverage::Partial);
  EXPECT_EQ(merged_coverage(V{annual(2023, PeriodSource::Edgar, "1"), annual(2024, PeriodSource::Yahoo, "2")},
                            FundamentalsCoverage::Partial),
            FundamentalsCoverage::Full);
}

// ------------------------------------------------------------------------- the services

constexpr std::string_view kSeriesPath = "/ws/fundamentals-timeseries/v1/finance/timeseries/";
// EDGAR's paths carry the CIK padded with zeros to ten digits, so 320193 becomes 0000320193. The
// server matches whole paths, and the failure texts below quote them.
const std::string kAaplFacts = "/api/xbrl/companyfacts/CIK0000320193.json";
const std::string kAaplSubmissions = "/submissions/CIK0000320193.json";

// Yahoo and EDGAR on one loopback server; the wall clock is manual.
class FakeServices {
 public:
  FakeServices() {
    clock = std::make_shared<ManualClock>(std::chrono::sys_days(day(2026, 12, 17)) + std::chrono::hours(9));
  }

  // Every call builds new clients and a new budget, but all of them talk to the one server and
  // read the one clock. The checks are EXPECT, because ASSERT returns without a value and cannot
  // stand in a function that returns one; the ifs keep a failed result from being dereferenced.
  FundamentalsSources sources(bool with_edgar = true) const {
    net::NetEnvironment env = net::NetEnvironment::loopback(server.port());
    env.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1000, 1000});
    FundamentalsSources s;
    auto yahoo = yahoo_fundamentals::create_client(env);
    EXPECT_TRUE(yahoo.ok()) << (yahoo.ok() ? "" : yahoo.error().fmt());
    if (yahoo.ok()) s.yahoo = *yahoo;
    if (with_edgar) {
      auto edgar = edgar::EdgarClient::create(env);
      EXPECT_TRUE(edgar.ok());
      if (edgar.ok()) s.edgar = *edgar;
    }
    s.clock = clock;
    return s;
  }

  // The paths come without their query and in the order of the requests, so a test can check which
  // service was asked first and which was not asked at all.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.path);
    return out;
  }

  // The pointer is shared with the sources handed out, so advancing it here also moves the time
  // they see.
  std::shared_ptr<ManualClock> clock;
  FakeHttpServer server;
};

FakeAnswer status(int code) {
  FakeAnswer a;
  a.status = code;
  return a;
}

// Two annual periods with revenue are enough for Full coverage without any help from EDGAR.
const std::string kTwoYears = timeseries(R"("annualTotalRevenue":[)" + point("2023-09-30", "383285000000") +
                                         "," + point("2024-09-28", "391035000000") + "]");

// The two rounds leave EDGAR out for different reasons: "zzzz" has a client but no CIK, and "aapl"
// has a CIK but is given no client. In both, the fetch must succeed on Yahoo's periods alone and
// send EDGAR no request.
TEST(FundamentalsFetch, YahooAloneWithoutACikOrWithoutAnEdgarClient) {
  FakeServices s;
  s.server.on(std::string(kSeriesPath) + "ZZZZ", answer_text(kTwoYears));
  s.server.on(std::string(kSeriesPath) + "AAPL", answer_text(kTwoYears));
  for (auto [ticker, with_edgar] : {std::pair{"zzzz", true}, std::pair{"aapl", false}}) {
    SCOPED_TRACE(ticker);
    auto got = fetch_fundamentals(s.sources(with_edgar), ticker);
    ASSERT_TRUE(got.ok()) << got.error().fmt();
    EXPECT_EQ(got->periods.size(), 2u);
    EXPECT_FALSE(got->has_edgar_periods);
    EXPECT_TRUE(got->filings.empty());
    EXPECT_EQ(got->coverage, FundamentalsCoverage::Full);
  }
  for (const auto& p : s.paths()) EXPECT_TRUE(p.starts_with(kSeriesPath)) << p;
  // The request: upper-cased symbol, the 24 types, eleven years up to now in whole seconds.
  const auto seen = s.server.requests();
  ASSERT_FALSE(seen.empty());
  // The first request seen is that of "zzzz", the first round of the loop.
  const auto& params = seen[0].params;
  EXPECT_EQ(params.find("symbol")->second, "ZZZZ");
  EXPECT_EQ(params.find("type")->second, yahoo_fundamentals::timeseries_types());
  // This is the manual clock's 2026-12-17 09:00 UTC in seconds. The start lies 4015 days earlier,
  // which is 11 times 365 with no leap days added, so the range begins on 2015-12-20 and not on
  // 2015-12-17.
  EXPECT_EQ(params.find("period2")->second, "1797498000");
  EXPECT_EQ(params.find("period1")->second, std::to_string(1797498000 - 4015 * 86400));
  EXPECT_EQ(params.find("merge")->second, "false");
  EXPECT_EQ(seen[0].header("User-Agent").substr(0, 11), "Mozilla/5.0");
}

TEST(FundamentalsFetch, EdgarPeriodsAndFilingsJoinYahoos) {
  FakeServices s;
  // A 404 from Yahoo means it has nothing for the symbol and does not end the fetch, unlike the
  // 500 tested below.
  s.server.on(std::string(kSeriesPath) + "AAPL", status(404));
  s.server.on(kAaplFacts, answer_text(fixture("companyfacts-CIK0001640147.json")));
  s.server.on(kAaplSubmissions, answer_text(fixture("submissions.json")));
  auto got = fetch_fundamentals(s.sources(), "AAPL");
  ASSERT_TRUE(got.ok()) << got.error().fmt();
  EXPECT_TRUE(got->has_edgar_periods);
  EXPECT_FALSE(got->periods.empty());
  for (const auto& p : got->periods) EXPECT_EQ(p.source, PeriodSource::Edgar);
  EXPECT_FALSE(got->filings.empty());
  // The order is fixed: Yahoo's series, then the company facts, then the submissions.
  EXPECT_EQ(s.paths(),
            (std::vector<std::string>{std::string(kSeriesPath) + "AAPL", kAaplFacts, kAaplSubmissions}));
}

TEST(FundamentalsFetch, MissingCompanyFactsStillAskForTheFilings) {
  FakeServices s;
  s.server.on(std::string(kSeriesPath) + "AAPL", answer_text(timeseries("")));
  s.server.on(kAaplFacts, status(404));
  s.server.on(kAaplSubmissions, answer_text(fixture("submissions.json")));
  auto got = fetch_fundamentals(s.sources(), "AAPL");
  ASSERT_TRUE(got.ok()) << got.error().fmt();
  EXPECT_FALSE(got->has_edgar_periods);
  EXPECT_TRUE(got->periods.empty());
  EXPECT_FALSE(got->filings.empty());
  EXPECT_EQ(got->coverage, FundamentalsCoverage::None);
}

// The count of requests shows that the first failure stops the fetch: 1 when Yahoo fails, 2 when
// the facts fail, 3 when the submissions do. The services after the failing one answer 200 only as
// filler. In the last case the facts answer 404, which is no failure, so that the submissions are
// reached.
TEST(FundamentalsFetch, FailuresEndTheFetchWithTheRequestsText) {
  struct Case {
    const char* name;
    FakeAnswer series, facts, submissions;
    const char* message;
    size_t requests;
  };
  const Case cases[] = {
      {"yahoo 500", status(500), status(200), status(200), "yahoo fundamentals http 500 for AAPL", 1},
      {"yahoo unreadable", answer_text("{}"), status(200), status(200), "yahoo fundamentals parse: ", 1},
      {"facts 503", answer_text(kTwoYears), status(503), status(200),
       "edgar http 503 for /api/xbrl/companyfacts/CIK0000320193.json", 2},
      {"submissions 500", answer_text(kTwoYears), status(404), status(500),
       "edgar http 500 for /submissions/CIK0000320193.json", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case keeps the count of requests from running on.
    FakeServices s;
    s.server.on(std::string(kSeriesPath) + "AAPL", c.series);
    s.server.on(kAaplFacts, c.facts);
    s.server.on(kAaplSubmissions, c.submissions);
    auto got = fetch_fundamentals(s.sources(), "aapl");
    ASSERT_FALSE(got.ok());
    EXPECT_TRUE(got.error().fmt().starts_with(c.message)) << got.error().fmt();
    EXPECT_EQ(s.paths().size(), c.requests);
  }
}

// -------------------------------------------------------------------------- the refresh

class FundamentalsRefresh : public store_testing::StoreFixture {
 protected:
  // The time of fetching is left out on purpose, so that rows stored by two refreshes at different
  // times compare equal when their content is the same. Tests that care about the time query it
  // themselves.
  std::vector<std::string> periods() {
    return lines(
        "SELECT symbol, freq, period_end, fiscal_label, revenue, net_income, source, accession "
        "FROM fundamental_periods ORDER BY symbol, freq, period_end");
  }
  std::vector<std::string> filings() {
    return lines("SELECT symbol, accession, cik, report_date, description FROM filings ORDER BY accession");
  }
  std::vector<std::string> meta() {
    return lines("SELECT symbol, fetched_at, coverage FROM fundamentals_meta");
  }

  void serve_aapl(FakeAnswer series, FakeAnswer facts, FakeAnswer submissions) {
    services.server.on(std::string(kSeriesPath) + "AAPL", std::move(series));
    services.server.on(kAaplFacts, std::move(facts));
    services.server.on(kAaplSubmissions, std::move(submissions));
  }

  FakeServices services;
};

// Each of these tickers still gets its marker row, under the text as it was given; "|none" is the
// row of the empty ticker.
TEST_F(FundamentalsRefresh, ATickerThatNamesNothingIsMarkedNoneWithoutARequest) {
  for (const char* ticker : {"", "BRK B", "A/B"}) {
    SCOPED_TRACE(ticker);
    auto got = refresh_symbol(*repo, services.sources(), ticker);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, FundamentalsCoverage::None);
  }
  EXPECT_TRUE(services.server.requests().empty());
  EXPECT_EQ(lines("SELECT symbol, coverage FROM fundamentals_meta ORDER BY symbol"),
            (std::vector<std::string>{"|none", "A/B|none", "BRK B|none"}));
  EXPECT_TRUE(periods().empty());
}

TEST_F(FundamentalsRefresh, StoresPeriodsFilingsAndTheMarkerLast) {
  serve_aapl(answer_text(kTwoYears), answer_text(fixture("companyfacts-CIK0001640147.json")),
             answer_text(fixture("submissions.json")));
  auto got = refresh_symbol(*repo, services.sources(), "aapl");
  ASSERT_TRUE(got.ok()) << got.error().fmt();
  const auto stored_periods = periods();
  ASSERT_FALSE(stored_periods.empty());
  for (const auto& row : stored_periods) EXPECT_TRUE(row.starts_with("AAPL|")) << row;
  // Absent values are NULL, never "" or 0.
  EXPECT_EQ(
      query("SELECT 1 FROM fundamental_periods WHERE revenue = '' OR ebitda = '' OR ebitda = '0'").size(),
      0u);
  const auto stored_filings = filings();
  ASSERT_FALSE(stored_filings.empty());
  EXPECT_EQ(query("SELECT 1 FROM filings WHERE report_date = '' OR description = ''").size(), 0u);
  // The marker keeps the landed store's upper-case symbol.
  const auto marker = meta();
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_EQ(marker[0], "AAPL|2026-12-17T09:00:00+00:00|" + std::string(core::key(*got)));
  EXPECT_EQ(query("SELECT 1 FROM fundamental_periods WHERE fetched_at != '2026-12-17T09:00:00+00:00'").size(),
            0u);

  // The same answers again: the same rows, stamped anew.
  services.clock->advance(std::chrono::hours(1));
  // The server keeps its answers, so the second refresh gets the same data one hour later. Equal
  // lists prove that rows were replaced and not doubled, and the one marker row now carries the
  // new time.
  ASSERT_TRUE(refresh_symbol(*repo, services.sources(), "aapl").ok());
  EXPECT_EQ(periods(), stored_periods);
  EXPECT_EQ(filings(), stored_filings);
  EXPECT_EQ(meta(),
            (std::vector<std::string>{"AAPL|2026-12-17T10:00:00+00:00|" + std::string(core::key(*got))}));
  EXPECT_EQ(query("SELECT 1 FROM fundamental_periods WHERE fetched_at != '2026-12-17T10:00:00+00:00'").size(),
            0u);
}

TEST_F(FundamentalsRefresh, AFailedFetchChangesNothing) {
  exec(
      "INSERT INTO fundamentals_meta (symbol, fetched_at, coverage) VALUES ('AAPL', "
      "'2020-01-01T00:00:00+00:00', 'full')");
  exec(
      "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, source, fetched_at) "
      "VALUES ('AAPL', 'annual', '2019-09-28', 'FY2019', 'edgar', '2020-01-01T00:00:00+00:00')");
  serve_aapl(status(500), status(200), status(200));
  // The snapshot includes the marker, so its old time and its "full" must survive the failure as
  // well, not only the rows.
  const auto before = std::make_tuple(periods(), filings(), meta());
  auto got = refresh_symbol(*repo, services.sources(), "AAPL");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().fmt(), "yahoo fundamentals http 500 for AAPL");
  EXPECT_EQ(std::make_tuple(periods(), filings(), meta()), before);
}

TEST_F(FundamentalsRefresh, AShorterAnswerKeepsTheStoredPeriodsItNoLongerSends) {
  const char* stored[][7] = {
      // freq, end, label, revenue, net income, source, accession
      {"annual", "2017-09-30", "FY2017", "229234000000", nullptr, "yahoo", nullptr},
      {"annual", "2019-09-28", "FY2019", "260174000000", nullptr, "edgar", "A19"},
      // Yahoo's own close of the year the answer dates five days earlier.
      {"annual", "2021-09-30", "FY2021", "1", nullptr, "yahoo", nullptr},
      {"annual", "2022-09-24", "FY2022", "2", nullptr, "yahoo", nullptr},
      // EDGAR's figures outrank Yahoo's; the answer only fills the gap.
      {"annual", "2023-09-28", "FY2023", "383000000000", nullptr, "edgar", "A23"},
      {"quarterly", "2023-12-30", "Q4 2023", "119575000000", nullptr, "yahoo", nullptr},
  };
  for (const auto& r : stored) {
    sql::Params row;
    // The seven values follow the order of the question marks in the insert below; a nullptr is
    // stored as NULL, which is what makes a gap.
    for (const char* v : r) row.push_back(v ? sql::Value(std::string(v)) : sql::Value());
    exec(
        "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, revenue, net_income, "
        "source, "
        "accession, fetched_at) VALUES ('AAPL', ?, ?, ?, ?, ?, ?, ?, '2020-01-01T00:00:00+00:00')",
        row);
  }
  services.server.on(std::string(kSeriesPath) + "AAPL",
                     answer_text(testing::test_data("yahoo/timeseries_recent_years.json")));
  // Without an EDGAR client, only Yahoo's answer meets the stored rows. The stored end 2021-09-30
  // gives way to 2021-09-25 instead of standing beside it, since both mean one year. The EDGAR row
  // of 2023 keeps its revenue, date and accession and gains only the net income.
  auto got = refresh_symbol(*repo, services.sources(false), "AAPL");
  ASSERT_TRUE(got.ok()) << got.error().fmt();
  EXPECT_EQ(periods(), (std::vector<std::string>{
                           "AAPL|annual|2017-09-30|FY2017|229234000000|<null>|yahoo|<null>",
                           "AAPL|annual|2019-09-28|FY2019|260174000000|<null>|edgar|A19",
                           "AAPL|annual|2021-09-25|FY2021|365817000000|<null>|yahoo|<null>",
                           "AAPL|annual|2022-09-24|FY2022|394328000000|<null>|yahoo|<null>",
                           "AAPL|annual|2023-09-28|FY2023|383000000000|96995000000|edgar|A23",
                           "AAPL|annual|2024-09-28|FY2024|391035000000|93736000000|yahoo|<null>",
                           "AAPL|quarterly|2023-12-30|Q4 2023|119575000000|<null>|yahoo|<null>",
                           "AAPL|quarterly|2024-06-29|Q2 2024|85777000000|<null>|yahoo|<null>",
                           "AAPL|quarterly|2024-09-28|Q3 2024|94930000000|<null>|yahoo|<null>",
                       }));
  // A row the answer did not touch keeps the time it was fetched.
  EXPECT_EQ(lines("SELECT period_end FROM fundamental_periods WHERE fetched_at = '2020-01-01T00:00:00+00:00' "
                  "ORDER BY freq, period_end"),
            (std::vector<std::string>{"2017-09-30", "2019-09-28", "2023-12-30"}));
}

TEST_F(FundamentalsRefresh, AnAnswerWithoutThemKeepsStoredPeriodsAndFilings) {
  exec(
      "INSERT INTO filings (symbol, accession, cik, form, filing_date, primary_document) "
      "VALUES ('AAPL', 'old-1', 320193, '10-K', '2019-11-01', 'a.htm')");
  // This accession is also in the submissions fixture, here with the wrong form and document, so
  // that a replacement can be told from a row merely left alone.
  exec(
      "INSERT INTO filings (symbol, accession, cik, form, filing_date, primary_document) "
      "VALUES ('AAPL', '0000320193-24-000120', 320193, '10-Q', '2024-01-01', 'wrong.htm')");
  exec(
      "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, source, fetched_at) "
      "VALUES ('AAPL', 'annual', '2019-09-28', 'FY2019', 'edgar', '2020-01-01T00:00:00+00:00')");
  const std::vector<std::string> kept_period{"AAPL|annual|2019-09-28|FY2019|<null>|<null>|edgar|<null>"};
  // Nothing from anyone: everything stays, the marker says none.
  serve_aapl(answer_text(timeseries("")), status(404), status(404));
  auto got = refresh_symbol(*repo, services.sources(), "AAPL");
  ASSERT_TRUE(got.ok()) << got.error().fmt();
  // The coverage tells what this fetch brought, not what the store holds: it is None although a
  // period of 2019 is still stored.
  EXPECT_EQ(*got, FundamentalsCoverage::None);
  EXPECT_EQ(periods(), kept_period);
  EXPECT_EQ(filings().size(), 2u);
  EXPECT_EQ(meta().size(), 1u);

  // EDGAR periods and recent filings: the answer's filing replaces the stored one of its
  // accession, and the older filing it no longer lists stays.
  FakeServices again;
  again.server.on(std::string(kSeriesPath) + "AAPL", answer_text(timeseries("")));
  again.server.on(kAaplFacts, answer_text(fixture("companyfacts-CIK0001640147.json")));
  again.server.on(kAaplSubmissions, answer_text(fixture("submissions.json")));
  ASSERT_TRUE(refresh_symbol(*repo, again.sources(), "AAPL").ok());
  const auto stored = periods();
  EXPECT_GT(stored.size(), 1u);
  EXPECT_NE(std::find(stored.begin(), stored.end(), kept_period.front()), stored.end());
  EXPECT_EQ(lines("SELECT form, primary_document FROM filings WHERE accession = '0000320193-24-000120'"),
            (std::vector<std::string>{"10-K|acme-20240928.htm"}));
  EXPECT_EQ(lines("SELECT form FROM filings WHERE accession = 'old-1'"), (std::vector<std::string>{"10-K"}));

  // EDGAR periods but no recent filings: the stored filings stay.
  const auto filed = filings();
  FakeServices third;
  third.server.on(std::string(kSeriesPath) + "AAPL", answer_text(timeseries("")));
  third.server.on(kAaplFacts, answer_text(fixture("companyfacts-CIK0001640147.json")));
  // An empty "recent" is a readable answer without filings, so the refresh succeeds and must not
  // take it as an order to clear the stored ones.
  third.server.on(kAaplSubmissions, answer_text(R"({"filings":{"recent":{}}})"));
  ASSERT_TRUE(refresh_symbol(*repo, third.sources(), "AAPL").ok());
  EXPECT_EQ(periods(), stored);
  EXPECT_EQ(filings(), filed);
}

TEST_F(FundamentalsRefresh, AFailingFilingsTransactionKeepsTheNewPeriodsAndWritesNoMarker) {
  exec(
      "INSERT INTO filings (symbol, accession, cik, form, filing_date, primary_document) "
      "VALUES ('AAPL', 'old-1', 320193, '10-K', '2019-11-01', 'a.htm')");
  // The trigger has to come after the insert above, which it would otherwise refuse as well. From
  // here on, each insert into filings aborts, while the tables of periods and markers still take
  // writes.
  exec(
      "CREATE TRIGGER refuse_filings BEFORE INSERT ON filings BEGIN SELECT RAISE(ABORT, 'filings refused'); "
      "END");
  serve_aapl(answer_text(kTwoYears), answer_text(fixture("companyfacts-CIK0001640147.json")),
             answer_text(fixture("submissions.json")));
  auto got = refresh_symbol(*repo, services.sources(), "AAPL");
  ASSERT_FALSE(got.ok());
  EXPECT_NE(got.error().fmt().find("filings refused"), std::string::npos) << got.error().fmt();
  // Periods are committed before the filings are tried, so they outlast the failure, and the older
  // filing is untouched. The marker is written last and therefore is missing, so a refresh that
  // stopped halfway is not recorded as done.
  EXPECT_FALSE(periods().empty());
  EXPECT_EQ(filings(), (std::vector<std::string>{"AAPL|old-1|320193|<null>|<null>"}));
  EXPECT_TRUE(meta().empty());
}

}  // namespace
}  // namespace vek::data::sync_fundamentals
