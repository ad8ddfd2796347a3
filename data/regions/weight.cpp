#include "data/regions/weight.h"

#include <variant>

namespace vek::data::regions {

Result<core::Decimal, WeightError> weight_value(const core::config::ConfigValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value.v)) return core::Decimal(*i);
  if (const auto* d = std::get_if<double>(&value.v)) {
    if (auto shortest = core::Decimal::from_double_shortest(*d)) return *shortest;
    return Err(WeightError{"weight is not a finite decimal number"});
  }
  if (const auto* s = value.as_string()) {
    auto parsed = core::Decimal::parse(*s);
    if (!parsed)
      return Err(WeightError{"weight \"" + *s + "\" is not a decimal number: " + parsed.error().message});
    return *parsed;
  }
  return Err(WeightError{"weight must be a number or a string"});
}

}  // namespace vek::data::regions
