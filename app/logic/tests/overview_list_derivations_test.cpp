// The activity and tags cards' derivations over a worker the test runs by hand: nothing is
// computed on the window's thread, the first answer fills the empty output, a change asks
// again, an equal answer notifies nobody, and a hidden page asks nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/pages/overview_grid/list_derivations.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/tests/overview_fixture.h"

namespace vek::app::overview_grid {
namespace {

// Keeps the computations handed to it until the test finishes them.
struct ListWorker {
  std::vector<state::OffThreadWork> held;
  performance::Runner runner() {
    // The runner keeps a pointer to this object, so the worker has to outlive everything that may
    // still submit through it.
    return [this](state::OffThreadWork work) { held.push_back(std::move(work)); };
  }
  void finish_all() {
    while (!held.empty()) {
      // The item leaves the list before it runs, so an answer that leads to another request can
      // push to held without disturbing the loop. That request is then finished in the same call.
      state::OffThreadWork work = std::move(held.front());
      held.erase(held.begin());
      // Calling the work computes and hands back the step that applies the result. An empty step
      // is skipped, since calling an empty std::function throws.
      if (std::function<void()> apply = work()) apply();
    }
  }
};

state::TransactionRow dated_row(std::string id, core::TransactionKind kind, int day,
                                const char* subtype = nullptr) {
  state::TransactionRow r;
  r.id = std::move(id);
  r.kind = kind;
  // Days count from 1970-01-01, so 3 means 1970-01-04; the tests depend only on how the days
  // compare.
  r.trade_date = core::Date{std::chrono::sys_days(std::chrono::days(day))};
  if (subtype) r.subtype = subtype;
  return r;
}

class OverviewListDerivations : public testing::OverviewStateTest {
 protected:
  void SetUp() override {
    OverviewStateTest::SetUp();
    // The page has to be showing before a test starts its effect, because a hidden page submits
    // nothing and held would stay empty.
    s.nav.current_view.set(state::View::Overview);
    ctx = scope.run([&] { return make_overview_ctx(s); });
  }
  // Counts the reruns of readers of `sig` after the first.
  template <class T>
  std::shared_ptr<int> count_changes(reactive::Signal<T> sig) {
    // Starting at -1 lets the effect's own first run bring the count to 0, so what remains is real
    // notifications. The pointer is shared because the effect goes on counting after this function
    // returns.
    auto n = std::make_shared<int>(-1);
    scope.run([&] {
      reactive::create_effect([sig, n] {
        sig.track();
        ++*n;
      });
    });
    return n;
  }
  OverviewCtx ctx;
  ListWorker worker;
};

TEST_F(OverviewListDerivations, ActivityOrderComesFromTheWorkerAfterEachChange) {
  using K = core::TransactionKind;
  // Only B and S are asked for below, which leaves the buy at index 0 (day 3) and the sell at
  // index 2 (day 9). Newest first gives {2, 0}, and these are positions in this list, not ids.
  s.portfolio.transaction_rows.set({dated_row("buy", K::Buy, 3), dated_row("sweep", K::Other, 7, "Sweep in"),
                                    dated_row("sell", K::Sell, 9), dated_row("div", K::Dividend, 3)});
  auto out = scope.run([] { return reactive::create_signal(ActivityOrderHandle{}); });
  scope.run([&] { activity_order_effect(ctx, {"B", "S"}, out, worker.runner()); });
  ASSERT_EQ(worker.held.size(), 1u);
  EXPECT_FALSE(out.get_untracked()) << "nothing until the worker answers";
  worker.finish_all();
  ASSERT_TRUE(out.get_untracked());
  EXPECT_EQ(out.get_untracked()->rows, (std::vector<uint32_t>{2, 0})) << "sell, then buy";

  // Counting starts after the first answer, so the 1 expected below belongs to the second answer
  // alone.
  const auto changes = count_changes(out);
  s.portfolio.transaction_rows.set({dated_row("buy", K::Buy, 3), dated_row("sell2", K::Sell, 12)});
  worker.finish_all();
  EXPECT_EQ(out.get_untracked()->rows, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(*changes, 1);

  // The list changes while another view is showing. The request must wait until the page is back,
  // and it then works from the one-row list.
  s.nav.current_view.set(state::View::Holdings);
  s.portfolio.transaction_rows.set({dated_row("buy", K::Buy, 3)});
  EXPECT_TRUE(worker.held.empty()) << "a hidden page asks nothing";
  s.nav.current_view.set(state::View::Overview);
  worker.finish_all();
  EXPECT_EQ(out.get_untracked()->rows, (std::vector<uint32_t>{0})) << "showing it again catches up once";
  s.nav.current_view.set(state::View::Holdings);
  s.nav.current_view.set(state::View::Overview);
  EXPECT_TRUE(worker.held.empty()) << "nothing changed meanwhile";
}

TEST_F(OverviewListDerivations, ActivityOrderOverManyRowsIsNewestFirstAndStable) {
  using K = core::TransactionKind;
  std::vector<state::TransactionRow> rows;
  const K kinds[] = {K::Buy, K::Sell, K::Dividend, K::Interest, K::Fee, K::Split, K::Transfer, K::Other};
  size_t wanted = 0;
  for (int i = 0; i < 200; ++i) {
    const K kind = kinds[i % 8];
    // Kind Other falls on i % 8 == 7, so sweeps are i = 15, 39, 63 and so on up to 183, eight
    // rows. Four listed kinds of 25 rows each, less those eight, make wanted 92.
    const bool sweep = kind == K::Other && i % 3 == 0;
    // 37 shares no factor with 50, so the dates are scrambled and each day occurs four times, 50
    // rows apart. Rows 5 (a split) and 55 (an Other) both land on day 35, which gives the
    // stability check real ties.
    rows.push_back(dated_row(std::to_string(i), kind, (i * 37) % 50, sweep ? "sweep" : nullptr));
    const bool listed = kind == K::Dividend || kind == K::Split || kind == K::Transfer || kind == K::Other;
    if (listed && !sweep) ++wanted;
  }
  const std::vector<std::string> types = {"D", "C"};
  const std::vector<uint32_t> order = activity_order(activity_entries(rows), types);
  ASSERT_EQ(order.size(), wanted) << "dividends and the C kinds, sweeps left out";
  for (size_t i = 1; i < order.size(); ++i) {
    // The order holds indexes into rows, so comparing two indexes compares the places the rows had
    // in the input.
    const auto& before = rows[order[i - 1]];
    const auto& after = rows[order[i]];
    ASSERT_GE(before.trade_date, after.trade_date) << i;
    if (before.trade_date == after.trade_date) {
      EXPECT_LT(order[i - 1], order[i]) << "equal dates keep list order";
    }
  }
}

TEST_F(OverviewListDerivations, TagRowsComeFromTheWorkerSortedWithTheirScale) {
  core::Tag tech;
  tech.id = core::TagId("t1");
  tech.name = "tech";
  core::Tag energy;
  energy.id = core::TagId("t2");
  energy.name = "energy";
  s.subject.tags.set({tech, energy});
  // Only tech gets an entry here, so energy has a tag but no members and must not produce a row.
  auto member_map = std::make_shared<
      std::unordered_map<core::TagId, std::shared_ptr<const std::vector<core::SecurityId>>>>();
  member_map->emplace(tech.id, std::make_shared<const std::vector<core::SecurityId>>(
                                   std::vector<core::SecurityId>{core::SecurityId("AAPL")}));
  s.subject.tag_members.set(member_map);
  state::PortfolioSnapshot snapshot;
  state::PositionRow p;
  p.security_id = "AAPL";
  p.symbol = "AAPL";
  p.quantity_text = "1";
  p.value_text = "$1,000.00";
  p.value = core::Decimal(1000);
  p.weight_text = "40.00%";
  p.day_change_text = "$10.00";
  p.day_change = core::Decimal(10);
  p.day_change_pct = core::Decimal(3);
  snapshot.positions = {p};
  s.portfolio.portfolio_snapshot.set(snapshot);

  auto out = scope.run([] { return reactive::create_signal(TagListHandle{}); });
  scope.run([&] { tag_rows_effect(ctx, "name", out, worker.runner()); });
  ASSERT_EQ(worker.held.size(), 1u);
  EXPECT_FALSE(out.get_untracked());
  worker.finish_all();
  ASSERT_TRUE(out.get_untracked());
  ASSERT_EQ(out.get_untracked()->rows.size(), 1u) << "energy holds nothing";
  EXPECT_EQ(out.get_untracked()->rows[0].name, "tech");
  // With one row the scale is that row's change without its sign, held to at least 0.01 so that it
  // can't be zero.
  EXPECT_DOUBLE_EQ(out.get_untracked()->largest_change,
                   std::max(0.01, std::fabs(out.get_untracked()->rows[0].day_change)));

  const auto changes = count_changes(out);
  // The map already set is shared with the signal, so adding to it would change the published
  // value in place. A copy is filled and set instead.
  member_map =
      std::make_shared<std::unordered_map<core::TagId, std::shared_ptr<const std::vector<core::SecurityId>>>>(
          *member_map);
  member_map->emplace(energy.id, std::make_shared<const std::vector<core::SecurityId>>(
                                     std::vector<core::SecurityId>{core::SecurityId("AAPL")}));
  s.subject.tag_members.set(member_map);
  EXPECT_EQ(out.get_untracked()->rows.size(), 1u) << "the old rows stay until the answer";
  worker.finish_all();
  ASSERT_EQ(out.get_untracked()->rows.size(), 2u);
  EXPECT_EQ(out.get_untracked()->rows[0].name, "energy") << "sorted by name";
  EXPECT_EQ(*changes, 1);

  // The same two tags are set again. Whether or not this leads to a new computation, the rows come
  // out equal and the count must stay at 1.
  s.subject.tags.set({tech, energy});
  worker.finish_all();
  EXPECT_EQ(*changes, 1) << "equal rows notify nobody";
}

// A window closing with work out drops its answers unapplied; the count of work in flight
// (which the gallery waits on) must fall with them, or every later wait runs to its end.
TEST_F(OverviewListDerivations, AnAnswerDroppedUnappliedLeavesNothingInFlight) {
  // The count isn't tied to this test's state, so the checks compare against its value at the
  // start rather than against zero.
  const size_t before = performance::derivations_in_flight();
  std::vector<state::OffThreadWork> held;
  auto runs = std::make_shared<performance::DerivationRuns>();
  bool applied = false;
  performance::submit_derivation(
      s, [&](state::OffThreadWork work) { held.push_back(std::move(work)); }, runs,
      [&applied] { return std::function<void()>([&applied] { applied = true; }); });
  EXPECT_EQ(performance::derivations_in_flight(), before + 1);
  // This runs the computation but only keeps the step that would apply it. Clearing held then
  // destroys the work itself, which shows that the answer alone still holds its place in the
  // count.
  std::function<void()> answer = held.front()();
  held.clear();
  EXPECT_EQ(performance::derivations_in_flight(), before + 1) << "out until its answer is applied or dropped";
  // Assigning null destroys the step without calling it, and that destruction has to lower the
  // count.
  answer = nullptr;
  EXPECT_EQ(performance::derivations_in_flight(), before);
  EXPECT_FALSE(applied);
}

}  // namespace
}  // namespace vek::app::overview_grid
