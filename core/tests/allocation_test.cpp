/*
 * Checks how a position is valued in a base currency, how that value is spread over sectors and
 * regions, and which values a breakdown counts, along with the country-name matching behind the
 * region buckets. The small builders below fill only the fields these calculations need, and the
 * tests pass their results straight to the allocation functions. Most checks are tables whose
 * first column is printed when a row fails, so a broken rule can be told from its neighbours.
 */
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

// The id is derived from the account and security rather than passed in, so it cannot disagree
// with them. The cost basis is left at its default; a test that values cash-like holdings has to
// set it.
Holding account_holding(const char* account, const char* sec, const char* qty) {
  Holding h;
  h.account_id = AccountId(account);
  h.security_id = SecurityId(sec);
  h.id = holding_id(h.account_id, h.security_id);
  h.quantity = dec(qty);
  return h;
}

// Leaving out the currency makes a quote that does not say what it is priced in, which sends the
// valuation on to the security's currency.
Quote quote(const char* sec, const char* last, std::optional<Currency> currency = std::nullopt) {
  Quote q;
  q.security_id = SecurityId(sec);
  q.last = dec(last);
  q.currency = currency;
  return q;
}

// Each rate is the worth of one unit in dollars, so 80 EUR becomes 100 USD at 1.25. There is no
// yen rate, and the "no rate" row below depends on that.
FxRates rates() {
  FxRates fx;
  const Date d = Date(std::chrono::year(2024), std::chrono::month(1), std::chrono::day(2));
  fx.insert(Currency::EUR, d, dec("1.25"));
  fx.insert(Currency::GBP, d, dec("2"));
  return fx;
}

TEST(Allocation, HoldingValueTakesThePriceCurrencyInOrderAndCashAtItsCost) {
  const Security sap = listed_security("SAP", Currency::EUR);
  const Security vod = listed_security("VOD", Currency::GBP);
  const Security fund =
      listed_security("MMF", Currency::USD, "Treasury Money Market Fund", SecurityType::MutualFund);
  // This one holding serves every equity row, even the one that passes VOD. The security and the
  // quote are separate arguments, so only its quantity of 10 matters to the expected values.
  Holding held = account_holding("a", "SAP", "10");
  Holding in_fund = account_holding("a", "MMF", "10");
  // A cost of 8 EUR is 10 USD, while ten units at the quote of 3 would be 30, so the result shows
  // which of the two was used.
  in_fund.cost_basis = Money{dec("8"), Currency::EUR};
  const FxRates fx = rates();
  const Quote sap_at_8 = quote("SAP", "8");
  // Pence are a currency of their own here but convert through the pound: 10 × 100 pence is 10
  // GBP, and at a rate of 2 that is 20 USD.
  const Quote vod_in_pence = quote("VOD", "100", Currency::GBX);
  const Quote in_yen = quote("SAP", "8", Currency::JPY);
  const Quote in_dollars = quote("SAP", "8", Currency::USD);
  const Quote fund_at_3 = quote("MMF", "3");
  using AC = al::AssetClass;
  struct Case {
    const char* what;
    const Holding* holding;
    const Security* security;
    const Quote* quote;
    al::PositionValue value;
  };
  // The last field of each value tells whether it could be converted. A missing rate gives zero
  // with false, whereas a missing quote gives zero with true, so the two zeros stay
  // distinguishable. The currency is the one the price was taken in, not the base the value is
  // expressed in.
  const Case cases[] = {
      {"security's currency", &held, &sap, &sap_at_8, {AC::Equity, Currency::EUR, dec("100"), true}},
      {"quote's own currency first",
       &held,
       &vod,
       &vod_in_pence,
       {AC::Equity, Currency::GBX, dec("20"), true}},
      {"a security not stored counts in the base",
       &held,
       nullptr,
       &sap_at_8,
       {AC::Other, Currency::USD, dec("80"), true}},
      {"no rate", &held, &sap, &in_yen, {AC::Equity, Currency::JPY, dec("0"), false}},
      {"the base needs no rate", &held, &sap, &in_dollars, {AC::Equity, Currency::USD, dec("80"), true}},
      {"no quote", &held, &sap, nullptr, {AC::Equity, Currency::EUR, dec("0"), true}},
      // The fund's quote is not its value: its cost is, in the cost's currency.
      {"cash-like at its cost", &in_fund, &fund, &fund_at_3, {AC::Cash, Currency::EUR, dec("10"), true}},
      {"cash-like without a quote", &in_fund, &fund, nullptr, {AC::Cash, Currency::EUR, dec("10"), true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(al::holding_value(*c.holding, c.security, c.quote, fx, Currency::USD), c.value) << c.what;
}

TEST(Allocation, PositionsSpreadOverSectorsAndRegions) {
  using Sector = core::Sector;
  SectorProfile fund;
  // The weights add up to 0.8, so of 200 a part of 40 has no sector and must appear as
  // Unclassified for the parts to sum to the whole.
  fund.entries = {{Sector::Technology, std::nullopt, dec("0.5")}, {Sector::Energy, std::nullopt, dec("0.3")}};
  SectorProfile full;
  full.entries = {{Sector::Healthcare, std::nullopt, dec("1")}};
  const SectorProfile none;
  struct SectorCase {
    const char* what;
    al::AssetClass asset_class;
    const SectorProfile* profile;
    al::SectorParts parts;
  };
  // Parts are compared as ordered lists: entries in profile order, then the remainder. A remainder
  // of zero adds no part, as the last row shows.
  const SectorCase sector_cases[] = {
      {"cash whatever its profile", al::AssetClass::Cash, &full, {{Sector::Cash, dec("200")}}},
      {"no profile", al::AssetClass::Equity, nullptr, {{Sector::Unclassified, dec("200")}}},
      {"a profile without entries", al::AssetClass::Etf, &none, {{Sector::Unclassified, dec("200")}}},
      {"what the entries leave unlisted",
       al::AssetClass::Etf,
       &fund,
       {{Sector::Technology, dec("100")}, {Sector::Energy, dec("60")}, {Sector::Unclassified, dec("40")}}},
      {"nothing left", al::AssetClass::Equity, &full, {{Sector::Healthcare, dec("200")}}},
  };
  for (const auto& c : sector_cases)
    EXPECT_EQ(al::sector_parts(c.asset_class, dec("200"), c.profile), c.parts) << c.what;

  // The weights add up to 0.76, leaving 240 of 1000 as Unknown. China and Other Emerging fall in
  // the same bucket yet stay two parts, 30 and 55, since region_parts does not merge them.
  const std::vector<RegionWeight> world = {{"United States", dec("0.62")},
                                           {"Japan", dec("0.055")},
                                           {"China", dec("0.03")},
                                           {"Other Emerging", dec("0.055")}};
  const std::vector<RegionWeight> us = {{"USA", dec("1")}};
  struct RegionCase {
    const char* what;
    al::AssetClass asset_class;
    std::vector<RegionWeight> weights;
    al::RegionParts parts;
  };
  const RegionCase region_cases[] = {
      {"cash whatever its weights", al::AssetClass::Cash, us, {{al::kCash, dec("1000")}}},
      {"no weights", al::AssetClass::Equity, {}, {{al::kUnknown, dec("1000")}}},
      {"a fund looked through, its unlisted rest Unknown",
       al::AssetClass::Etf,
       world,
       {{region::kUnitedStates, dec("620")},
        {region::kDevelopedExUs, dec("55")},
        {region::kEmergingMarkets, dec("30")},
        {region::kEmergingMarkets, dec("55")},
        {al::kUnknown, dec("240")}}},
      {"whole", al::AssetClass::Equity, us, {{region::kUnitedStates, dec("1000")}}},
  };
  for (const auto& c : region_cases)
    EXPECT_EQ(al::region_parts(c.asset_class, dec("1000"), c.weights), c.parts) << c.what;

  // Beyond the decimal range a part is unknown, not a wrong figure.
  const Decimal huge = dec("79228162514264337593543950335");
  // A weight of 2 doubles an amount that is already the largest Decimal, so the product cannot be
  // represented. The whole result is then empty rather than just the one part.
  SectorProfile doubled;
  doubled.entries = {{Sector::Technology, std::nullopt, dec("2")}};
  EXPECT_EQ(al::sector_parts(al::AssetClass::Equity, huge, &doubled), std::nullopt);
  EXPECT_EQ(al::region_parts(al::AssetClass::Equity, huge, std::vector<RegionWeight>{{"Japan", dec("2")}}),
            std::nullopt);
}

TEST(Allocation, BreakdownsCountWhatConvertsAboveZero) {
  const al::PositionValue cases[] = {{al::AssetClass::Equity, Currency::USD, dec("0"), true},
                                     {al::AssetClass::Equity, Currency::USD, dec("-5"), true},
                                     {al::AssetClass::Equity, Currency::JPY, dec("0"), false}};
  for (const auto& v : cases) EXPECT_FALSE(al::counted(v)) << v.value.to_string();
  // One cent is enough: the threshold is strictly above zero, with no minimum size.
  EXPECT_TRUE(al::counted({al::AssetClass::Cash, Currency::USD, dec("0.01"), true}));
}

TEST(Region, CoarseBucket) {
  // A name that matches nothing lands in the developed bucket, and that includes the empty string.
  // So "u.s" without its final dot is not the United States, and "Republic of Korea" is not
  // treated like "SOUTH KOREA". The Turkish row needs case folding beyond ASCII.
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
