#include "core/region_profile.h"

namespace vek::core::region {

RegionProfile normalize_weights(RegionProfile profile) {
  Decimal sum;
  for (const RegionWeight& w : profile.weights) {
    auto next = sum.checked_add(w.weight);
    if (!next) return profile;
    sum = *next;
  }
  if (!sum.is_positive() || sum == Decimal(1)) return profile;
  // All or nothing: a quotient out of range leaves every weight as it was.
  std::vector<Decimal> divided;
  divided.reserve(profile.weights.size());
  for (const RegionWeight& w : profile.weights) {
    auto q = w.weight.checked_div(sum);
    if (!q) return profile;
    divided.push_back(*q);
  }
  for (size_t i = 0; i < divided.size(); ++i) profile.weights[i].weight = divided[i];
  return profile;
}

}  // namespace vek::core::region
