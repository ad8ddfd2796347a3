#pragma once
// How a position counts in the allocation breakdowns, the window's and the agent's alike:
// its value in the base currency and asset class, and how it spreads over sectors and
// regions. Values are unrounded.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/fx_rates.h"
#include "core/money.h"
#include "core/records.h"
#include "core/region.h"
#include "core/result.h"
#include "core/sector_profile.h"

namespace vek::core::allocation {

using SecurityMap = std::unordered_map<SecurityId, Security>;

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

// Whether a breakdown by sector, region, account or group counts a position: a rate
// converts it and it is above zero. The asset classes count every converted one.
bool counted(const PositionValue& v);

// A position's value spread over its buckets: an asset class of Cash whole to Cash; else
// by the profile's entries, what they leave above zero in the rest bucket (Unclassified,
// "Unknown"); without entries whole to the rest bucket. None beyond the decimal range.
using SectorParts = std::vector<std::pair<Sector, Decimal>>;
std::optional<SectorParts> sector_parts(AssetClass asset_class, const Decimal& value,
                                        const SectorProfile* profile);
// Labelled kCash, a `region::coarse_bucket` of each weight's name, or kUnknown.
using RegionParts = std::vector<std::pair<std::string_view, Decimal>>;
std::optional<RegionParts> region_parts(AssetClass asset_class, const Decimal& value,
                                        std::span<const RegionWeight> weights);

// The slices' values as a person reads them, at the base currency's places: shared so that
// they add up to their total as written, the `settled` row (the cash row) keeping its own
// rounding (money_shares::shared_amounts); each rounded half to even on its own when they
// cannot be shared. In the order given, which breaks ties as the rows are shown.
std::vector<Decimal> written_values(std::span<const Decimal> values, Currency base,
                                    std::optional<size_t> settled = std::nullopt);

// Weights in percent shared at one place so that they add up to `whole` (their own sum
// rounded when none is given), the `settled` one keeping its own rounding
// (money_shares::shared_amounts); none when they make no whole (a share below zero, none
// above it) or cannot be shared.
std::optional<std::vector<Decimal>> shared_weights(std::span<const Decimal> percents,
                                                   std::optional<size_t> settled = std::nullopt,
                                                   std::optional<Decimal> whole = std::nullopt);

// The slices' weights (in percent) as the Allocation page writes them, at one place: shared
// so that they add up to their whole as written, the `settled` row keeping its own rounding
// (money_shares::shared_amounts); each rounded once on its own, as every percent is shown
// (money_fmt::shown_percent: half to even, a zero unsigned), when they make no whole (a share
// below zero, none above it) or cannot be shared, and then `shared` is false. In the order
// given, as for written_values.
struct WrittenWeights {
  std::vector<Decimal> weights;
  bool shared = false;
};
WrittenWeights written_weights(std::span<const Decimal> percents,
                               std::optional<size_t> settled = std::nullopt);

}  // namespace vek::core::allocation
