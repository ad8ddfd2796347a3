#pragma once
// Country and group names of fund look-through, and the three coarse regions they fall in.

#include <string>
#include <string_view>

#include "core/decimal.h"

namespace vek::core {

// One look-through entry: a country or group name as the data spells it ("Japan",
// "Other Emerging") and the fraction of the fund's value held there.
struct RegionWeight {
  std::string name;
  Decimal weight;
  friend bool operator==(const RegionWeight&, const RegionWeight&) = default;
};

namespace region {

inline constexpr std::string_view kUnitedStates = "United States";
inline constexpr std::string_view kDevelopedExUs = "Developed ex-US";
inline constexpr std::string_view kEmergingMarkets = "Emerging Markets";

// Whole-name match after trimming and full lower-casing; anything not listed as the
// United States or an emerging market (the empty text included) is developed ex-US.
std::string_view coarse_bucket(std::string_view name);

}  // namespace region
}  // namespace vek::core
