#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/money.h"
#include "core/money_shares.h"

namespace vek::core {
namespace {

std::vector<Decimal> decs(const std::vector<const char*>& texts) {
  std::vector<Decimal> out;
  for (const char* t : texts) out.push_back(dec(t));
  return out;
}

TEST(MoneyShares, AmountsPastTheRangeCannotBeShared) {
  const std::vector<Decimal> huge{Decimal::max_value(), Decimal::max_value()};
  EXPECT_FALSE(money_shares::shared_amounts(huge, 2));
}

// Shares of a total written another way (a weight cut as its tag's is) add up to it, and a
// settled row keeps its own rounding; a total the rows cannot reach one unit each is refused.
TEST(MoneyShares, AGivenTotalAndASettledRow) {
  struct Case {
    const char* name;
    std::vector<const char*> amounts;
    uint32_t places;
    money_shares::Sharing sharing;
    std::optional<std::vector<const char*>> shared;
  };
  const std::vector<Case> cases = {
      {"cut total: the rows read its 60.01, not 60.00",
       {"10.005", "20.005", "30.005"},
       2,
       {dec("60.01"), std::nullopt},
       std::vector<const char*>{"10.01", "20.00", "30.00"}},
      {"the largest remainder takes the tenth",
       {"1.02", "2.02", "3.04"},
       1,
       {},
       std::vector<const char*>{"1.0", "2.0", "3.1"}},
      {"unless it is settled",
       {"1.02", "2.02", "3.04"},
       1,
       {std::nullopt, 2},
       std::vector<const char*>{"1.1", "2.0", "3.0"}},
      {"a total out of reach", {"1.00", "2.00"}, 2, {dec("5.00"), std::nullopt}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::vector<Decimal>> got =
        money_shares::shared_amounts(decs(c.amounts), c.places, c.sharing);
    ASSERT_EQ(got.has_value(), c.shared.has_value());
    if (c.shared) {
      EXPECT_EQ(*got, decs(*c.shared));
    }
  }
}

}  // namespace
}  // namespace vek::core
