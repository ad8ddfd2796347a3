// The window's read loaders against a migrated temporary database: Yahoo's chart through
// the scripted market, the company overview and the fundamentals time series through the
// real clients on loopback; results read from the mailbox.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/pages/holdings/holdings_rows.h"
#include "app/logic/pages/tags/modules/members_table.h"
#include "app/logic/services/jobs/fundamentals_loader.h"
#include "app/logic/services/jobs/market_loaders.h"
#include "app/logic/services/jobs/position_detail_jobs.h"
#include "app/logic/services/jobs/research_jobs.h"
#include "app/logic/services/jobs/security_reads.h"
#include "app/logic/tests/background_fixture.h"
#include "app/logic/tests/background_yahoo_fake.h"
#include "app/logic/window/effects/security_requests.h"
#include "app/logic/window/mailbox/mailbox_drain.h"
#include "app/logic/window/state/app_state.h"
#include "core/fundamentals/fundamentals.h"
#include "core/unicode.h"
#include "data/repo/fundamentals.h"
#include "data/repo/overviews.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/runtime.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::jobs {
namespace {

using namespace std::chrono_literals;
using background::testing::FakeMarket;
using background::testing::FakeYahooServices;
using background::testing::kProfilePrefix;
using background::testing::kSeriesPrefix;

// Records each security research publication as the window would see it woken.
struct ResearchWaker final : platform::UiWaker {
  void wake() override {
    std::lock_guard lock(mailbox->ui->mu);
    if (auto r = mailbox->ui->value.security_research.take()) seen.push_back(*r);
    if (auto f = std::exchange(mailbox->ui->value.fundamentals_overviews, std::nullopt))
      for (auto& o : *f) {
        overviews.push_back(o.symbol);
        if (o.overview) handed.push_back(*o.overview);
      }
    ++wakes;
  }
  window::MailboxHandle* mailbox = nullptr;
  std::vector<std::shared_ptr<const state::SecurityResearch>> seen;
  std::vector<std::string> overviews;         // symbols of overview pushes, in order
  std::vector<core::CompanyOverview> handed;  // the overviews of those pushes
  std::atomic<int> wakes{0};
};

struct Loaders : data::store_testing::StoreFixture {
  void SetUp() override {
    StoreFixture::SetUp();
    waker->mailbox = &mailbox;
    mailbox.waker = waker;
    env.repo = std::shared_ptr<data::SqliteRepository>(repo.get(), [](data::SqliteRepository*) {});
    env.mailbox = mailbox;
    env.market = market;
    env.clock = clock;
    env.benchmark_symbol = [] { return std::string("SPY"); };
  }
  void with_overview_client() {
    auto c = data::yahoo_overview::YahooOverviewClient::create(yahoo.env());
    ASSERT_TRUE(c.ok());
    env.overview = *c;
  }
  core::Instant now() const { return core::Instant(clock->wall()); }
  void store_overview(const std::string& symbol, std::chrono::seconds age) {
    core::CompanyOverview o;
    o.symbol = symbol;
    o.name = symbol + " Inc";
    o.fetched_at = now() - age;
    ASSERT_TRUE(data::repo::store_overview(*repo, o, {}).ok());
  }
  void security(const std::string& id, const std::string& ticker, const std::string& name = "Name") {
    exec(
        "INSERT OR REPLACE INTO securities (id, ticker, name, security_type, currency) VALUES (?, ?, ?, "
        "'stock', 'EUR')",
        {id, ticker, name});
  }
  // `count` daily bars up to `last`, closing at 1, 2, … in time order; one transaction.
  void bars(const std::string& security, int count, core::Instant last) {
    auto conn = repo->connection();
    ASSERT_TRUE(conn.ok());
    auto tx = conn->conn().begin();
    ASSERT_TRUE(tx.ok());
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(
          (*tx)
              ->execute("INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) "
                        "VALUES (?, ?, '1', '1', '1', ?, 0, 'yahoo')",
                        {security, core::format_rfc3339_offset(last - std::chrono::days(count - 1 - i)),
                         std::to_string(i + 1)})
              .ok());
    ASSERT_TRUE(tx->commit().ok());
  }
  int overview_fetches() { return static_cast<int>(yahoo.asked(kProfilePrefix).size()); }

  std::shared_ptr<data::ManualClock> clock =
      std::make_shared<data::ManualClock>(std::chrono::system_clock::now());
  std::shared_ptr<ResearchWaker> waker = std::make_shared<ResearchWaker>();
  window::MailboxHandle mailbox;
  std::shared_ptr<FakeMarket> market = std::make_shared<FakeMarket>();
  FakeYahooServices yahoo;
  LoaderEnv env;
};

// --- position detail -----------------------------------------------------------------

TEST_F(Loaders, PositionDetailKeepsTheSellsOfTheSecurityAndTheNewest4000Bars) {
  exec(
      "INSERT OR IGNORE INTO accounts (id, institution, account_type, linked_via, created_at) VALUES "
      "('a1', 'B', 'brokerage', 'manual', '2026-01-01T00:00:00+00:00')");
  security("ACME", "ACME", "Acme Corp");
  security("OTHER", "OTHER");
  auto txn = [&](const char* id, const char* sec, const char* kind, const char* date) {
    exec(
        "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
        "source) "
        "VALUES (?, 'a1', ?, ?, '1', '{\"amount\":\"1\",\"currency\":\"USD\"}', "
        "'{\"amount\":\"1\",\"currency\":\"USD\"}', ?, 'manual')",
        {id, sec, kind, date});
  };
  txn("b1", "ACME", "buy", "2026-01-02");
  txn("s1", "ACME", "sell", "2026-02-02");
  txn("b2", "OTHER", "buy", "2026-01-02");
  txn("s2", "OTHER", "sell", "2026-02-03");
  exec(
      "INSERT INTO lot_disposals (sell_txn_id, lot_txn_id, quantity) VALUES ('s1', 'b1', '1'), ('s2', 'b2', "
      "'1')");
  bars("ACME", 4010, now());

  position_detail_job(env, "ACME", "a1");
  auto detail = mailbox.ui->value.position_detail_a.take();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->ticker, "ACME");
  EXPECT_EQ(detail->name, "Acme Corp");
  EXPECT_EQ(detail->currency, core::Currency::EUR);
  ASSERT_EQ(detail->accounts.size(), 1u);
  EXPECT_EQ(detail->accounts[0].label, "a1");
  ASSERT_EQ(detail->accounts[0].transactions.size(), 2u);
  EXPECT_EQ(detail->accounts[0].transactions[0].id.str(), "b1");
  ASSERT_EQ(detail->accounts[0].disposals.size(), 1u);
  EXPECT_EQ(detail->accounts[0].disposals[0].sell_txn_id.str(), "s1");
  ASSERT_EQ(detail->bars.size(), kPositionBarLimit);
  EXPECT_EQ(detail->bars.front().close, core::dec("11"));  // the 10 oldest left out
  EXPECT_EQ(detail->bars.back().close, core::dec("4010"));
}

TEST_F(Loaders, PositionDetailOfAnUnknownSecurityAndOfNoAccounts) {
  security_positions_job(env, "NOPE", {});
  auto detail = mailbox.ui->value.position_detail_b.take();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->ticker, "NOPE");
  EXPECT_EQ(detail->name, "");
  EXPECT_EQ(detail->currency, core::Currency::USD);
  EXPECT_TRUE(detail->accounts.empty());
  EXPECT_TRUE(detail->bars.empty());
  EXPECT_FALSE(mailbox.ui->value.position_detail_a.pending());
}

// --- stored reads ----------------------------------------------------------------------

TEST_F(Loaders, PeriodsAnnualFirstOnTheSameEndAndHistoryByTickerIgnoringCase) {
  auto period = [&](const char* freq, const char* end, const char* label) {
    exec(
        "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, revenue, source, "
        "fetched_at) "
        "VALUES ('ACME', ?, ?, ?, '1', 'edgar', '2026-01-01T00:00:00+00:00')",
        {freq, end, label});
  };
  period("quarterly", "2025-12-31", "Q4");
  period("annual", "2025-12-31", "FY");
  period("quarterly", "2025-09-30", "Q3");
  auto periods = services::read_fundamental_periods(*repo, "ACME");
  ASSERT_EQ(periods.size(), 3u);
  EXPECT_EQ(periods[0].period_end, core::Date(std::chrono::year(2025) / 9 / 30));
  EXPECT_EQ(periods[1].freq, core::PeriodFreq::Annual);
  EXPECT_EQ(periods[2].freq, core::PeriodFreq::Quarterly);

  security("ACME", "ACME");
  bars("ACME", 3, now());
  auto history = services::read_price_history(*repo, "acme");
  ASSERT_EQ(history.size(), 3u);
  EXPECT_LT(history.front().ts, history.back().ts);
  EXPECT_TRUE(services::read_price_history(*repo, "ACM").empty());
}

// The security page's history and the tag page's member series read the bars the full
// decoder reads: the same times and closes, the adjusted close as the price, bad rows left out.
TEST_F(Loaders, StoredHistoryAndMemberSeriesAreTheDecodedBars) {
  security("ACME", "ACME");
  bars("ACME", 4, now());
  exec("UPDATE prices SET adjclose = '2.5' WHERE close = '2'");
  exec("UPDATE prices SET close = 'n/a' WHERE close = '3'");
  auto decoded = data::repo::load_recent_prices(*repo, core::SecurityId("ACME"), 10);
  ASSERT_TRUE(decoded.ok());
  std::reverse(decoded->begin(), decoded->end());
  ASSERT_EQ(decoded->size(), 3u);

  const std::vector<core::PriceBar> history = services::read_price_history(*repo, "ACME");
  ASSERT_EQ(history.size(), decoded->size());
  for (size_t i = 0; i < history.size(); ++i) {
    EXPECT_EQ(history[i].ts, (*decoded)[i].ts) << i;
    EXPECT_EQ(history[i].close, (*decoded)[i].close) << i;
    EXPECT_EQ(history[i].price(), (*decoded)[i].price()) << i;
  }
  EXPECT_EQ(history[1].price().to_string(), "2.5");

  tag_insights_job(
      env, *std::make_shared<FetchThrottle>(),
      state::TagInsightsRequest(std::vector<std::pair<std::string, std::string>>{{"ACME", "ACME"}}));
  auto insights = mailbox.ui->value.tag_insights.take();
  ASSERT_TRUE(insights);
  ASSERT_EQ(insights->members.size(), 1u);
  const std::vector<state::SeriesPoint>& points = *insights->members[0].second;
  ASSERT_EQ(points.size(), decoded->size());
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].first, unix_seconds((*decoded)[i].ts)) << i;
    EXPECT_EQ(points[i].second, (*decoded)[i].price().to_double()) << i;
  }
}

// --- fundamentals --------------------------------------------------------------------------

struct FundamentalsLoad : Loaders {
  void SetUp() override {
    Loaders::SetUp();
    auto rt = data::Runtime::create({.workers = 2, .clock = clock, .on_job_exception = nullptr});
    ASSERT_TRUE(rt.ok());
    runtime = std::move(*rt);
    with_overview_client();
    env.fundamentals = yahoo.fundamentals(clock);
    loader.env = env;
    loader.runtime = runtime->handle();
  }
  void TearDown() override { runtime->shutdown(); }
  std::unique_ptr<data::Runtime> runtime;
  FundamentalsLoader loader;
};

TEST_F(FundamentalsLoad, EightFetchesThenTheRestThreeSecondsLater) {
  log::Capture logs;
  std::vector<std::string> symbols;
  for (int i = 0; i < 10; ++i) symbols.push_back(" s" + std::to_string(i) + " ");
  fundamentals_load_job(loader, state::FundamentalsRequest(symbols));
  EXPECT_EQ(yahoo.asked(kSeriesPrefix), (std::vector<std::string>{"S0", "S1", "S2", "S3"}));
  EXPECT_EQ(overview_fetches(), 4);
  EXPECT_EQ(waker->overviews, (std::vector<std::string>{"S0", "S1", "S2", "S3"}));
  bool cap_line = false;
  for (const auto& r : logs.records())
    if (r.message.starts_with("fundamentals loader: per-request network fetch cap reached"))
      cap_line =
          r.fields == std::vector<std::pair<std::string, std::string>>{{"deferred", "6"}, {"cap", "8"}};
  EXPECT_TRUE(cap_line);

  // No service: nothing follows.
  clock->advance(10s);
  EXPECT_EQ(yahoo.asked(kSeriesPrefix).size(), 4u);

  // Through the service, the six deferred come back 3 s after the job ends: four of them
  // use the next eight fetches and the last two wait for a further follow-up.
  auto service = fundamentals_service(loader);
  std::vector<std::string> more;
  for (int i = 10; i < 20; ++i) more.push_back("T" + std::to_string(i));
  service(state::FundamentalsRequest(more));
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(yahoo.asked(kSeriesPrefix).size(), 8u);
  clock->advance(2900ms);
  EXPECT_EQ(yahoo.asked(kSeriesPrefix).size(), 8u);
  clock->advance(100ms);
  // The follow-up's job ends by scheduling the next one.
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(yahoo.asked(kSeriesPrefix), (std::vector<std::string>{"S0", "S1", "S2", "S3", "T10", "T11", "T12",
                                                                  "T13", "T14", "T15", "T16", "T17"}));
}

TEST_F(FundamentalsLoad, FreshCacheIsServedAndAFailedFetchIsNotRepeatedWithinHalfAnHour) {
  // Fresh periods and a 23-hour-old overview: nothing fetched.
  ASSERT_TRUE(data::repo::upsert_fundamentals_meta(*repo, "FRESH", "partial", now() - 4 * 24h).ok());
  store_overview("FRESH", 23h);
  // Coverage none four days ago is stale; the overview 25 hours old is stale.
  ASSERT_TRUE(data::repo::upsert_fundamentals_meta(*repo, "NONE", "none", now() - 4 * 24h).ok());
  store_overview("NONE", 25h);
  yahoo.profile("NONE", {background::testing::status_answer(500)});
  fundamentals_load_job(loader, state::FundamentalsRequest(std::string("fresh")));
  fundamentals_load_job(loader, state::FundamentalsRequest(std::string("none")));
  EXPECT_EQ(yahoo.asked(kSeriesPrefix), (std::vector<std::string>{"NONE"}));
  EXPECT_EQ(yahoo.asked(kProfilePrefix), (std::vector<std::string>{"NONE"}));
  // The stale overview reached the window from the cache though its fetch failed.
  EXPECT_EQ(waker->overviews, (std::vector<std::string>{"FRESH", "NONE"}));

  clock->advance(29min);
  fundamentals_load_job(loader, state::FundamentalsRequest(std::string("NONE")));
  EXPECT_EQ(yahoo.asked(kProfilePrefix).size(), 1u);
  clock->advance(1min);
  fundamentals_load_job(loader, state::FundamentalsRequest(std::string("NONE")));
  EXPECT_EQ(yahoo.asked(kProfilePrefix).size(), 2u);
}

TEST_F(FundamentalsLoad, WithoutClientsOnlyTheCacheIsPublished) {
  loader.env.fundamentals = nullptr;
  loader.env.overview = nullptr;
  store_overview("ACME", 48h);
  exec(
      "INSERT INTO filings (symbol, accession, cik, form, filing_date, primary_document) "
      "VALUES ('ACME', '0000-1', 1, '10-K', '2026-01-05', 'a.htm')");
  fundamentals_load_job(loader, state::FundamentalsRequest(std::vector<std::string>{"ACME"}));
  EXPECT_FALSE(mailbox.ui->value.fundamentals_filings.has_value());  // a list request has no filings
  fundamentals_load_job(loader, state::FundamentalsRequest(std::string("ACME")));
  ASSERT_TRUE(mailbox.ui->value.fundamentals_filings.has_value());
  EXPECT_EQ(mailbox.ui->value.fundamentals_filings->at(0).filings.size(), 1u);
  fundamentals_load_job(loader, state::FundamentalsRequest(std::string("   ")));
  EXPECT_EQ(waker->overviews, (std::vector<std::string>{"ACME", "ACME"}));
  EXPECT_TRUE(yahoo.asked(kProfilePrefix).empty());
  EXPECT_TRUE(yahoo.asked(kSeriesPrefix).empty());
}

// Coming back to a page asks again: what the window shows as the cache holds it is not
// handed back to be compared and freed on the window's thread; a row stored since is.
TEST_F(FundamentalsLoad, TheCacheHandsBackOnlyWhatTheWindowDoesNotShowAsStored) {
  loader.env.fundamentals = nullptr;
  loader.env.overview = nullptr;
  store_overview("ACME", 2h);
  store_overview("BETA", 2h);
  exec(
      "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, revenue, source, fetched_at) "
      "VALUES ('ACME', 'annual', '2025-12-31', 'FY', '1', 'edgar', '2026-01-01T00:00:00+00:00')");
  const state::FundamentalsRequest both(std::vector<std::string>{"ACME", "BETA"});
  fundamentals_load_job(loader, both);
  EXPECT_EQ(waker->overviews, (std::vector<std::string>{"ACME", "BETA"}));
  auto periods_pushed = [&] {
    std::lock_guard lock(mailbox.ui->mu);
    auto taken = std::exchange(mailbox.ui->value.fundamentals_periods, std::nullopt);
    return taken ? taken->size() : 0u;
  };
  EXPECT_EQ(periods_pushed(), 1u);

  // The window drained them: its maps hold what the cache holds.
  auto overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  for (const char* symbol : {"ACME", "BETA"}) {
    auto stored = data::repo::get_overview(*repo, symbol);
    ASSERT_TRUE(stored.ok() && *stored);
    overviews->emplace(symbol, **stored);
  }
  auto periods = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
  periods->emplace("ACME", services::read_fundamental_periods(*repo, "ACME"));
  {
    std::lock_guard lock(mailbox.ui->mu);
    mailbox.ui->value.shown_overviews = overviews;
    mailbox.ui->value.shown_periods = periods;
  }
  fundamentals_load_job(loader, both);
  EXPECT_EQ(waker->overviews.size(), 2u) << "nothing handed back";
  EXPECT_EQ(periods_pushed(), 0u);

  store_overview("BETA", 1h);  // refreshed meanwhile
  fundamentals_load_job(loader, both);
  EXPECT_EQ(waker->overviews, (std::vector<std::string>{"ACME", "BETA", "BETA"}));
  EXPECT_EQ(periods_pushed(), 0u);
}

// A company the provider gives no P/E for reaches the window with the P/E its security
// page's key statistics show, from the statements at its newest bar, through the loaders
// of Holdings and of the tags alike, so every column named P/E reads one figure; a stated
// P/E stands as the provider gives it.
TEST_F(FundamentalsLoad, AnOverviewWithoutTheProvidersPeReachesTheWindowWithTheSecurityPagesPe) {
  // Nothing fetched: the stored rows alone.
  loader.env.overview = nullptr;
  loader.env.fundamentals = nullptr;
  env.overview = nullptr;
  security("ACME", "ACME");
  bars("ACME", 3, now());
  exec(
      "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, revenue, net_income, "
      "shares_diluted, source, fetched_at) VALUES ('ACME', 'annual', '2000-12-31', 'FY', '5000', '40', "
      "'100', 'edgar', '2001-01-01T00:00:00+00:00')");
  store_overview("ACME", 1h);
  core::CompanyOverview stated;
  stated.symbol = "BETA";
  stated.pe_ratio = core::Decimal::parse("21.5").value();
  stated.fetched_at = now() - 1h;
  ASSERT_TRUE(data::repo::store_overview(*repo, stated, {}).ok());
  security("BETA", "BETA");
  bars("BETA", 3, now());

  const auto stored = data::repo::get_overview(*repo, "ACME");
  ASSERT_TRUE(stored.ok() && stored->has_value());
  ASSERT_FALSE((*stored)->pe_ratio);
  // The key statistics' P/E: the newest close (3) × 100 shares over 40 of earnings.
  const std::optional<core::Decimal> page =
      core::fundamentals::with_current_multiples(**stored, services::read_price_history(*repo, "ACME"),
                                                 services::read_fundamental_periods(*repo, "ACME"))
          .pe_ratio;
  ASSERT_TRUE(page);
  EXPECT_EQ(page->normalize().to_string(), "7.5");

  fundamentals_load_job(loader, state::FundamentalsRequest(std::vector<std::string>{"ACME", "BETA"}));
  ASSERT_EQ(waker->handed.size(), 2u);
  auto cache = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  for (const core::CompanyOverview& o : waker->handed) cache->emplace(o.symbol, o);
  const state::OverviewCache shown = cache;
  EXPECT_EQ(holdings::research_value(config::HoldingsColumn::Pe, "acme", shown, {}), page);
  EXPECT_EQ(holdings::research_value(config::HoldingsColumn::Pe, "BETA", shown, {}), stated.pe_ratio);

  tag_insights_job(env, *std::make_shared<FetchThrottle>(),
                   state::TagInsightsRequest(std::vector<std::string>{"ACME", "BETA"}));
  const auto batch = mailbox.ui->value.tag_overview_batch.take();
  ASSERT_TRUE(batch);
  std::map<std::string, std::optional<core::Decimal>> tags;
  for (const core::CompanyOverview& o : *batch) tags[o.symbol] = o.pe_ratio;
  EXPECT_EQ(tags["ACME"], page);
  EXPECT_EQ(tags["BETA"], stated.pe_ratio);
}

// The tags pages ask for their members' periods alone, beside the tag insights that read, hand
// over and fetch the same overviews: none is read, handed over or fetched here, the periods
// are, and the follow-up of the symbols past the cap asks for periods alone again.
TEST_F(FundamentalsLoad, APeriodsRequestLeavesEveryOverviewToTheTagInsights) {
  store_overview("S0", 48h);  // stale: a list request would hand it over and fetch it
  exec(
      "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, revenue, source, fetched_at) "
      "VALUES ('S0', 'annual', '2025-12-31', 'FY', '1', 'edgar', '2026-01-01T00:00:00+00:00')");
  auto service = fundamentals_service(loader);
  std::vector<std::string> symbols;
  for (int i = 0; i < 10; ++i) symbols.push_back("s" + std::to_string(i));
  service(state::PeriodsRequest{symbols});
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  {
    std::lock_guard lock(mailbox.ui->mu);
    ASSERT_TRUE(mailbox.ui->value.fundamentals_periods.has_value());
    EXPECT_EQ(mailbox.ui->value.fundamentals_periods->front().symbol, "S0");
  }
  EXPECT_EQ(yahoo.asked(kSeriesPrefix).size(), 8u) << "the cap is the periods' alone";
  EXPECT_TRUE(waker->overviews.empty());
  EXPECT_EQ(overview_fetches(), 0);

  clock->advance(3s);
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (yahoo.asked(kSeriesPrefix).size() < 10 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(1ms);
  runtime->shutdown();  // the follow-up's job ends first
  EXPECT_EQ(yahoo.asked(kSeriesPrefix).size(), 10u);
  EXPECT_TRUE(waker->overviews.empty());
  EXPECT_EQ(overview_fetches(), 0);
}

// --- market events and snapshot ---------------------------------------------------------------

// The i-th day of the year, as stored.
std::string day(int year, int i) {
  return core::format_date(
      core::Date(std::chrono::sys_days(std::chrono::year(year) / 1 / 1) + std::chrono::days(i)));
}

TEST_F(Loaders, EventsRefetchAWeekOldOverviewAndMergeTheNewestCurrentReports) {
  with_overview_client();
  store_overview("NEW", 6 * 24h);
  store_overview("OLD", 8 * 24h);
  for (int i = 0; i < 120; ++i)
    exec(
        "INSERT INTO filings (symbol, accession, cik, form, filing_date, primary_document) VALUES "
        "('OLD', ?, 1, '8-K', ?, 'x.htm')",
        {"8k-" + std::to_string(i), day(2020, i)});
  for (int i = 0; i < 5; ++i)
    exec(
        "INSERT INTO filings (symbol, accession, cik, form, filing_date, primary_document) VALUES "
        "('OLD', ?, 1, ?, ?, 'k.htm')",
        {"10k-" + std::to_string(i), i == 0 ? "10-K/A" : "10-K", day(2019, i)});
  exec(
      "INSERT INTO filings (symbol, accession, cik, form, filing_date, primary_document) VALUES "
      "('OLD', 'other', 1, 'S-1', '2021-01-01', 'o.htm')");

  market_events_job(env, {"NEW", "old"});
  EXPECT_EQ(yahoo.asked(kProfilePrefix), (std::vector<std::string>{"old"}));
  auto entries = std::exchange(mailbox.ui->value.market_events, {});
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].symbol, "NEW");
  EXPECT_TRUE(entries[0].events.empty());
  // The stored overview's entry, then the fresh one, each with the 85 filing events.
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(entries[i].symbol, "old");
    ASSERT_EQ(entries[i].events.size(), 85u);
    EXPECT_EQ(entries[i].events.front().form, "10-K/A");
    EXPECT_EQ(entries[i].events[5].date,
              core::Date(std::chrono::year(2020) / 2 / 10));  // the 40th day dropped
    EXPECT_TRUE(std::is_sorted(entries[i].events.begin(), entries[i].events.end(),
                               [](const auto& a, const auto& b) { return a.time < b.time; }));
  }

  // Without a client and an overview, the filings still come, under the upper-cased symbol.
  env.overview = nullptr;
  exec("DELETE FROM security_overview");
  market_events_job(env, {"old"});
  entries = std::exchange(mailbox.ui->value.market_events, {});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].symbol, "OLD");
  market_events_job(env, {});
  EXPECT_TRUE(mailbox.ui->value.market_events.empty());
}

TEST(OverviewEvents, DatesAndQuartersWithTheUpcomingReport) {
  core::CompanyOverview o;
  o.symbol = "ACME";
  o.currency = core::Currency::GBP;
  o.earnings_history = {{"2Q2025", core::dec("1.1"), core::dec("1.0"), {}, {}},
                        {" 2025-03-31 ", {}, {}, {}, {}},
                        {"FY2025", {}, {}, {}, {}}};
  o.earnings = core::EarningsSummary{};
  o.earnings->next_earnings_date = core::Date(std::chrono::year(2025) / 10 / 20);
  log::Capture logs;
  auto events = overview_events(o, core::Date(std::chrono::year(2025) / 8 / 1));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].date, core::Date(std::chrono::year(2025) / 3 / 31));
  EXPECT_EQ(events[1].date, core::Date(std::chrono::year(2025) / 6 / 30));
  EXPECT_EQ(events[1].eps_actual, core::dec("1.1"));
  EXPECT_TRUE(events[2].upcoming);
  for (const auto& e : events) EXPECT_EQ(e.currency, core::Currency::GBP) << "the EPS is in the overview's";
  EXPECT_EQ(logs.records().size(), 1u);
  // A history event on the report date stands for it.
  o.earnings->next_earnings_date = core::Date(std::chrono::year(2025) / 6 / 30);
  EXPECT_EQ(overview_events(o, core::Date(std::chrono::year(2025) / 8 / 1)).size(), 2u);
}

TEST_F(Loaders, SnapshotQuotesAndSparklines) {
  core::Quote spx = background::testing::quote("^GSPC", "4321.5");
  spx.day_change = core::dec("2");
  spx.previous_close = core::dec("200");
  market->quotes["^gspc"] = spx;
  core::Quote flat = background::testing::quote("TNX", "4.256");
  flat.previous_close = core::dec("0");
  market->quotes["TNX"] = flat;
  const core::Instant t0 = now() - 48h;
  auto later = background::testing::price_bar(t0 + 24h, "11");
  later.adjclose = core::dec("10.5");
  market->set_bars("^gspc", {later, background::testing::price_bar(t0, "10")});
  market->set_bars("BARS", {background::testing::price_bar(t0, "3")});

  market_snapshot_job(env, {" ^gspc ", "TNX", "NONE", "BARS", "  "});
  ASSERT_EQ(market->quote_calls.size(), 1u);
  EXPECT_EQ(market->quote_calls[0].tickers, (std::vector<std::string>{"^gspc", "TNX", "NONE", "BARS"}));
  auto entries = std::exchange(mailbox.ui->value.market_snapshots, {});
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].symbol, "^gspc");
  EXPECT_EQ(entries[0].label, "^gspc");
  EXPECT_EQ(entries[0].last, "4321.50");
  EXPECT_EQ(entries[0].change_pct, 1.0);
  ASSERT_TRUE(entries[0].series);
  EXPECT_EQ(
      *entries[0].series,
      (std::vector<state::SeriesPoint>{
          {std::chrono::duration_cast<std::chrono::seconds>(t0.time_since_epoch()).count(), 10.0},
          {std::chrono::duration_cast<std::chrono::seconds>((t0 + 24h).time_since_epoch()).count(), 10.5}}));
  EXPECT_EQ(entries[1].last, "4.26");
  EXPECT_FALSE(entries[1].change_pct);
  EXPECT_EQ(entries[1].as_of, entries[0].as_of);
  EXPECT_EQ(entries[2].symbol, "BARS");
  EXPECT_EQ(entries[2].last, "");
  EXPECT_FALSE(entries[2].as_of);
  EXPECT_EQ(market->bar_calls[0].end - market->bar_calls[0].start, 35 * 86400);

  market_snapshot_job(env, {" ", ""});
  EXPECT_EQ(market->quote_calls.size(), 1u);
}

// --- chart bars -------------------------------------------------------------------------

// The scripted market, with a newer request made while a fetch is under way.
class SupersedingMarket final : public background::MarketData {
 public:
  SupersedingMarket(std::shared_ptr<FakeMarket> inner, std::shared_ptr<std::atomic<uint64_t>> latest)
      : inner_(std::move(inner)), latest_(std::move(latest)) {}
  background::QuoteBatch fetch_quotes(std::span<const std::string> tickers, bool force) override {
    return inner_->fetch_quotes(tickers, force);
  }
  FakeMarket::BarsAnswer fetch_bars(std::string_view symbol, std::string_view interval, int64_t start,
                                    int64_t end) override {
    latest_->fetch_add(1);
    return inner_->fetch_bars(symbol, interval, start, end);
  }
  Result<std::vector<background::SymbolHit>, data::DataError> search_symbols(std::string_view query,
                                                                             size_t limit) override {
    return inner_->search_symbols(query, limit);
  }
  std::optional<core::SecurityType> classify_security(std::string_view ticker) override {
    return inner_->classify_security(ticker);
  }
  Result<background::ChartEvents, data::yahoo::YahooError> fetch_split_events(std::string_view ticker,
                                                                              int64_t start,
                                                                              int64_t end) override {
    return inner_->fetch_split_events(ticker, start, end);
  }

 private:
  std::shared_ptr<FakeMarket> inner_;
  std::shared_ptr<std::atomic<uint64_t>> latest_;
};

TEST_F(Loaders, ChartBarsArePublishedWithTheirRequestUnlessANewerOneWasMade) {
  const std::vector<core::PriceBar> two{background::testing::price_bar(now() - 48h, "5"),
                                        background::testing::price_bar(now() - 24h, "6")};
  market->set_bars("ACME", two);
  auto latest = std::make_shared<std::atomic<uint64_t>>(7);
  log::Capture logs;
  auto run = [&](state::PriceBarsRequest request) {
    price_bars_job(env, request);
    return mailbox.ui->value.price_bars.take();
  };

  auto shown = run({"ACME", "1wk", 100, 200, 7, latest});
  ASSERT_TRUE(shown);
  EXPECT_EQ(*shown, (state::PriceBars{7, "ACME", "1wk", two}));
  ASSERT_EQ(market->bar_calls.size(), 1u);
  EXPECT_EQ(market->bar_calls[0].interval, "1wk");
  EXPECT_EQ(market->bar_calls[0].start, 100);
  EXPECT_EQ(market->bar_calls[0].end, 200);
  EXPECT_TRUE(run({"ACME", "1d", 0, 1, 0, nullptr})) << "without a counter nothing supersedes it";

  // Superseded before it starts: not even fetched.
  EXPECT_FALSE(run({"ACME", "1d", 0, 1, 6, latest}));
  EXPECT_EQ(market->bar_calls.size(), 2u);

  // A failed fetch is logged and publishes nothing.
  EXPECT_FALSE(run({"NOPE", "1d", 0, 1, 7, latest}));
  EXPECT_EQ(logs.count("price bars fetch failed: "), 1u);

  // Superseded while the fetch ran: dropped.
  env.market = std::make_shared<SupersedingMarket>(market, latest);
  EXPECT_FALSE(run({"ACME", "1d", 0, 1, 7, latest}));
  EXPECT_EQ(market->bar_calls.size(), 4u);

  env.market = nullptr;
  EXPECT_FALSE(run({"ACME", "1d", 0, 1, 8, latest}));
}

// --- security research, holders and tag insights ------------------------------------------

TEST_F(Loaders, ResearchPublishesTheStoredOverviewFirstThenTheFetchedBars) {
  with_overview_client();
  store_overview("ACME", 2h);
  exec(
      "INSERT INTO holder_snapshots (symbol, kind, holder, report_date, pct_held) VALUES "
      "('ACME', 'fund', 'F', '2025-06-30', '0.05'), ('ACME', 'fund', 'F', '2025-03-31', '0.04'), "
      "('ACME', 'fund', 'F', 'not a date', '0.03'), ('ACME', 'fund', 'F', '2024-12-31', NULL)");
  exec(
      "INSERT INTO short_interest_snapshots (symbol, as_of, shares_short) VALUES "
      "('ACME', '2025-01-15', '+1200'), ('ACME', '2025-02-15', '-5'), ('ACME', '2025-03-15', '1.5'), "
      "('ACME', '2025-04-15', '900')");
  market->set_bars("acme", {background::testing::price_bar(now() - 24h, "5")});
  market->set_bars("SPY", std::vector<core::PriceBar>{});

  security_research_job(env, "acme");
  EXPECT_EQ(overview_fetches(), 0);
  ASSERT_EQ(waker->seen.size(), 2u);
  const auto& first = *waker->seen[0];
  EXPECT_EQ(first.symbol, "ACME");
  EXPECT_TRUE(first.prices_pending);
  EXPECT_TRUE(first.prices.empty());
  EXPECT_EQ(first.benchmark_symbol, "SPY");
  const auto& holder = first.holders.at(state::HolderKey{"fund", "F"});
  ASSERT_EQ(holder.size(), 2u);
  EXPECT_EQ(holder[0].second, core::dec("0.04"));
  EXPECT_EQ(first.short_interest, (std::vector<std::pair<core::Date, uint64_t>>{
                                      {core::Date(std::chrono::year(2025) / 1 / 15), 1200},
                                      {core::Date(std::chrono::year(2025) / 4 / 15), 900}}));
  const auto& complete = *waker->seen[1];
  EXPECT_FALSE(complete.prices_pending);
  EXPECT_EQ(complete.prices.size(), 1u);
  EXPECT_EQ(market->bar_calls[0].end - market->bar_calls[0].start, 347'328'000);
  EXPECT_EQ(complete.holders, first.holders);

  // Never seen, no client: the store's nothing, named, so the page waiting for it waits no
  // more.
  env.overview = nullptr;
  security_research_job(env, "unseen");
  ASSERT_EQ(waker->seen.size(), 3u);
  EXPECT_EQ(waker->seen[2]->symbol, "UNSEEN");
  EXPECT_FALSE(waker->seen[2]->overview);
}

// A security opened through the window's open effect, its research job run as the launcher
// runs it (the ask noted first), and each record the job hands back drained into the window's
// state at its wake, as the window does.
struct ResearchOpens : Loaders {
  struct DrainingWaker final : platform::UiWaker {
    void wake() override {
      if (drain) drain();
    }
    std::function<void()> drain;
  };
  void SetUp() override {
    Loaders::SetUp();
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    ctx.app = s;
    ctx.mailbox = mailbox;
    ctx.clock = clock;
    ctx.refresh_requested = std::make_shared<std::atomic<bool>>(false);
    drainer->drain = [this] { scope.run([&] { window::drain_ui_mailbox(ctx); }); };
    mailbox.waker = env.mailbox.waker = ctx.mailbox.waker = drainer;
    s.shared->callbacks.reads.open_security =
        std::make_shared<const std::function<void(const state::RecentSecurity&)>>(
            [this](const state::RecentSecurity& r) {
              ask_research(mailbox, r.symbol);
              loads.push_back(r.symbol);
            });
    scope.run([&] {
      window::install_security_open_effect(s);
      // Each research the window takes, and whether it still waited at that moment.
      reactive::create_effect([this] {
        const auto r = s.loaded.security_research.get();
        if (!r) return;
        std::string line =
            r->symbol + (r->overview ? " overview" : " none") + (r->prices_pending ? " pending" : "");
        if (s.loaded.security_research_awaited.get_untracked()) line += " awaited";
        taken.push_back(std::move(line));
      });
    });
  }
  void TearDown() override { scope.dispose(); }
  void open(const std::string& symbol) { s.subject.open_security.set(state::RecentSecurity{symbol, "", {}}); }

  reactive::Scope scope;
  state::AppState s;
  window::DrainContext ctx;
  std::shared_ptr<DrainingWaker> drainer = std::make_shared<DrainingWaker>();
  std::vector<std::string> loads;  // the loads the open effect started, in order
  std::vector<std::string> taken;
};

// Whatever the load finds, the window's wait for the opened security's research ends with the
// load's first answer, in one change with it, and nothing more is on its way after the last:
// the store's record and then the fetched bars; nothing stored and the fetch failing; nothing
// stored and no client to ask; the fetches bringing back the store's record (handed over
// once). A load for a security the window has left by the time it runs answers nothing.
TEST_F(ResearchOpens, TheWaitForTheOpenedSecurityEndsOnEveryOutcomeOfItsLoad) {
  yahoo.profile("NOPE", {background::testing::status_answer(500)});
  store_overview("STORED", 2h);
  market->set_bars("STORED", {background::testing::price_bar(now() - 24h, "5")});
  store_overview("FRESH", 2h);
  security("sec-fresh", "FRESH");
  bars("sec-fresh", 3, now() - 24h);
  market->set_bars("FRESH", Err(core::CoreError::network("offline")));
  for (const char* symbol : {"GONE", "NEXT"}) {
    store_overview(symbol, 2h);
    market->set_bars(symbol, {background::testing::price_bar(now() - 24h, "7")});
  }
  market->set_bars("SPY", std::vector<core::PriceBar>{});
  const struct {
    const char* name;
    std::vector<std::string> opened;  // in turn; the loads then run last first
    bool client;                      // an overview fetch can be asked
    std::vector<std::string> taken;   // by the window, in order
  } cases[] = {
      {"the store's record, then the fetched bars",
       {"stored"},
       true,
       {"STORED overview pending", "STORED overview"}},
      {"nothing stored, the fetch failing", {"NOPE"}, true, {"NOPE none pending", "NOPE none"}},
      {"nothing stored, no client", {"bare"}, false, {"BARE none"}},
      {"the fetches bring back the store's record", {"fresh"}, true, {"FRESH overview"}},
      {"left before its load ran", {"gone", "next"}, false, {"NEXT overview pending", "NEXT overview"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    taken.clear();
    loads.clear();
    env.overview = nullptr;
    if (c.client) with_overview_client();
    for (const std::string& symbol : c.opened) open(symbol);
    ASSERT_EQ(loads, c.opened);
    EXPECT_EQ(s.loaded.security_research_awaited.get_untracked(),
              std::optional<std::string>(core::unicode::ascii_upper(c.opened.back())));
    for (auto it = loads.rbegin(); it != loads.rend(); ++it) security_research_job(env, *it);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(s.loaded.security_research_awaited.get_untracked(), std::nullopt);
  }
  const std::vector<std::string> fetched = yahoo.asked(kProfilePrefix);
  EXPECT_FALSE(fetched.empty());
  for (const std::string& symbol : fetched) EXPECT_EQ(symbol, "NOPE") << "the others' stores were fresh";
}

// Offline the price fetch fails: the complete record keeps the stored prices the first one
// showed, so the chart is not emptied when the window drains only the later record.
TEST_F(Loaders, ResearchKeepsTheStoredPricesWhenThePriceFetchFails) {
  with_overview_client();
  store_overview("OFF", 48h);  // stale: fetched again, so the complete record is handed on
  security("sec-off", "OFF");
  bars("sec-off", 3, now() - 24h);
  market->set_bars("OFF", Err(core::CoreError::network("offline")));
  market->set_bars("SPY", std::vector<core::PriceBar>{});

  security_research_job(env, "OFF");
  ASSERT_EQ(waker->seen.size(), 2u);
  EXPECT_EQ(waker->seen[0]->prices.size(), 3u);
  EXPECT_FALSE(waker->seen[0]->prices_pending);
  EXPECT_EQ(waker->seen[1]->prices.size(), 3u) << "the failed fetch left the stored prices";
  EXPECT_FALSE(waker->seen[1]->prices_pending);
}

// The benchmark's bars are kept under a row of their own that carries its ticker: a page of
// that ticker reads them while no security has the ticker, and a held one's once one does,
// whichever row was stored first.
TEST_F(Loaders, APageReadsAHeldSecuritysBarsBeforeTheBenchmarksOwnRow) {
  security("__benchmark_SPY__", "SPY", "SPY");
  bars("__benchmark_SPY__", 3, now() - 24h);
  EXPECT_EQ(services::read_price_history(*repo, "spy").size(), 3u);
  security("a-held-spy", "SPY");
  bars("a-held-spy", 5, now() - 24h);
  const std::vector<core::PriceBar> held = services::read_price_history(*repo, "SPY");
  ASSERT_EQ(held.size(), 5u);
  EXPECT_EQ(held.front().security_id.str(), "a-held-spy");
}

// The header weighs the stored quote against the last bar, so both records carry it.
TEST_F(Loaders, ResearchCarriesTheSecuritysStoredQuote) {
  with_overview_client();
  store_overview("QTE", 48h);  // stale: fetched again, so both records are handed on
  security("sec-other", "OTHER");
  security("sec-qte", "QTE");
  bars("sec-qte", 2, now() - 24h);
  market->set_bars("QTE", Err(core::CoreError::network("offline")));
  market->set_bars("SPY", std::vector<core::PriceBar>{});
  const auto store_quote = [&](const char* id, core::Instant ts, const char* last) {
    core::Quote q;
    q.security_id = core::SecurityId(id);
    q.ts = ts;
    q.last = core::dec(last);
    q.source = "yahoo";
    ASSERT_TRUE(data::repo::upsert_quote(*repo, q).ok());
  };
  store_quote("sec-other", now(), "9");
  store_quote("sec-qte", now() - 1h, "227.48");

  security_research_job(env, "qte");
  ASSERT_EQ(waker->seen.size(), 2u);
  for (const auto& record : waker->seen) {
    ASSERT_TRUE(record->quote);
    EXPECT_EQ(record->quote->security_id.str(), "sec-qte");
    EXPECT_EQ(record->quote->last, core::dec("227.48"));
  }

  // A ticker without a stored quote carries none.
  store_overview("BARE", 48h);
  security("sec-bare", "BARE");
  market->set_bars("BARE", std::vector<core::PriceBar>{});
  security_research_job(env, "BARE");
  ASSERT_EQ(waker->seen.size(), 4u);
  EXPECT_FALSE(waker->seen[3]->quote);
}

TEST_F(Loaders, HoldersOfOneSymbolArePublishedEvenWhenItHasNone) {
  exec(
      "INSERT INTO holder_snapshots (symbol, kind, holder, report_date, pct_held) VALUES "
      "('ACME', 'institution', 'Big Bank', '2025-06-30', '0.071'), "
      "('ACME', 'institution', 'Big Bank', '2025-03-31', 0.065), "
      "('ACME', 'fund', 'Index Fund', '2025-06-30', '0.02'), "
      "('ACME', 'fund', 'Index Fund', '2025-05-31', NULL), "
      "('OTHER', 'fund', 'Index Fund', '2025-06-30', '0.5')");
  const core::Date march(std::chrono::year(2025) / 3 / 31);
  const core::Date june(std::chrono::year(2025) / 6 / 30);
  using Holders = decltype(state::HolderSnapshots::holders);
  const struct {
    std::string symbol;
    Holders expected;
  } cases[] = {
      {"acme",
       {{{"fund", "Index Fund"}, {{june, core::dec("0.02")}}},
        {{"institution", "Big Bank"}, {{march, core::dec("0.065")}, {june, core::dec("0.071")}}}}},
      {"NONE", {}},
  };
  for (const auto& c : cases) {
    holders_job(env, {c.symbol});
    auto published = mailbox.ui->value.holders.take();
    ASSERT_TRUE(published) << c.symbol;
    EXPECT_EQ(published->symbol, c.symbol);
    EXPECT_EQ(published->holders, c.expected) << c.symbol;
  }

  log::Capture logs;
  exec("DROP TABLE holder_snapshots");
  holders_job(env, {"ACME"});
  EXPECT_FALSE(mailbox.ui->value.holders.pending());
  EXPECT_EQ(logs.count("holders load failed: "), 1u);
}

TEST_F(Loaders, TagPriceSeriesNeedTwoRows) {
  security("A", "AAA");
  security("B", "BBB");
  bars("A", 3, now());
  bars("B", 1, now());
  market->set_bars("SPY", {background::testing::price_bar(now() - 1h, "400")});
  tag_insights_job(env, *std::make_shared<FetchThrottle>(),
                   state::TagInsightsRequest(
                       std::vector<std::pair<std::string, std::string>>{{"A", "AAA"}, {"B", "BBB"}}));
  auto insights = mailbox.ui->value.tag_insights.take();
  ASSERT_TRUE(insights);
  ASSERT_EQ(insights->members.size(), 1u);
  EXPECT_EQ(insights->members[0].first, "AAA");
  EXPECT_EQ(insights->members[0].second->size(), 3u);
  EXPECT_EQ(insights->members[0].second->back().second, 3.0);
  EXPECT_FALSE(insights->benchmark);  // one row only
}

// A member the ledger splits 2:1 between its second and third bars: its series, charted or
// a trend line, is in today's shares, as its returns are, where a member without a split
// reads as stored.
TEST_F(Loaders, TagMembersPricesReadAcrossTheLedgersSplits) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < 13; ++i) {
    const std::string id = "S" + std::to_string(i);
    security(id, "T" + std::to_string(i));
    pairs.emplace_back(id, "T" + std::to_string(i));
  }
  for (const std::string id : {"S0", "S12"}) {
    // 10, 10, 5, 5.5 as traded; 2:1 on the third bar's day.
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) VALUES "
        "(?, ?, '1', '1', '1', '10', 0, 'yahoo'), (?, ?, '1', '1', '1', '10', 0, 'yahoo'), "
        "(?, ?, '1', '1', '1', '5', 0, 'yahoo'), (?, ?, '1', '1', '1', '5.5', 0, 'yahoo')",
        {id, core::format_rfc3339_offset(now() - std::chrono::days(3)), id,
         core::format_rfc3339_offset(now() - std::chrono::days(2)), id,
         core::format_rfc3339_offset(now() - std::chrono::days(1)), id, core::format_rfc3339_offset(now())});
  }
  for (int i = 1; i < 12; ++i) bars("S" + std::to_string(i), 4, now());
  add_account("acc");
  exec(
      "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
      "source) VALUES ('s', 'acc', 'S0', 'split', '2', '{\"amount\":\"0\",\"currency\":\"USD\"}', "
      "'{\"amount\":\"0\",\"currency\":\"USD\"}', ?, 'manual'), ('t', 'acc', 'S12', 'split', '2', "
      "'{\"amount\":\"0\",\"currency\":\"USD\"}', '{\"amount\":\"0\",\"currency\":\"USD\"}', ?, "
      "'manual')",
      {core::format_date(core::utc_date(now() - std::chrono::days(1))),
       core::format_date(core::utc_date(now() - std::chrono::days(1)))});
  tag_insights_job(env, *std::make_shared<FetchThrottle>(), state::TagInsightsRequest(pairs));
  auto insights = mailbox.ui->value.tag_insights.take();
  ASSERT_TRUE(insights);
  auto values = [](const state::SharedSeries& series) {
    std::vector<double> out;
    for (const auto& [t, v] : *series) out.push_back(v);
    return out;
  };
  ASSERT_EQ(insights->members.size(), state::kChartedTagMembers);
  EXPECT_EQ(insights->members[0].first, "T0");
  EXPECT_EQ(values(insights->members[0].second), (std::vector<double>{5, 5, 5, 5.5}));
  EXPECT_EQ(values(insights->members[1].second), (std::vector<double>{1, 2, 3, 4}));
  ASSERT_EQ(insights->sparklines.size(), 1u);
  EXPECT_EQ(values(insights->sparklines[0].second), (std::vector<double>{5, 5, 5, 5.5}));
}

// The chart draws twelve members; every member past them still gets its trend line.
TEST_F(Loaders, MembersPastTheChartedTwelveGetTheirTrendLines) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<tags::MemberRow> rows;
  for (int i = 0; i < 15; ++i) {
    const std::string id = "S" + std::to_string(i), ticker = "T" + std::to_string(i);
    security(id, ticker);
    bars(id, 120, now());
    pairs.emplace_back(id, ticker);
    tags::MemberRow row;
    row.key = id;
    row.ticker = ticker;
    rows.push_back(row);
  }
  tag_insights_job(env, *std::make_shared<FetchThrottle>(), state::TagInsightsRequest(pairs));
  auto insights = mailbox.ui->value.tag_insights.take();
  ASSERT_TRUE(insights);
  ASSERT_EQ(insights->members.size(), state::kChartedTagMembers);
  for (const auto& [ticker, series] : insights->members) EXPECT_EQ(series->size(), 120u) << ticker;
  ASSERT_EQ(insights->sparklines.size(), 3u);
  EXPECT_EQ(insights->sparklines[0].first, "T12");
  for (const auto& [ticker, series] : insights->sparklines)
    EXPECT_EQ(series->size(), kTagSparklineRows) << ticker;

  const auto by_key = tags::series_by_key(rows, insights);
  for (const tags::MemberRow& row : rows) {
    auto it = by_key.find(row.key);
    ASSERT_NE(it, by_key.end()) << row.ticker;
    const auto points = tags::thirty_day_points(it->second);
    ASSERT_NE(points, nullptr) << row.ticker;
    EXPECT_EQ(points->size(), 31u) << row.ticker << ": one bar a day over the last thirty days";
  }
}

TEST_F(Loaders, TagOverviewsAreTriedOncePerHalfHour) {
  with_overview_client();
  FetchThrottle attempts(kInsightAttemptSpacing);
  store_overview("STALE", 48h);
  yahoo.profile("STALE", {background::testing::status_answer(500)});
  yahoo.profile("GONE", {background::testing::status_answer(500)});
  auto run = [&](std::vector<std::string> tickers) {
    tag_insights_job(env, attempts, state::TagInsightsRequest(std::move(tickers)));
    return mailbox.ui->value.tag_overview_batch.take();
  };
  auto batch = run({"STALE", "GONE", "STALE"});
  EXPECT_EQ(overview_fetches(), 2);
  ASSERT_TRUE(batch);
  ASSERT_EQ(batch->size(), 2u);  // the stale one, twice; GONE contributes nothing
  clock->advance(10min);
  EXPECT_FALSE(run({"GONE"}));
  EXPECT_EQ(overview_fetches(), 2);
  clock->advance(20min);
  run({"GONE"});
  EXPECT_EQ(overview_fetches(), 3);
  EXPECT_FALSE(run({}));
}

// Offline each fetch of a stale overview takes its time: the stored ones, stale or fresh, are
// handed over before the first fetch starts, and a fetch that fails takes nothing back.
TEST_F(Loaders, TagOverviewsHandOverWhatIsStoredBeforeAnyFetch) {
  with_overview_client();
  store_overview("STALE", 48h);
  store_overview("FRESH", 2h);
  yahoo.profile("STALE", {background::testing::status_answer(500)});
  yahoo.profile("GONE", {background::testing::status_answer(500)});
  bool handed_before_fetch = false;
  env.stopping = [&] {
    if (overview_fetches() == 0 && mailbox.ui->value.tag_overview_batch.pending()) handed_before_fetch = true;
    return false;
  };
  FetchThrottle attempts(kInsightAttemptSpacing);
  tag_insights_job(env, attempts,
                   state::TagInsightsRequest(std::vector<std::string>{"STALE", "GONE", "FRESH"}));
  EXPECT_TRUE(handed_before_fetch);
  EXPECT_EQ(overview_fetches(), 2);
  std::vector<std::string> symbols;
  if (auto batch = mailbox.ui->value.tag_overview_batch.take())
    for (const core::CompanyOverview& o : *batch) symbols.push_back(o.symbol);
  EXPECT_EQ(symbols, (std::vector<std::string>{"STALE", "FRESH"}));
}

// Every visit to Tags asks for every tagged ticker: what the window holds as stored is not
// handed back to be compared and freed on its thread; a ticker it lacks or a row stored
// since is.
TEST_F(Loaders, TagOverviewsLeaveOutWhatTheWindowHoldsAsStored) {
  for (const char* t : {"AAA", "BBB", "CCC"}) store_overview(t, 2h);
  FetchThrottle attempts(kInsightAttemptSpacing);
  auto run = [&](std::vector<std::string> tickers) {
    tag_insights_job(env, attempts, state::TagInsightsRequest(std::move(tickers)));
    std::vector<std::string> symbols;
    if (auto batch = mailbox.ui->value.tag_overview_batch.take())
      for (const core::CompanyOverview& o : *batch) symbols.push_back(o.symbol);
    return symbols;
  };
  EXPECT_EQ(run({"AAA", "BBB"}), (std::vector<std::string>{"AAA", "BBB"}));

  // The window drained them: it holds AAA and BBB as the database does.
  auto held = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  for (const char* t : {"AAA", "BBB"}) {
    auto stored = data::repo::get_overview(*repo, t);
    ASSERT_TRUE(stored.ok() && *stored);
    held->emplace(t, **stored);
  }
  mailbox.ui->value.shown_overviews = held;
  EXPECT_EQ(run({"AAA", "BBB", "CCC"}), (std::vector<std::string>{"CCC"}));
  EXPECT_EQ(run({"AAA", "BBB"}), std::vector<std::string>{}) << "nothing posted";

  store_overview("BBB", 1h);  // refreshed since
  EXPECT_EQ(run({"AAA", "BBB"}), (std::vector<std::string>{"BBB"}));
}

// A quit while a job walks its symbols ends the job at the next symbol, for the tag overviews
// and the market events alike.
TEST_F(Loaders, AStoppingRuntimeEndsTheOverviewFetchesAtTheNextSymbol) {
  with_overview_client();
  for (const char* t : {"AAA", "BBB", "CCC"}) yahoo.profile(t, {background::testing::status_answer(500)});
  env.stopping = [&] { return overview_fetches() >= 1; };
  FetchThrottle attempts(kInsightAttemptSpacing);
  tag_insights_job(env, attempts, state::TagInsightsRequest(std::vector<std::string>{"AAA", "BBB", "CCC"}));
  EXPECT_EQ(overview_fetches(), 1);
  market_events_job(env, {"BBB", "CCC"});
  EXPECT_EQ(overview_fetches(), 1);
}

}  // namespace
}  // namespace vek::app::jobs
