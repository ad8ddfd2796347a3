// The one rule for which ledger rows list a cash amount, read by the Transactions page, its
// export and the agent alike.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/perf_flows.h"

namespace vek::core {
namespace {

Decimal dec(const char* text) { return *Decimal::parse(text); }

enum class Held { Stock, CashLike, Unknown };

TEST(ListedAmount, NoneForASplitAndForSharesMovedEveryOtherKindItsCashEffect) {
  struct Case {
    TransactionKind kind;
    const char* quantity;
    const char* stored;
    Held held;
    const char* listed;  // nullptr: none
  };
  using K = TransactionKind;
  const std::vector<Case> cases = {
      {K::Buy, "2", "250.00", Held::Stock, "-250.00"},
      {K::Sell, "-1", "-180.40", Held::Stock, "180.40"},
      {K::Dividend, "0", "-12.34", Held::Stock, "12.34"},
      {K::Interest, "0", "-0.87", Held::Unknown, "0.87"},
      {K::Fee, "0", "4.95", Held::Unknown, "-4.95"},
      {K::Other, "0", "19.99", Held::Unknown, "-19.99"},
      // A split lists none whatever it was stored with, shares or not.
      {K::Split, "2", "0.00", Held::Stock, nullptr},
      {K::Split, "0", "12.00", Held::Unknown, nullptr},
      // A transfer moves cash unless it moves shares of a known security that is not cash.
      {K::Transfer, "0", "-500.00", Held::Stock, "500.00"},
      {K::Transfer, "21", "1084.65", Held::Stock, nullptr},
      {K::Transfer, "-21", "-1084.65", Held::Stock, nullptr},
      {K::Transfer, "100", "-100.00", Held::CashLike, "100.00"},
      {K::Transfer, "40", "40.00", Held::Unknown, "-40.00"},
      // A buy stored at nothing lists its nothing: a figure, not an unknown.
      {K::Buy, "1", "0.00", Held::Stock, "0.00"},
  };
  Security stock;
  stock.ticker = "AAPL";
  stock.name = "Apple Inc.";
  stock.security_type = SecurityType::Stock;
  Security cash_like;
  cash_like.ticker = "MMF";
  cash_like.name = "Treasury Money Market Fund";
  cash_like.security_type = SecurityType::MutualFund;
  for (const Case& c : cases) {
    Transaction t;
    t.kind = c.kind;
    t.quantity = dec(c.quantity);
    t.amount = Money{dec(c.stored), Currency::USD};
    const Security* security = c.held == Held::Stock      ? &stock
                               : c.held == Held::CashLike ? &cash_like
                                                          : nullptr;
    const auto listed = performance::listed_amount(t, security);
    const std::string what = std::string(key(c.kind)) + " of " + c.quantity + " stored " + c.stored;
    EXPECT_EQ(listed.has_value(), c.listed != nullptr) << what;
    if (listed && c.listed) {
      EXPECT_EQ(listed->to_string(), c.listed) << what;
    }
  }
}

}  // namespace
}  // namespace vek::core
