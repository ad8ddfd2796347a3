#include "core/allocation.h"

namespace vek::core::allocation {

namespace allocation_detail {
namespace {

const CoreError& out_of_range() {
  static const CoreError e =
      CoreError::invalid_input("portfolio value out of range, cannot compute allocation");
  return e;
}

// The value, none for a missing rate, or an error when the arithmetic leaves the
// decimal range.
Result<std::optional<Decimal>, CoreError> value_in_base(const Decimal& quantity, const Quote& quote,
                                                        const SecurityMap& securities, const FxRates& rates,
                                                        Currency base) {
  const auto amount = quantity.checked_mul(quote.last);
  if (!amount) return Err(out_of_range());
  Currency price_currency = base;
  if (quote.currency) {
    price_currency = *quote.currency;
  } else if (auto it = securities.find(quote.security_id); it != securities.end()) {
    price_currency = it->second.currency;
  }
  if (price_currency == base) return std::optional<Decimal>(*amount);
  const auto factor = rates.cross_rate(price_currency, base);
  if (!factor) return std::optional<Decimal>();
  const auto value = amount->checked_mul(*factor);
  if (!value) return Err(out_of_range());
  return std::optional<Decimal>(*value);
}

bool add_to(Decimal& sum, const Decimal& value) {
  const auto s = sum.checked_add(value);
  if (!s) return false;
  sum = *s;
  return true;
}

struct Valued {
  const Holding* holding;
  Decimal value;
};

// Every holding that has a value, in list order, or the first failure.
Result<std::vector<Valued>, CoreError> value_holdings(std::span<const Holding> holdings,
                                                      std::span<const Quote> quotes,
                                                      const SecurityMap& securities, const FxRates& rates,
                                                      Currency base) {
  std::unordered_map<SecurityId, const Quote*> by_id;
  by_id.reserve(quotes.size());
  for (const auto& q : quotes) by_id.insert_or_assign(q.security_id, &q);  // the last one wins

  if (holdings.empty()) return Err(CoreError::invalid_input(std::string(kZeroTotal)));
  std::vector<Valued> out;
  out.reserve(holdings.size());
  for (const auto& h : holdings) {
    const auto q = by_id.find(h.security_id);
    if (q == by_id.end()) return Err(CoreError::unknown_security(h.security_id.str()));
    VEK_TRY(const std::optional<Decimal> v, value_in_base(h.quantity, *q->second, securities, rates, base));
    if (!v) continue;
    out.push_back({&h, *v});
  }
  return out;
}

Result<Weights, CoreError> divide_by_total(Weights sums, const Decimal& total) {
  if (total.is_zero()) return Err(CoreError::invalid_input(std::string(kZeroTotal)));
  for (auto& [key, sum] : sums) {
    const auto w = sum.checked_div(total);
    if (!w) return Err(out_of_range());
    sum = *w;
  }
  return sums;
}

// Values the holdings, lets `spread` add each value to its buckets (false when a sum
// leaves the decimal range), and divides the buckets by the total.
template <class Spread>
Result<Weights, CoreError> weigh(std::span<const Holding> holdings, std::span<const Quote> quotes,
                                 const SecurityMap& securities, const FxRates& rates, Currency base,
                                 Spread spread) {
  VEK_TRY(const std::vector<Valued> valued, value_holdings(holdings, quotes, securities, rates, base));
  Weights sums;
  Decimal total;
  for (const auto& [h, value] : valued) {
    if (!add_to(total, value) || !spread(*h, value, sums)) return Err(out_of_range());
  }
  return divide_by_total(std::move(sums), total);
}

}  // namespace
}  // namespace allocation_detail

std::optional<Decimal> holding_value_in_base(const Decimal& quantity, const Quote& quote,
                                             const SecurityMap& securities, const FxRates& rates,
                                             Currency base) {
  auto v = allocation_detail::value_in_base(quantity, quote, securities, rates, base);
  return v.ok() ? v.value() : std::nullopt;
}

Result<Weights, CoreError> by_security(std::span<const Holding> holdings, std::span<const Quote> quotes,
                                       const SecurityMap& securities, const FxRates& rates, Currency base) {
  return allocation_detail::weigh(holdings, quotes, securities, rates, base,
                                  [](const Holding& h, const Decimal& value, Weights& sums) {
                                    return allocation_detail::add_to(sums[h.security_id.str()], value);
                                  });
}

Result<Weights, CoreError> by_region(std::span<const Holding> holdings, std::span<const Quote> quotes,
                                     const SecurityMap& securities, const FxRates& rates, Currency base,
                                     const LookThrough& look_through, const IsCash& is_cash) {
  namespace ad = allocation_detail;
  return ad::weigh(holdings, quotes, securities, rates, base,
                   [&](const Holding& h, const Decimal& value, Weights& sums) {
                     if (is_cash(h.security_id)) return ad::add_to(sums[std::string(kCash)], value);
                     const auto entries = look_through(h.security_id);
                     if (!entries || entries->empty()) return ad::add_to(sums[std::string(kUnknown)], value);
                     Decimal left = value;
                     for (const auto& e : *entries) {
                       const auto part = value.checked_mul(e.weight);
                       if (!part || !ad::add_to(sums[std::string(region::coarse_bucket(e.name))], *part))
                         return false;
                       const auto rest = left.checked_sub(*part);
                       if (!rest) return false;
                       left = *rest;
                     }
                     return !left.is_positive() || ad::add_to(sums[std::string(kUnknown)], left);
                   });
}

IsCash cash_like_in(const SecurityMap& securities) {
  return [&securities](const SecurityId& id) {
    const auto it = securities.find(id);
    return it != securities.end() && sweep::is_cash_like_security(it->second);
  };
}

LookThrough look_through_in(const SecurityMap& securities,
                            std::function<std::optional<std::vector<RegionWeight>>(const Security&)> lookup) {
  return [&securities,
          lookup = std::move(lookup)](const SecurityId& id) -> std::optional<std::vector<RegionWeight>> {
    const auto it = securities.find(id);
    if (it == securities.end()) return std::nullopt;
    return lookup(it->second);
  };
}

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

}  // namespace vek::core::allocation
