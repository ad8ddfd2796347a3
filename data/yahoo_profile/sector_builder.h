#pragma once
// The sector look-through of one security from a quote-summary answer of the modules
// "assetProfile" and "topHoldings": a fund's weights by sector (scaled to sum to 1), else
// a stock's own sector with weight 1, else an empty profile with coverage Unknown, which
// callers store as a negative-cache entry. Pure; never fails.

#include <optional>
#include <string>
#include <string_view>

#include "core/sector_profile.h"

namespace vek::data::yahoo_profile {

struct FetchedSectorProfile {
  core::SectorProfile profile;
  std::optional<std::string> country;  // as sent; none when blank

  friend bool operator==(const FetchedSectorProfile&, const FetchedSectorProfile&) = default;
};

// An unreadable body (not JSON, a known key of the wrong type or given twice, trailing
// characters) is logged at debug level and gives the empty Unknown profile without country.
FetchedSectorProfile parse_sector_profile(std::string_view body);

}  // namespace vek::data::yahoo_profile
