// The launchers of the window's reads and storage actions, from a headless state with a real
// database and a one-worker runtime: each returns before its job runs, and the export's
// notification switch is read when the export starts.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "app/logic/services/jobs/transactions_jobs.h"
#include "app/logic/services/launchers/loader_launchers.h"
#include "app/logic/tests/background_fixture.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::services {
namespace {

// The base fixture supplies the repository, mailbox, clock and worker runtime; this one adds the
// state and the loaders' environment, sharing the same mailbox, so answers land where the tests
// read them.
class LoaderLaunchers : public testing::WriteJobs {
 protected:
  void SetUp() override {
    WriteJobs::SetUp();
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    loaders.repo = repo;
    loaders.mailbox = env.mailbox;
    loaders.clock = clock;
    loaders.benchmark_symbol = [] { return std::string("SPY"); };
    loaders.market = market;
    // A single bar for ACME: the price-bar job below must bring back exactly one.
    market->set_bars("ACME", {background::testing::price_bar(core::Instant{}, "5")});
  }
  void TearDown() override {
    // The scope the state was created in is disposed first, while the base fixture's members still
    // stand.
    scope.dispose();
    WriteJobs::TearDown();
  }

  reactive::Scope scope;
  state::AppState s;
  jobs::LoaderEnv loaders;
  std::shared_ptr<background::testing::FakeMarket> market =
      std::make_shared<background::testing::FakeMarket>();
};

TEST_F(LoaderLaunchers, EachReturnsBeforeItsJobAndTheExportSwitchIsReadAtTheStart) {
  bool notify = true;
  // The switch captures notify by reference, so changing it later shows when a launcher reads it.
  install_loader_launchers(
      s, {runtime->handle(), env, loaders, nullptr, nullptr, nullptr, [&] { return notify; }});
  const state::ReadSlots& c = s.shared->callbacks.reads;
  const auto& j = s.shared->callbacks.jobs;
  // The calls below dereference these slots, so an empty one must end the test here.
  ASSERT_TRUE(c.open_security && c.request_fundamentals && c.request_tag_insights && c.load_position_drawer &&
              c.load_security_drawer && j.market_data.load_market_events &&
              j.market_data.load_market_snapshot && j.storage.compact_database && j.storage.prune_orphans &&
              j.storage.reset_all_data && j.storage.clear_unavailable &&
              j.transactions.load_transactions_page && j.transactions.export_transactions &&
              j.market_data.load_holders && j.market_data.load_price_bars && c.transactions_export_service);
  EXPECT_FALSE(j.search_index.rebuild_search_index) << "no index, no rebuild";

  const auto file = dir.path() / "tx.csv";
  // The newest request number is 1 and the page below asks as number 1, so its answer counts as
  // current.
  auto latest = std::make_shared<std::atomic<uint64_t>>(1);
  // Holds the single worker until the gate opens: the jobs launched next only queue, and the
  // checks before the release cannot race with them.
  auto gate = hold();
  (*c.load_position_drawer)("ACME", "acct");
  (*j.transactions.load_transactions_page)(data::repo::TransactionQuery{}, latest, 1);
  (*j.transactions.export_transactions)({}, data::repo::TransactionSort::Date, true, file.string());
  (*j.storage.compact_database)();
  (*j.market_data.load_holders)({"ACME"});
  (*j.market_data.load_price_bars)({"ACME", "1d", 0, 86400, 1, nullptr});
  (*c.open_security)({"acme", "Acme", {}});
  // The symbol was given as "acme" and is recorded in capitals.
  EXPECT_EQ(box().research_asked, "ACME") << "asked before its job runs: an older job answers nothing";
  notify = false;  // after the export started: it still tells its end
  EXPECT_FALSE(env.mailbox.ui->value.position_detail_a.pending());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(env.mailbox.ui->value.holders.pending());
  EXPECT_TRUE(market->bar_calls.empty());
  EXPECT_FALSE(box().security_research.pending());
  // Only now may the queued jobs run; settle must follow before their results are read.
  gate.set_value();
  settle();
  EXPECT_TRUE(box().security_research.pending());

  EXPECT_TRUE(env.mailbox.ui->value.position_detail_a.pending());
  EXPECT_TRUE(env.mailbox.ui->value.transactions_page.pending());
  EXPECT_TRUE(env.mailbox.ui->value.maintenance_result.pending());
  // The answer names its symbol even when its list is empty.
  EXPECT_EQ(env.mailbox.ui->value.holders.take(), (state::HolderSnapshots{"ACME", {}}));
  auto bars = env.mailbox.ui->value.price_bars.take();
  ASSERT_TRUE(bars);
  EXPECT_EQ(bars->bars.size(), 1u);
  // The query finds no transactions, so the file is the header alone.
  EXPECT_EQ(testing::read_text(file), std::string(jobs::kTransactionsCsvHeader));
  auto shown = toasts_shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Export complete");

  // The page's export goes through the window's service to the same launcher.
  std::filesystem::remove(file);
  (*c.transactions_export_service)({}, data::repo::TransactionSort::Date, true, file.string());
  // The old file was removed first, so the text read next can only come from this second export.
  settle();
  EXPECT_EQ(testing::read_text(file), std::string(jobs::kTransactionsCsvHeader));
  EXPECT_TRUE(toasts_shown().empty()) << "switched off before this one started";
}

TEST_F(LoaderLaunchers, OffThreadWorkRunsOnAWorkerAndItsAnswerWaitsInTheMailbox) {
  install_loader_launchers(s, {runtime->handle(), env, loaders, nullptr, nullptr, nullptr, {}});
  const state::ReadSlots& reads = s.shared->callbacks.reads;
  const auto& run = reads.run_off_thread;
  // Both the slot and the function it points to are checked, as the calls dereference the one and
  // run the other.
  ASSERT_TRUE(run && *run);
  // A default id belongs to no thread, so it stands for "not run yet".
  std::thread::id worked;
  bool applied = false;
  auto gate = hold();
  (*run)([&worked, &applied]() -> std::function<void()> {
    worked = std::this_thread::get_id();
    return [&applied] { applied = true; };
  });
  (*run)([] { return std::function<void()>(); });  // nothing to apply
  EXPECT_EQ(worked, std::thread::id()) << "the launcher returns before the work runs";
  gate.set_value();
  settle();
  EXPECT_NE(worked, std::this_thread::get_id());
  EXPECT_FALSE(applied) << "the answer waits for the window";
  // Swapping the list out empties it in the mailbox and leaves the test to run the answers, as the
  // window would.
  std::vector<std::function<void()>> finished = std::exchange(env.mailbox.ui->value.finished_work, {});
  ASSERT_EQ(finished.size(), 1u) << "work without an answer posts nothing";
  finished.front()();
  EXPECT_TRUE(applied);
}

}  // namespace
}  // namespace vek::app::services
