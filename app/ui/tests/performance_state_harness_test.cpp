// The Performance page's data effects over the real window on the seeded M portfolio (the
// page built, its view not placed yet): a range picked while another page shows computes
// nothing; showing the page publishes the headline the report gives for that range; and
// 5Y with an account whose first trade is two years old becomes MAX once the activity
// start is published.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/logic/pages/performance/page_state.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/performance/flows.h"
#include "app/logic/window/performance/settings.h"
#include "app/tests/vek_harness.h"
#include "bench/support/portfolio.h"
#include "core/decimal.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/repository.h"
#include "data/repo/transactions.h"

namespace vek::app::testing {
namespace {

namespace performance_state_harness_test {

using namespace std::chrono;

// Drives the page's signals and effects directly against the running window's state, with no page
// view involved. The extra account, its holding and its trade go into the repository before the
// window starts, so the startup load brings them into the snapshot. The test then builds the page
// state in a reactive scope of its own, changes one signal at a time, and compares what the
// effects publish with a report computed from the same state. That scope has to be disposed while
// the run's locals are still alive.
constexpr const char* kLateAccount = "acct-late";

TEST(PerformanceStateEndToEnd, RangeWhileHiddenHeadlineOnShowAndTheClampToMax) {
  Harness harness(Seed::M);
  // 730 days puts the first trade inside a five-year range but before a one-year one, so 1Y stands
  // as picked while 5Y has something to be clamped to.
  const core::Date two_years_ago = core::utc_date(core::now_utc() - days(730));
  ASSERT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) {
    core::Account account;
    account.id = core::AccountId(kLateAccount);
    account.institution = "Broker Late";
    account.account_type = core::AccountType(core::AccountType::Brokerage);
    account.created_at = core::now_utc();
    account.source = "manual";
    // The security comes from the M generator, the same size as the harness seed, which is why no
    // security is inserted here.
    const core::SecurityId security = bench::generate(bench::Size::M).securities.front().id;
    core::Holding held;
    held.id = core::HoldingId(std::string(kLateAccount) + "-" + security.str());
    held.account_id = account.id;
    held.security_id = security;
    held.quantity = core::dec("1");
    held.cost_basis.amount = core::dec("100");
    held.as_of = core::now_utc();
    held.source = "manual";
    // Account and holding share one transaction, the account first because the holding refers to
    // it. An error from the account insert returns early and the holding is not attempted.
    auto written = repo.with_transaction([&](data::sql::Connection& tx) -> data::repo::RepoResult<vek::Unit> {
      VEK_TRY(data::repo::insert_account(repo, tx, account));
      return data::repo::upsert_holding_on(tx, held);
    });
    ASSERT_TRUE(written.ok());
    core::Transaction buy;
    buy.id = core::TransactionId("late-buy");
    buy.account_id = account.id;
    buy.security_id = security;
    buy.kind = core::TransactionKind::Buy;
    // The buy mirrors the holding, one share for 100, so the position and its history agree.
    buy.quantity = core::dec("1");
    buy.amount.amount = core::dec("100");
    buy.trade_date = two_years_ago;
    buy.source = "manual";
    ASSERT_TRUE(data::repo::upsert_transaction(repo, buy).ok());
  }));
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    // Waits for a snapshot with both the total series and the late account in it, so the page and
    // the report below work from complete data.
    ASSERT_TRUE(app.wait_until([&] {
      return s.portfolio.portfolio_snapshot.with_untracked([](const state::PortfolioSnapshot& snap) {
        const auto& accounts = snap.series_accounts;
        return snap.series.contains("total") &&
               std::any_of(accounts.begin(), accounts.end(),
                           [](const auto& a) { return a.first == kLateAccount; });
      });
    }));
    ASSERT_NE(s.nav.current_view.get_untracked(), state::View::Performance);
    const reactive::Scope scope = reactive::Scope::root().child();
    performance::PerformancePageState page;
    // The effect runs once when it is created, so a count of 1 means nothing new was published and
    // 2 or more means a headline arrived.
    int headlines = 0;
    scope.run([&] {
      page = performance::make_page_state(s);
      performance::install_page_effects(page, s);
      reactive::create_effect([&] {
        page.headline.track();
        ++headlines;
      });
    });

    page.range_preset.set(6);  // 1Y
    // The preset index becomes a time range at once, even while the page is hidden; the computing
    // is what waits.
    EXPECT_EQ(page.time_range.get_untracked(), core::TimeRange{core::TimeRange::Kind::Year1});
    (void)app.wait_until([] { return false; }, milliseconds(300));
    EXPECT_EQ(headlines, 1) << "nothing computed while another page shows";

    app.open(state::View::Performance);
    // At least 2, not exactly 2, because the headline may be published more than once after the
    // page opens.
    ASSERT_TRUE(app.wait_until([&] { return headlines >= 2; }));
    // These options have to match what the page's effects use for 1Y, or the comparison of
    // headline, return and series count would fail for the wrong reason.
    performance::ReportOptions options;
    options.range = core::TimeRange{core::TimeRange::Kind::Year1};
    options.area = true;
    s.prefs.config.with_untracked([&](const core::config::LayeredConfig& layers) {
      options.risk = performance::risk_settings(layers);
    });
    performance::CacheHandle history;
    history.cache = s.history.series.get_untracked();
    const performance::PerformanceReport report =
        s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snap) {
          return s.portfolio.transaction_rows.with_untracked(
              [&](const std::vector<state::TransactionRow>& rows) {
                return performance::compute_report(
                    snap, history, options,
                    performance::first_activity_dates(rows, state::outside_money_of(snap)),
                    s.prefs.theme.get_untracked(), core::now_utc());
              });
        });
    EXPECT_EQ(page.headline.get_untracked(), report.headline);
    EXPECT_EQ(page.metrics.get_untracked().total_return, report.metrics.total_return);
    // The spec is dereferenced on the next line, so an empty one must end the run here.
    ASSERT_TRUE(page.chart_spec.get_untracked());
    EXPECT_EQ(page.chart_spec.get_untracked()->series.size(), report.series.size());

    // 5Y reaches back before the late account's first trade: it stays until the activity
    // start is next published, here by selecting that account.
    page.range_preset.set(8);
    EXPECT_EQ(page.range_preset.get_untracked(), 8u);
    // With this account alone, activity starts 730 days ago, about three years after the start of
    // a 5Y range, so preset 8 moves to 9, which is MAX. The check follows without a wait because
    // the change happens inside the set.
    page.selected_accounts.set({kLateAccount});
    EXPECT_EQ(page.range_preset.get_untracked(), 9u);
    // The counting effect holds references to the locals of this lambda, so it must be gone before
    // they are.
    scope.dispose();
  });
  EXPECT_TRUE(ended.clean()) << ended.error;
}

}  // namespace performance_state_harness_test
}  // namespace
}  // namespace vek::app::testing
