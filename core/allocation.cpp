#include "core/allocation.h"

#include "core/money_fmt.h"

namespace vek::core::allocation {

AssetClass asset_class_of_type(const Security* security) {
  if (!security) return AssetClass::Other;
  switch (security->security_type) {
    case SecurityType::Cash: return AssetClass::Cash;
    case SecurityType::Stock:
    case SecurityType::MutualFund: return AssetClass::Equity;
    case SecurityType::Etf: return AssetClass::Etf;
    case SecurityType::Bond: return AssetClass::FixedIncome;
    case SecurityType::Option:
    case SecurityType::Other: return AssetClass::Other;
  }
  return AssetClass::Other;
}

PositionValue holding_value(const Holding& holding, const Security* security, const Quote* quote,
                            const FxRates& rates, Currency base) {
  PositionValue out;
  Decimal amount;
  if (security && sweep::is_cash_like_security(*security)) {
    out.asset_class = AssetClass::Cash;
    out.currency = holding.cost_basis.currency;
    amount = holding.cost_basis.amount;
  } else {
    out.asset_class = asset_class_of_type(security);
    out.currency = quote && quote->currency ? *quote->currency : security ? security->currency : base;
    amount = quote ? holding.quantity.checked_mul(quote->last).value_or(Decimal()) : Decimal();
  }
  const std::optional<Decimal> value = rates.convert(base, amount, out.currency);
  out.value = value.value_or(Decimal());
  out.converted = value.has_value();
  return out;
}

std::optional<PositionValue> cash_value(const Account& account, const FxRates& rates, Currency base) {
  if (!account.cash_balance.is_positive()) return std::nullopt;
  const std::optional<Decimal> value = rates.convert(base, account.cash_balance, account.cash_currency);
  return PositionValue{AssetClass::Cash, account.cash_currency, value.value_or(Decimal()), value.has_value()};
}

bool counted(const PositionValue& v) { return v.converted && v.value.is_positive(); }

std::optional<SectorParts> sector_parts(AssetClass asset_class, const Decimal& value,
                                        const SectorProfile* profile) {
  if (asset_class == AssetClass::Cash) return SectorParts{{Sector::Cash, value}};
  if (!profile || profile->entries.empty()) return SectorParts{{Sector::Unclassified, value}};
  SectorParts out;
  out.reserve(profile->entries.size() + 1);
  Decimal left = value;
  for (const SectorEntry& e : profile->entries) {
    const std::optional<Decimal> part = value.checked_mul(e.weight);
    const std::optional<Decimal> rest = part ? left.checked_sub(*part) : std::nullopt;
    if (!rest) return std::nullopt;
    out.emplace_back(e.sector, *part);
    left = *rest;
  }
  if (left.is_positive()) out.emplace_back(Sector::Unclassified, left);
  return out;
}

std::optional<RegionParts> region_parts(AssetClass asset_class, const Decimal& value,
                                        std::span<const RegionWeight> weights) {
  if (asset_class == AssetClass::Cash) return RegionParts{{kCash, value}};
  if (weights.empty()) return RegionParts{{kUnknown, value}};
  RegionParts out;
  out.reserve(weights.size() + 1);
  Decimal left = value;
  for (const RegionWeight& w : weights) {
    const std::optional<Decimal> part = value.checked_mul(w.weight);
    const std::optional<Decimal> rest = part ? left.checked_sub(*part) : std::nullopt;
    if (!rest) return std::nullopt;
    out.emplace_back(region::coarse_bucket(w.name), *part);
    left = *rest;
  }
  if (left.is_positive()) out.emplace_back(kUnknown, left);
  return out;
}

Decimal written_weight(const Decimal& percent) {
  return money_fmt::shown_percent(percent, 1).value_or(percent);
}

}  // namespace vek::core::allocation
