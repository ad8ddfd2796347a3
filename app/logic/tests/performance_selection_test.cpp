// The Performance page's account selection kept to the accounts and series of the
// portfolio's snapshot: each edge of the retention test in one table, with the selection's
// readers counted so that a prune that drops nothing writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/performance/selection.h"

namespace vek::app::performance {
namespace {
namespace performance_selection_test {

using Ids = std::vector<std::string>;

state::PortfolioSnapshot record(Ids listed, Ids keys) {
  state::PortfolioSnapshot s;
  for (std::string& id : listed) s.series_accounts.emplace_back(id, "Name " + id);
  for (std::string& key : keys) s.series[std::move(key)] = {{1, 1.0}};
  return s;
}

TEST(PerformanceSelection, PruneKeepsWhatTheRecordKnows) {
  struct Case {
    const char* what;
    Ids selected;
    Ids listed;
    Ids keys;
    Ids after;
    bool written;
  };
  const std::vector<Case> cases{
      {"listed with a series", {"A"}, {"A"}, {"A"}, {"A"}, false},
      {"one without a series", {"A", "B"}, {"A", "B"}, {"A"}, {"A"}, true},
      {"order kept", {"B", "A"}, {"A", "B"}, {"A", "B"}, {"B", "A"}, false},
      {"repeats kept", {"A", "A"}, {"A"}, {"A"}, {"A", "A"}, false},
      {"case matters", {"a"}, {"A"}, {"A"}, {}, true},
      {"no trimming", {"A "}, {"A"}, {"A"}, {}, true},
      {"a series but not listed", {"A"}, {}, {"A"}, {}, true},
      {"listed, other series only", {"A"}, {"A"}, {"total"}, {}, true},
      {"no accounts", {"A"}, {}, {"A"}, {}, true},
      {"no series", {"A"}, {"A"}, {}, {}, true},
      {"empty selection", {}, {}, {}, {}, false},
  };
  for (const Case& c : cases) {
    auto scope = reactive::Scope::root().child();
    scope.run([&] {
      auto snapshot = reactive::create_signal(record({"other"}, {"other"}));
      auto selection = reactive::create_signal(c.selected);
      int notified = 0;
      reactive::create_effect([&] {
        selection.track();
        ++notified;
      });
      prune_account_selection(snapshot, selection);
      snapshot.set(record(c.listed, c.keys));
      // The first record is unrelated: every case except the empty selection is pruned by
      // it alone, so judge the record under test from a fresh start.
      selection.set(c.selected);
      const int before = notified;
      snapshot.set(record(c.listed, c.keys));
      EXPECT_EQ(selection.get_untracked(), c.after) << c.what;
      EXPECT_EQ(notified - before, c.written ? 1 : 0) << c.what;
    });
    scope.dispose();
  }
}

TEST(PerformanceSelection, AnEmptyPointListCountsAndTheSequenceEnds) {
  state::PortfolioSnapshot s = record({"A", "B"}, {});
  s.series["A"] = {};
  const Ids selected{"A", "B", "A"};
  RetainedAccountIds ids = retained_account_ids(selected, s.series_accounts, s.series);
  EXPECT_EQ(ids.next(), "A");
  EXPECT_EQ(ids.next(), "A");
  EXPECT_EQ(ids.next(), std::nullopt);
  EXPECT_EQ(ids.next(), std::nullopt);
}

TEST(PerformanceSelection, ASelectionChangeAloneIsNotPruned) {
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    auto snapshot = reactive::create_signal(record({"A", "B"}, {"A"}));
    auto selection = reactive::create_signal(Ids{});
    prune_account_selection(snapshot, selection);
    selection.set({"A", "B"});
    EXPECT_EQ(selection.get_untracked(), (Ids{"A", "B"}));
    snapshot.set(record({"A", "B"}, {"A"}));
    EXPECT_EQ(selection.get_untracked(), (Ids{"A"}));
  });
  scope.dispose();
}

}  // namespace performance_selection_test
}  // namespace
}  // namespace vek::app::performance
