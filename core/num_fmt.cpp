/*
 * Shortens a decimal by scaling it to the largest step it reaches.
 */
#include "core/num_fmt.h"

namespace vek::core::num_fmt {

std::string compact(const Decimal& value) {
  if (value.is_zero()) return "0";
  struct Step {
    int64_t divisor;
    const char* suffix;
  };
  // Largest first, since the loop stops at the first match.
  static constexpr Step kSteps[] = {
      {1'000'000'000'000, "T"}, {1'000'000'000, "B"}, {1'000'000, "M"}, {1'000, "K"}};
  const Decimal magnitude = value.abs();
  Decimal scaled = value;
  std::string suffix;
  for (const Step& s : kSteps) {
    if (magnitude >= Decimal(s.divisor)) {
      scaled = value / Decimal(s.divisor);
      suffix = s.suffix;
      break;
    }
  }
  // The step is not chosen again after rounding: 999999 gives 1000K.
  return scaled.round_dp(2).normalize().to_string() + suffix;
}

}  // namespace vek::core::num_fmt
