/*
 * Checks the order core::account_order gives: first by account type, then by name, then by id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/account_order.h"

namespace vek::app::window {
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
  // The nicknames work against the types: Zeta (Roth) still comes before Alpha (traditional).
  // Custom types come last, 529 before HSA. The two accounts named Same are listed with c2 first,
  // so a stable sort without the id rule would leave c1 behind it.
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
  std::stable_sort(list.begin(), list.end(), core::account_order);
  std::vector<std::string> ids;
  for (const auto& a : list) ids.push_back(a.id.str());
  EXPECT_EQ(ids, (std::vector<std::string>{"b0", "b1", "r1", "t1", "k1", "c0", "c1", "c2"}));
}

}  // namespace
}  // namespace vek::app::window
