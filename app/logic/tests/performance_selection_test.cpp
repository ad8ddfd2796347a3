// The Performance page's accounts and its selection kept to the accounts of the portfolio's
// snapshot, those without history too: each edge of the retention test in one table, with
// the selection's readers counted so that a prune that drops nothing writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/performance/selection.h"
#include "app/logic/window/performance/series.h"

namespace vek::app::performance {
namespace {
namespace performance_selection_test {

using Ids = std::vector<std::string>;

// `listed` have series, `plain` are accounts of the snapshot without any (a new account).
state::PortfolioSnapshot record(Ids listed, Ids keys, Ids plain = {}) {
  state::PortfolioSnapshot s;
  for (std::string& id : listed) s.series_accounts.emplace_back(id, "Name " + id);
  for (std::string& key : keys) s.series[std::move(key)] = {{1, 1.0}};
  for (const std::string& id : listed) {
    state::AccountSummary a;
    a.account_id = id;
    a.display_name = "Name " + id;
    s.accounts.push_back(std::move(a));
  }
  for (std::string& id : plain) {
    state::AccountSummary a;
    a.account_id = id;
    a.display_name = "Plain " + id;
    s.accounts.push_back(std::move(a));
  }
  return s;
}

TEST(PerformanceSelection, PruneKeepsWhatTheRecordKnows) {
  struct Case {
    const char* what;
    Ids selected;
    Ids listed;
    Ids keys;
    Ids plain;
    Ids after;
    bool written;
  };
  const std::vector<Case> cases{
      {"listed with a series", {"A"}, {"A"}, {"A"}, {}, {"A"}, false},
      {"an account without a series", {"A", "B"}, {"A"}, {"A"}, {"B"}, {"A", "B"}, false},
      {"listed, its series not yet keyed", {"A", "B"}, {"A", "B"}, {"A"}, {}, {"A", "B"}, false},
      {"order kept", {"B", "A"}, {"A", "B"}, {"A", "B"}, {}, {"B", "A"}, false},
      {"repeats kept", {"A", "A"}, {"A"}, {"A"}, {}, {"A", "A"}, false},
      {"case matters", {"a"}, {"A"}, {"A"}, {}, {}, true},
      {"no trimming", {"A "}, {"A"}, {"A"}, {}, {}, true},
      {"a series but no account", {"A"}, {}, {"A"}, {}, {}, true},
      {"an account that left", {"A", "B"}, {"A"}, {"A"}, {}, {"A"}, true},
      {"no accounts", {"A"}, {}, {"A"}, {}, {}, true},
      {"empty selection", {}, {}, {}, {}, {}, false},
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
      snapshot.set(record(c.listed, c.keys, c.plain));
      // The first record is unrelated: every case except the empty selection is pruned by
      // it alone, so judge the record under test from a fresh start.
      selection.set(c.selected);
      const int before = notified;
      snapshot.set(record(c.listed, c.keys, c.plain));
      EXPECT_EQ(selection.get_untracked(), c.after) << c.what;
      EXPECT_EQ(notified - before, c.written ? 1 : 0) << c.what;
    });
    scope.dispose();
  }
}

// Every account is offered, those with series first as the legend names them; one without
// is said to have none.
TEST(PerformanceSelection, EveryAccountIsOfferedThoseWithoutHistoryLast) {
  const state::PortfolioSnapshot s = record({"B", "A"}, {"A", "B"}, {"C"});
  EXPECT_EQ(scope_accounts(s), (AccountPairList{{"B", "Name B"}, {"A", "Name A"}, {"C", "Plain C"}}));
  EXPECT_TRUE(has_series(s, "A"));
  EXPECT_FALSE(has_series(s, "C"));
  EXPECT_EQ(scope_accounts(state::PortfolioSnapshot{}), AccountPairList{});
}

TEST(PerformanceSelection, TheSequenceEnds) {
  state::PortfolioSnapshot s = record({"A"}, {});
  const Ids selected{"A", "B", "A"};
  RetainedAccountIds ids = retained_account_ids(selected, s.series_accounts);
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
    snapshot.set(record({"A"}, {"A"}));
    EXPECT_EQ(selection.get_untracked(), (Ids{"A"}));
  });
  scope.dispose();
}

}  // namespace performance_selection_test
}  // namespace
}  // namespace vek::app::performance
