#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/allocation.h"
#include "core/region.h"

namespace vek::core {
namespace {

namespace al = allocation;

Security listed_security(const char* id, Currency currency, const char* name = "Some Corp",
                         SecurityType type = SecurityType::Stock) {
  Security s;
  s.id = SecurityId(id);
  s.ticker = id;
  s.name = name;
  s.security_type = type;
  s.currency = currency;
  return s;
}

Holding account_holding(const char* account, const char* sec, const char* qty) {
  Holding h;
  h.account_id = AccountId(account);
  h.security_id = SecurityId(sec);
  h.id = holding_id(h.account_id, h.security_id);
  h.quantity = dec(qty);
  return h;
}

Quote quote(const char* sec, const char* last, std::optional<Currency> currency = std::nullopt) {
  Quote q;
  q.security_id = SecurityId(sec);
  q.last = dec(last);
  q.currency = currency;
  return q;
}

FxRates rates() {
  FxRates fx;
  const Date d = Date(std::chrono::year(2024), std::chrono::month(1), std::chrono::day(2));
  fx.insert(Currency::EUR, d, dec("1.25"));
  fx.insert(Currency::GBP, d, dec("2"));
  return fx;
}

al::SecurityMap map_of(std::initializer_list<Security> list) {
  al::SecurityMap m;
  for (const auto& s : list) m.emplace(s.id, s);
  return m;
}

std::map<std::string, std::string> texts(const al::Weights& w) {
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : w) out[k] = v.normalize().to_string();
  return out;
}

TEST(Allocation, HoldingValueTakesThePriceCurrencyInOrder) {
  const auto secs = map_of({listed_security("SAP", Currency::EUR), listed_security("VOD", Currency::GBP)});
  const FxRates fx = rates();
  struct Case {
    const char* what;
    Quote q;
    std::optional<Decimal> value;
  };
  const Case cases[] = {
      {"security's currency", quote("SAP", "8"), dec("100")},                         // 10 x 8 EUR x 1.25
      {"quote's own currency first", quote("VOD", "100", Currency::GBX), dec("20")},  // pence via GBP
      {"unknown security counts as base", quote("MYST", "7"), dec("70")},
      {"no rate", quote("SAP", "8", Currency::JPY), std::nullopt},
      {"base needs no rate", quote("SAP", "8", Currency::USD), dec("80")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(al::holding_value_in_base(dec("10"), c.q, secs, fx, Currency::USD), c.value) << c.what;
  }
  // No rates at all: only base-currency prices have a value.
  EXPECT_EQ(al::holding_value_in_base(dec("10"), quote("SAP", "8"), secs, FxRates{}, Currency::USD),
            std::nullopt);
  EXPECT_EQ(al::holding_value_in_base(dec("10"), quote("SAP", "8"), secs, FxRates{}, Currency::EUR),
            dec("80"));
}

TEST(Allocation, BySecurity) {
  const auto secs = map_of({listed_security("AAPL", Currency::USD), listed_security("SAP", Currency::EUR),
                            listed_security("VOD", Currency::GBP), listed_security("TOYO", Currency::JPY)});
  const std::vector<Holding> holdings = {
      account_holding("a1", "AAPL", "10"),   account_holding("a1", "SAP", "10"),
      account_holding("a2", "AAPL", "5"),    account_holding("a2", "VOD", "50"),
      account_holding("a2", "TOYO", "1000"),  // no JPY rate: left out of sums and total
  };
  const std::vector<Quote> quotes = {
      quote("AAPL", "999"),  quote("SAP", "8"),   quote("VOD", "100", Currency::GBX),
      quote("TOYO", "3000"), quote("AAPL", "20"),  // the later quote of one id is used
  };
  auto w = al::by_security(holdings, quotes, secs, rates(), Currency::USD);
  ASSERT_TRUE(w.ok()) << w.error().fmt();
  EXPECT_EQ(texts(*w), (std::map<std::string, std::string>{{"AAPL", "0.6"}, {"SAP", "0.2"}, {"VOD", "0.2"}}));
}

TEST(Allocation, FailuresAreSharedByBothDimensions) {
  const auto secs = map_of({listed_security("A", Currency::USD), listed_security("B", Currency::USD),
                            listed_security("J", Currency::JPY)});
  const auto none = [](const SecurityId&) { return std::optional<std::vector<RegionWeight>>(); };
  const auto never = [](const SecurityId&) { return false; };
  using Run =
      std::function<Result<al::Weights, CoreError>(const std::vector<Holding>&, const std::vector<Quote>&)>;
  const std::pair<const char*, Run> runs[] = {
      {"by_security",
       [&](const auto& h, const auto& q) { return al::by_security(h, q, secs, rates(), Currency::USD); }},
      {"by_region",
       [&](const auto& h, const auto& q) {
         return al::by_region(h, q, secs, rates(), Currency::USD, none, never);
       }},
  };
  const CoreError zero = CoreError::invalid_input("total portfolio value is zero, cannot compute allocation");
  struct Case {
    const char* what;
    std::vector<Holding> holdings;
    std::vector<Quote> quotes;
    CoreError expected;
  };
  const std::vector<Case> cases = {
      {"no holdings", {}, {quote("A", "1")}, zero},
      {"no quotes",
       {account_holding("x", "B", "1"), account_holding("x", "A", "1")},
       {},
       CoreError::unknown_security("B")},
      {"one quote missing",
       {account_holding("x", "A", "1"), account_holding("x", "B", "1")},
       {quote("A", "5")},
       CoreError::unknown_security("B")},
      {"every holding without a rate", {account_holding("x", "J", "1")}, {quote("J", "100")}, zero},
      {"long and short cancel",
       {account_holding("x", "A", "10"), account_holding("y", "B", "-5")},
       {quote("A", "10"), quote("B", "20")},
       zero},
      {"only zero quantities", {account_holding("x", "A", "0")}, {quote("A", "10")}, zero},
  };
  for (const auto& [name, run] : runs) {
    for (const auto& c : cases) {
      auto r = run(c.holdings, c.quotes);
      ASSERT_FALSE(r.ok()) << name << ": " << c.what;
      EXPECT_EQ(r.error(), c.expected) << name << ": " << c.what << " gave " << r.error().fmt();
    }
  }
  // A small negative total is used as it stands: the signs flip, no error.
  auto w = al::by_security(
      std::vector<Holding>{account_holding("x", "A", "100"), account_holding("y", "B", "-101")},
      std::vector<Quote>{quote("A", "1"), quote("B", "1")}, secs, rates(), Currency::USD);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(texts(*w), (std::map<std::string, std::string>{{"A", "-100"}, {"B", "101"}}));
  // Values beyond the decimal range are an error, not a crash.
  auto big = al::by_security(std::vector<Holding>{account_holding("x", "A", "79228162514264337593543950335")},
                             std::vector<Quote>{quote("A", "2")}, secs, rates(), Currency::USD);
  ASSERT_FALSE(big.ok());
  EXPECT_TRUE(big.error().is<CoreError::InvalidInput>());
}

TEST(Allocation, ByRegionWithLookThrough) {
  const auto secs = map_of({
      listed_security("VT", Currency::USD, "Total World", SecurityType::Etf),
      listed_security("SWVXX", Currency::USD, "Schwab Value Advantage",
                      SecurityType::MutualFund),  // cash-like ticker
      listed_security("XYZ", Currency::USD),
      listed_security("VWO", Currency::USD, "Emerging", SecurityType::Etf),
  });
  const std::map<std::string, std::vector<RegionWeight>> data = {
      {"VT",
       {{"United States", dec("0.62")},
        {"Japan", dec("0.055")},
        {"China", dec("0.03")},
        {"Other Emerging", dec("0.055")}}},
      {"SWVXX", {{"United States", dec("1")}}},  // cash wins over look-through
      {"VWO", {{"India", dec("1")}}},
  };
  const auto lookup = [&](const Security& s) -> std::optional<std::vector<RegionWeight>> {
    auto it = data.find(*s.ticker);
    if (it == data.end()) return std::nullopt;
    return it->second;
  };
  const auto look_through = al::look_through_in(secs, lookup);
  const auto is_cash = al::cash_like_in(secs);

  const std::vector<Holding> holdings = {
      account_holding("a", "VT", "10"), account_holding("a", "SWVXX", "500"),
      account_holding("a", "XYZ", "5"),
      account_holding("a", "GONE", "1"),  // not in the securities map: Unknown
  };
  const std::vector<Quote> quotes = {quote("VT", "100"), quote("SWVXX", "1"), quote("XYZ", "40"),
                                     quote("GONE", "300")};
  auto w = al::by_region(holdings, quotes, secs, rates(), Currency::USD, look_through, is_cash);
  ASSERT_TRUE(w.ok()) << w.error().fmt();
  // Total 2000; the 0.24 of VT's 1000 its entries leave unlisted is Unknown, with XYZ and GONE.
  EXPECT_EQ(texts(*w), (std::map<std::string, std::string>{{"Cash", "0.25"},
                                                           {"Developed ex-US", "0.0275"},
                                                           {"Emerging Markets", "0.0425"},
                                                           {"United States", "0.31"},
                                                           {"Unknown", "0.37"}}));
  std::vector<std::string> keys;
  for (const auto& [k, v] : *w) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"Cash", "Developed ex-US", "Emerging Markets", "United States",
                                            "Unknown"}));

  // A bucket touched only by a zero quantity stays, with weight 0; an empty entry list
  // counts as no look-through.
  const auto empty_for_xyz = [&](const SecurityId& id) -> std::optional<std::vector<RegionWeight>> {
    if (id.str() == "XYZ") return std::vector<RegionWeight>{};
    return look_through(id);
  };
  auto z =
      al::by_region(std::vector<Holding>{account_holding("a", "XYZ", "5"), account_holding("a", "VWO", "0")},
                    std::vector<Quote>{quote("XYZ", "40"), quote("VWO", "50")}, secs, rates(), Currency::USD,
                    empty_for_xyz, is_cash);
  ASSERT_TRUE(z.ok());
  EXPECT_EQ(texts(*z), (std::map<std::string, std::string>{{"Emerging Markets", "0"}, {"Unknown", "1"}}));
}

TEST(Region, CoarseBucket) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"  USA  ", region::kUnitedStates},
      {"United States of America", region::kUnitedStates},
      {"U.S.A.", region::kUnitedStates},
      {"u.s", region::kDevelopedExUs},
      {"TÜRKIYE", region::kEmergingMarkets},
      {"\u00a0China\u2003", region::kEmergingMarkets},  // Unicode white space trimmed
      {"People's Republic of China", region::kEmergingMarkets},
      {"SOUTH KOREA", region::kEmergingMarkets},
      {"Other Emerging", region::kEmergingMarkets},
      {"Republic of Korea", region::kDevelopedExUs},
      {"Other Developed", region::kDevelopedExUs},
      {"Japan", region::kDevelopedExUs},
      {"Chinese", region::kDevelopedExUs},  // whole names only
      {"", region::kDevelopedExUs},
  };
  for (const auto& [name, bucket] : cases) EXPECT_EQ(region::coarse_bucket(name), bucket) << name;
}

}  // namespace
}  // namespace vek::core
