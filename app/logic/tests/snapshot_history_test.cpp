// The snapshot's history reaches back to the first transaction: a position bought 3,000
// weekdays ago is valued on every one of them, and the benchmark is read as far.
#include <gtest/gtest.h>

#include <chrono>

#include "app/logic/main/workers/snapshot/rebuild.h"
#include "app/logic/main/workers/snapshot/series.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/prices.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"
#include "data/tests/fake_env.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"

namespace vek::app::main::snapshot {
namespace {

using namespace std::chrono;

TEST(SnapshotHistoryLimit, CoversTheDaysSinceTheFirstDay) {
  const core::Date today = year{2026} / December / 29;
  EXPECT_EQ(history_bar_limit(std::nullopt, today), kBarsPerSecurity);
  EXPECT_EQ(history_bar_limit(today, today), 8u);  // today and the week before it
  EXPECT_EQ(history_bar_limit(year{2006} / January / 2, today), 7'674u);
  EXPECT_EQ(history_bar_limit(year{2027} / January / 5, today), kBarsPerSecurity);
}

struct SnapshotHistory : data::store_testing::StoreFixture {
  data::testing::TempDir config;
  std::vector<sys_days> weekdays;

  void SetUp() override {
    StoreFixture::SetUp();
    for (sys_days d = sys_days(year{2026} / December / 29); weekdays.size() < 3'000; d -= days(1))
      if (weekday(d) != Saturday && weekday(d) != Sunday) weekdays.insert(weekdays.begin(), d);

    core::Account a;
    a.id = core::AccountId("acc");
    a.institution = "Broker";
    a.source = "manual";
    a.created_at = core::Instant(weekdays.front());
    std::vector<core::PriceBar> bars;
    for (const std::string& id : {std::string("XHIS"), data::repo::benchmark_series_id("SPY").str()}) {
      core::Security s;
      s.id = core::SecurityId(id);
      s.ticker = id;
      s.name = id;
      s.source = "manual";
      ASSERT_TRUE(repo->with_transaction([&](data::sql::Connection& c) {
                        return data::repo::upsert_security_on(*repo, c, s);
                      })
                      .ok());
      for (size_t i = 0; i < weekdays.size(); ++i) {
        core::PriceBar b;
        b.security_id = s.id;
        b.ts = core::Instant(weekdays[i]) + hours(21);
        b.open = b.high = b.low = b.close = core::Decimal(static_cast<int64_t>(100 + i));
        b.source = "yahoo";
        bars.push_back(b);
      }
    }
    ASSERT_TRUE(repo->with_transaction(
                        [&](data::sql::Connection& c) { return data::repo::insert_account(*repo, c, a); })
                    .ok());
    ASSERT_TRUE(data::repo::store_bars(*repo, bars).ok());
    core::Transaction buy;
    buy.id = core::TransactionId("t1");
    buy.account_id = a.id;
    buy.security_id = core::SecurityId("XHIS");
    buy.kind = core::TransactionKind::Buy;
    buy.quantity = core::Decimal(10);
    buy.price = {core::Decimal(100), core::Currency::USD};
    buy.amount = {core::Decimal(1000), core::Currency::USD};
    buy.trade_date = year_month_day(weekdays.front());
    buy.source = "manual";
    ASSERT_TRUE(data::repo::upsert_transaction(*repo, buy).ok());
  }
};

TEST_F(SnapshotHistory, TheValueSeriesAndTheBenchmarkCoverEveryBarSinceTheFirstTrade) {
  SparklineCache cache;
  const BuildEnvironment env{year{2026} / December / 29,
                             data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
  auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, env);
  ASSERT_TRUE(built.ok()) << built.error().message;
  const state::DatedSeries& total = built->series.at("total");
  ASSERT_FALSE(total.empty());
  // The first point is the first trade's day, not 2,000 bars before the last.
  EXPECT_LE(total.front().time,
            duration_cast<seconds>((weekdays.front() + days(1)).time_since_epoch()).count());
  EXPECT_EQ(built->benchmark_series.size(), weekdays.size());
}

}  // namespace
}  // namespace vek::app::main::snapshot
