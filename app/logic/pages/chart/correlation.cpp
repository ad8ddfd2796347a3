/*
 * Converts lists of decimal closes to lists of optional doubles, one output entry for each input,
 * so both kinds of series come out in the same type with their indexes still aligned.
 */
#include "app/logic/pages/chart/correlation.h"

namespace vek::app::correlation {

std::vector<std::optional<double>> optional_closes_as_f64(
    const std::vector<std::optional<core::Decimal>>& closes) {
  std::vector<std::optional<double>> out;
  out.reserve(closes.size());
  for (const auto& c : closes) out.push_back(c ? std::optional<double>(c->to_double()) : std::nullopt);
  return out;
}

std::vector<std::optional<double>> closes_as_f64(const std::vector<core::Decimal>& closes) {
  std::vector<std::optional<double>> out;
  out.reserve(closes.size());
  for (const auto& c : closes) out.emplace_back(c.to_double());
  return out;
}

}  // namespace vek::app::correlation
