#pragma once
// A holding's geographic look-through and its normalisation to weights that sum to one.

#include <vector>

#include "core/region.h"
#include "core/sector_profile.h"

namespace vek::core {

struct RegionProfile {
  std::vector<RegionWeight> weights;  // in the given order
  Coverage coverage;                  // carried through unchanged

  friend bool operator==(const RegionProfile&, const RegionProfile&) = default;
};

namespace region {

// When the weights sum to more than zero and not to exactly one (1.00 counts as one),
// each weight becomes weight / sum with the decimal's own rounding; otherwise nothing
// changes, places after the point included. Runs once: the quotients are not corrected
// to sum to one. Names, order and coverage never change. When the sum or a quotient
// would leave the decimal range the profile comes back unchanged.
RegionProfile normalize_weights(RegionProfile profile);

}  // namespace region
}  // namespace vek::core
