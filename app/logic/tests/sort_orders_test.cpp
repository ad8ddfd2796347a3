#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/logic/window/display/sort_orders.h"

namespace vek::app::main {
namespace {

core::Account typed_account(const char* id, core::AccountType type,
                            std::optional<std::string> nickname = std::nullopt) {
  core::Account a;
  a.id = core::AccountId(id);
  a.account_type = std::move(type);
  a.nickname = std::move(nickname);
  return a;
}

TEST(SortOrders, AccountsByTypeThenNameThenId) {
  std::vector<core::Account> list = {
      typed_account("r1", core::AccountType::RothIra, "Zeta"),
      typed_account("c2", core::AccountType::custom("HSA"), "Same"),
      typed_account("b1", core::AccountType::Brokerage, "Zulu"),
      typed_account("c1", core::AccountType::custom("HSA"), "Same"),
      typed_account("k1", core::AccountType::Plan401k),
      typed_account("b0", core::AccountType::Brokerage),  // no nickname: "Brokerage"
      typed_account("t1", core::AccountType::TradIra, "Alpha"),
      typed_account("c0", core::AccountType::custom("529"), "Alpha"),
  };
  std::stable_sort(list.begin(), list.end(), account_order);
  std::vector<std::string> ids;
  for (const auto& a : list) ids.push_back(a.id.str());
  EXPECT_EQ(ids, (std::vector<std::string>{"b0", "b1", "r1", "t1", "k1", "c0", "c1", "c2"}));
}

TEST(SortOrders, AssetClassesFlagsAndCounts) {
  std::vector<std::string> classes = {"Other", "cash", "Fixed Income", "ETF", "Cash", "Equity", "Crypto"};
  std::stable_sort(classes.begin(), classes.end(), asset_class_order);
  // Unknown texts, lower-case "cash" included, keep their input order after the four.
  EXPECT_EQ(classes,
            (std::vector<std::string>{"Cash", "Equity", "ETF", "Fixed Income", "Other", "cash", "Crypto"}));

  struct Named {
    bool flag;
    int64_t count;
    std::string name;
  };
  std::vector<Named> rows = {
      {false, 3, "b"}, {true, 7, "c"}, {false, 7, "A"}, {true, 1, "Beta"}, {false, 1, "alpha"}};
  auto by_flag = rows;
  std::stable_sort(by_flag.begin(), by_flag.end(), [](const Named& a, const Named& b) {
    return flagged_then_name_order(a.flag, a.name, b.flag, b.name);
  });
  std::vector<std::string> names;
  for (const auto& r : by_flag) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Beta", "c", "A", "alpha", "b"}));

  auto by_count = rows;
  std::stable_sort(by_count.begin(), by_count.end(), [](const Named& a, const Named& b) {
    return count_then_name_order(a.count, a.name, b.count, b.name);
  });
  names.clear();
  for (const auto& r : by_count) names.push_back(r.name + std::to_string(r.count));
  EXPECT_EQ(names, (std::vector<std::string>{"A7", "c7", "b3", "alpha1", "Beta1"}));
}

}  // namespace
}  // namespace vek::app::main
