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

// A slice's weight in percent as every percent a person reads: rounded once from the exact
// value at one place (money_fmt::shown_percent: half to even, a zero unsigned); the exact
// value when it cannot be written so. Weights are not shared out to make 100.0%: each reads
// as itself, as its amount does at the money formatter's places.
Decimal written_weight(const Decimal& percent);

}  // namespace vek::core::allocation
