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

// Rows under a total: each written row is within one unit of its exact amount and the written
// rows add up to the total written once from the exact sum.
TEST(MoneyShares, RowsAddUpToTheTotalAsWrittenOnce) {
  struct Case {
    const char* name;
    std::vector<const char*> amounts;
    Currency currency;
    std::vector<const char*> shown;
  };
  const Case cases[] = {
      {"rounded apart they read a cent over",
       {"1.006", "2.006", "3.006"},
       Currency::EUR,
       {"€1.00", "€2.01", "€3.01"}},
      {"rounded apart they read a cent under",
       {"1.004", "2.004", "3.004"},
       Currency::EUR,
       {"€1.01", "€2.00", "€3.00"}},
      {"five cents short: the earlier rows take them",
       {"0.105", "0.105", "0.105", "0.105", "0.105", "0.105", "0.105", "0.105", "0.105", "0.105"},
       Currency::USD,
       {"$0.11", "$0.11", "$0.11", "$0.11", "$0.11", "$0.10", "$0.10", "$0.10", "$0.10", "$0.10"}},
      {"the largest remainder takes it, wherever it stands",
       {"5.001", "7.0049", "1.003"},
       Currency::USD,
       {"$5.00", "$7.01", "$1.00"}},
      {"equal rows read alike when another row can take the cent",
       {"1.004", "1.004", "1.003"},
       Currency::USD,
       {"$1.00", "$1.00", "$1.01"}},
      {"negative rows keep their sign",
       {"-1.006", "-2.006", "5.5"},
       Currency::USD,
       {"-$1.00", "-$2.01", "$5.50"}},
      {"a cent short with losses among the rows",
       {"10.004", "-0.006", "-0.006"},
       Currency::GBP,
       {"£10.01", "-£0.01", "-£0.01"}},
      {"equal losses read alike and the gain gives back the cent",
       {"-0.004", "-0.004", "10.006"},
       Currency::GBP,
       {"£0.00", "£0.00", "£10.00"}},
      {"a zero total reads zero rows",
       {"0.006", "-0.004", "-0.002"},
       Currency::USD,
       {"$0.00", "$0.00", "$0.00"}},
      {"one row is the total", {"30401560.925"}, Currency::EUR, {"€30,401,560.92"}},
      {"no decimals", {"100.6", "200.6", "300.6"}, Currency::JPY, {"¥100", "¥201", "¥301"}},
      {"rows that already agree are left alone",
       {"10.10", "20.20"},
       Currency::CHF,
       {"CHF 10.10", "CHF 20.20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Decimal> amounts = decs(c.amounts);
    const std::vector<std::string> texts = money_shares::shown_texts(amounts, c.currency);
    EXPECT_EQ(texts, std::vector<std::string>(c.shown.begin(), c.shown.end()));
    // The shown rows add up to the exact sum written once.
    Decimal exact, shown;
    for (const Decimal& a : amounts) exact += a;
    for (const Decimal& s : money_shares::shown_amounts(amounts, c.currency)) shown += s;
    EXPECT_EQ((Money{shown, c.currency}.fmt()), (Money{exact, c.currency}.fmt()));
  }
}

TEST(MoneyShares, NoRowsAndAmountsPastTheRangeAreEachRoundedOnTheirOwn) {
  EXPECT_TRUE(money_shares::shown_texts({}, Currency::USD).empty());
  const std::vector<Decimal> huge{Decimal::max_value(), Decimal::max_value()};
  EXPECT_FALSE(money_shares::shared_amounts(huge, 2));
  EXPECT_EQ(money_shares::shown_amounts(huge, Currency::USD).size(), 2u);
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

// A gain beside a value and a cost is the shown value less the shown cost, and its percent
// comes from the same two figures.
TEST(MoneyShares, AGainIsTheShownValueLessTheShownCost) {
  const Decimal value = money_shares::as_shown(dec("100.005"), Currency::USD);  // $100.00
  const Decimal cost = money_shares::as_shown(dec("90.0051"), Currency::USD);   // $90.01
  const std::optional<money_shares::ShownGain> gain = money_shares::shown_gain(value, cost);
  ASSERT_TRUE(gain);
  EXPECT_EQ((Money{gain->gain, Currency::USD}.fmt()), "$9.99");  // the exact gain, 9.9999, reads $10.00
  ASSERT_TRUE(gain->percent);
  EXPECT_EQ(gain->percent->round_dp(4), dec("11.0988"));
  const std::optional<money_shares::ShownGain> free = money_shares::shown_gain(dec("5"), Decimal());
  ASSERT_TRUE(free);
  EXPECT_EQ(free->gain, dec("5"));
  EXPECT_FALSE(free->percent);
  EXPECT_EQ(money_shares::as_shown(dec("1234.5"), Currency::JPY), dec("1234"));
}

}  // namespace
}  // namespace vek::core
