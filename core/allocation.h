#pragma once
// Allocation weights of a portfolio by security and by region, with fund look-through.
// Weights are fractions of the total at full decimal precision, unrounded.

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/error.h"
#include "core/fx_rates.h"
#include "core/money.h"
#include "core/records.h"
#include "core/region.h"
#include "core/result.h"

namespace vek::core::allocation {

using SecurityMap = std::unordered_map<SecurityId, Security>;
// Ordered by key in byte order.
using Weights = std::map<std::string, Decimal>;
using LookThrough = std::function<std::optional<std::vector<RegionWeight>>(const SecurityId&)>;
using IsCash = std::function<bool(const SecurityId&)>;

inline constexpr std::string_view kCash = "Cash";
inline constexpr std::string_view kUnknown = "Unknown";
inline constexpr std::string_view kZeroTotal = "total portfolio value is zero, cannot compute allocation";

// The asset classes of the breakdown, in its order.
enum class AssetClass : uint8_t { Cash, Equity, Etf, FixedIncome, Other };

// By the security's type alone: cash Cash, stock and mutual fund Equity, ETF Etf, bond
// FixedIncome; option, other and a security not stored Other.
AssetClass asset_class_of_type(const Security* security);

// One position as the allocation counts it, in the base currency.
struct PositionValue {
  AssetClass asset_class = AssetClass::Other;
  Currency currency = Currency::USD;  // the currency the value is converted from
  Decimal value;                      // zero when no rate converts it
  bool converted = true;              // false when no rate converts it: its value is unknown
  friend bool operator==(const PositionValue&, const PositionValue&) = default;
};
// A holding: a cash-like security's at its cost basis, in the basis's currency, and in
// Cash whatever its type; any other's at quantity x the quote's last price (zero without a
// quote, or beyond the decimal range) in the price currency: the quote's, else the
// security's, else the base.
PositionValue holding_value(const Holding& holding, const Security* security, const Quote* quote,
                            const FxRates& rates, Currency base);
// An account's cash balance, in Cash; none unless it is above zero.
std::optional<PositionValue> cash_value(const Account& account, const FxRates& rates, Currency base);

// Quantity x last price, converted from the price currency (the quote's own, else the
// security's, else the base) at the latest cross rate. None when there is no rate, or
// when the value is beyond the decimal range.
std::optional<Decimal> holding_value_in_base(const Decimal& quantity, const Quote& quote,
                                             const SecurityMap& securities, const FxRates& rates,
                                             Currency base);

// Keyed by security id; holdings of one security in several accounts share an entry.
// A holding without a quote fails the call (UnknownSecurity); one without an exchange
// rate is left out; a total of exactly zero fails (InvalidInput).
Result<Weights, CoreError> by_security(std::span<const Holding> holdings, std::span<const Quote> quotes,
                                       const SecurityMap& securities, const FxRates& rates, Currency base);

// Keyed "Cash", "Developed ex-US", "Emerging Markets", "United States", "Unknown". Cash
// holdings go whole to "Cash"; others are spread by their look-through entries, what a
// fund's entries leave unlisted in "Unknown" (as the window's breakdown counts it), or
// land whole in "Unknown".
Result<Weights, CoreError> by_region(std::span<const Holding> holdings, std::span<const Quote> quotes,
                                     const SecurityMap& securities, const FxRates& rates, Currency base,
                                     const LookThrough& look_through, const IsCash& is_cash);

// The portfolio's own answers for by_region: a security outside the map is neither cash
// nor looked through; inside it, `lookup` (the built-in region data) decides. The
// callables refer to `securities`, which must outlive them.
IsCash cash_like_in(const SecurityMap& securities);
LookThrough look_through_in(const SecurityMap& securities,
                            std::function<std::optional<std::vector<RegionWeight>>(const Security&)> lookup);

}  // namespace vek::core::allocation
