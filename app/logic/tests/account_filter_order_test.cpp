// The account filters of Holdings, Transactions, Performance and Allocation list one set of
// accounts in one order, whatever order each page's own list holds them in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/allocation/accounts_filter.h"
#include "app/logic/pages/holdings/holdings_filters.h"
#include "app/logic/pages/performance/controls.h"
#include "app/logic/pages/transactions/filters.h"

namespace vek::app {
namespace {

std::vector<std::string> ids(const std::vector<components::SelectOption>& options) {
  std::vector<std::string> out;
  for (const components::SelectOption& o : options) out.push_back(o.value);
  return out;
}

TEST(AccountFilterOrder, EveryFilterListsTheAccountsByNameAsAPersonReadsIt) {
  // (id, name) in the order a page might hold them: by value, by creation, by series.
  const std::vector<std::pair<std::string, std::string>> held = {
      {"b10", "Broker 10"}, {"ira", "roth ira"}, {"b2", "Broker 2"}, {"b1", "Broker 1"}, {"hsa", "HSA"}};
  const std::vector<std::string> want = {"b1", "b2", "b10", "hsa", "ira"};

  std::vector<state::AccountSummary> summaries;
  std::vector<core::Account> accounts;
  performance::AccountLists lists;
  std::vector<allocation::AccountChoice> choices;
  for (const auto& [id, name] : held) {
    state::AccountSummary s;
    s.account_id = id;
    s.display_name = name;
    summaries.push_back(s);
    core::Account a;
    a.id = core::AccountId(id);
    a.display_name = name;
    accounts.push_back(a);
    lists.accounts.emplace_back(id, name);
    choices.push_back({id, name});
  }
  std::reverse(accounts.begin(), accounts.end());
  EXPECT_EQ(ids(holdings::account_filter_options(summaries)), want);
  EXPECT_EQ(ids(transactions::account_options(accounts)), want);
  EXPECT_EQ(ids(performance::account_options(lists)), want);
  EXPECT_EQ(ids(allocation::account_options(choices)), want);
}

}  // namespace
}  // namespace vek::app
