/*
 * Sorts a country or group name into one of three coarse regions. The name is trimmed and
 * lower-cased once, then looked up as a whole in two fixed lists, with developed ex-US as the
 * answer when neither holds it.
 */
#include "core/region.h"

#include <array>

#include "core/unicode.h"

namespace vek::core::region {

namespace region_detail {
namespace {

constexpr std::array<std::string_view, 6> kUnitedStatesNames = {
    "us", "usa", "u.s.", "u.s.a.", "united states", "united states of america",
};

// Entries must be in lower case, since the key is lower-cased before the comparison and a capital
// here would not match.
constexpr std::array<std::string_view, 31> kEmergingNames = {
    "uae",
    "peru",
    "china",
    "india",
    "chile",
    "qatar",
    "egypt",
    "korea",
    "taiwan",
    "brazil",
    "mexico",
    "turkey",
    "poland",
    "kuwait",
    "greece",
    "hungary",
    "czechia",
    "thailand",
    "malaysia",
    "türkiye",
    "colombia",
    "indonesia",
    "philippines",
    "south korea",
    "south africa",
    "saudi arabia",
    "czech republic",
    "other emerging",
    "emerging markets",
    "united arab emirates",
    "people's republic of china",
};

template <size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view key) {
  for (auto n : names) {
    if (n == key) return true;
  }
  return false;
}

}  // namespace
}  // namespace region_detail

std::string_view coarse_bucket(std::string_view name) {
  const std::string key = unicode::to_lower(unicode::trim(name));
  // The returned view refers to a constant, not to the local key, so it outlives this call.
  if (region_detail::listed(region_detail::kUnitedStatesNames, key)) return kUnitedStates;
  if (region_detail::listed(region_detail::kEmergingNames, key)) return kEmergingMarkets;
  return kDevelopedExUs;
}

}  // namespace vek::core::region
