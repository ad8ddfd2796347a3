// The start-up tasks as the application runs them: what start-up captured turns into the
// inputs of a run, and the background loop's gate opens once whether or not the run
// gets as far as being ready.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "app/logic/startup/startup_tasks.h"
#include "app/logic/tests/counting_waker.h"
#include "data/history/return_series.h"
#include "data/search/index.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"

namespace vek::app::services {
namespace {

using namespace std::chrono_literals;
using Phase = state::StartupState::Phase;
using testing::CountingWaker;

struct StartupTasksTest : data::store_testing::StoreFixture {
  data::testing::TempDir folders;
  std::unique_ptr<data::Runtime> runtime;
  std::shared_ptr<CountingWaker> waker = std::make_shared<CountingWaker>();
  std::shared_ptr<background::StartGate> gate = std::make_shared<background::StartGate>();
  std::atomic<int> gate_opened{0};

  void SetUp() override {
    StoreFixture::SetUp();
    auto rt = data::Runtime::create({2, data::SystemClock::shared(), nullptr});
    ASSERT_TRUE(rt);
    runtime = std::move(*rt);
    gate->when_open([this] { ++gate_opened; });
  }
  // Stops the workers while the repository and the other members still exist, since contexts point
  // to the repository without owning it.
  void TearDown() override { runtime->shutdown(); }

  // Each context gets its own queue, counter and cache but shares the fixture's waker, so wakes
  // add up over several runs.
  StartupTaskContext context() {
    StartupTaskContext t;
    t.benchmark = "SPY";
    // Set in the past so that inputs taking the current time, rather than this value, would fail
    // the comparison.
    t.start = std::chrono::steady_clock::now() - 5s;
    t.runtime = runtime->handle();
    // The deleter does nothing because the fixture owns the repository.
    t.repo = std::shared_ptr<data::SqliteRepository>(repo.get(), [](data::SqliteRepository*) {});
    t.mailbox.waker = waker;
    t.history_queue = std::make_shared<HistoryQueue>();
    t.history_generation = std::make_shared<std::atomic<uint64_t>>(7);
    t.start_gate = gate;
    t.sparkline_cache = std::make_shared<data::history::SparklineCache>();
    return t;
  }
};

TEST_F(StartupTasksTest, TheContextBecomesInputsWhoseReadinessOpensTheGate) {
  auto opened = data::search::Index::open(folders.path());
  ASSERT_TRUE(opened) << opened.error().fmt();
  for (bool seed_pending : {false, true}) {
    StartupTaskContext t = context();
    t.symbol_index = opened->index;
    t.index_seed_pending = seed_pending;
    // Each pass needs a new gate: the one opened in the first pass would already be open in the
    // second, and the count has to start at 0.
    auto gate_here = std::make_shared<background::StartGate>();
    int opened_here = 0;
    gate_here->when_open([&] { ++opened_here; });
    t.start_gate = gate_here;
    bool ran = false;
    // The callback takes the place of the real sequence and is called before run_startup_tasks
    // returns, so it can capture locals by reference.
    startup::run_startup_tasks(t, [&](startup::StartupInputs in) {
      ran = true;
      EXPECT_EQ(in.start, t.start);
      EXPECT_EQ(in.repo, t.repo);
      // These compare pointers: the run must share the queue and the generation counter with the
      // context, not work on copies.
      EXPECT_EQ(in.history_queue, t.history_queue);
      EXPECT_EQ(in.history_generation, t.history_generation);
      // An index seeded while the database opened is not seeded again.
      EXPECT_EQ(in.search_index, seed_pending ? opened->index : nullptr);
      EXPECT_TRUE(in.overview_clients);
      ASSERT_TRUE(in.rebuild_snapshot);
      EXPECT_TRUE(in.rebuild_snapshot(*in.repo, core::Currency::USD).ok());
      in.mailbox.write([](window::UiMailbox& m) { m.startup_state.put({Phase::DataLoaded, {}}); });
      EXPECT_EQ(opened_here, 0);  // the loop waits until the run is ready
      ASSERT_TRUE(in.ready);
      in.ready->notify();
      // The gate opens inside notify, so the count can be read at once without waiting.
      EXPECT_EQ(opened_here, 1);
      in.mailbox.write([](window::UiMailbox& m) { m.startup_state.put({Phase::Complete, {}}); });
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(opened_here, 1);
    std::lock_guard lock(t.mailbox.ui->mu);
    // A later put replaces an earlier one, so only Complete is left of the two phases written.
    auto state = t.mailbox.ui->value.startup_state.take();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->phase, Phase::Complete);
  }
  // Each mailbox write wakes the window once: two writes in each of two passes make 4.
  EXPECT_EQ(waker->wakes.load(), 4);
}

TEST_F(StartupTasksTest, ARunThatFailsBeforeItIsReadyStillOpensTheGateOnce) {
  // The real sequence ends at its first read when the portfolio cannot be read.
  exec("PRAGMA foreign_keys = OFF");
  exec("DROP TABLE accounts");
  StartupTaskContext t = context();
  startup::run_startup_tasks(t);
  // No ready notice came, so the end of the run has to open the gate, or work waiting on it would
  // never start.
  EXPECT_EQ(gate_opened.load(), 1);
  std::lock_guard lock(t.mailbox.ui->mu);
  auto state = t.mailbox.ui->value.startup_state.take();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->phase, Phase::Failed);
  // A failed run must leave no startup.* setting behind.
  EXPECT_TRUE(lines("SELECT key FROM settings WHERE key LIKE 'startup.%'").empty());
}

TEST_F(StartupTasksTest, WithoutAGateTheRunHasNoReadyNotifier) {
  StartupTaskContext t = context();
  t.start_gate = nullptr;
  bool ran = false;
  startup::run_startup_tasks(t, [&](startup::StartupInputs in) {
    ran = true;
    EXPECT_EQ(in.ready, nullptr);
  });
  EXPECT_TRUE(ran);
  // The fixture's gate was taken out of the context, so the run has no way to open it.
  EXPECT_EQ(gate_opened.load(), 0);
}

}  // namespace
}  // namespace vek::app::services
