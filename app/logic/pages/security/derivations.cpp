/*
 * Computes ratios, explanations of means and range positions, where a missing input or an
 * overflowing step ends in an empty result rather than a zero. ratio_cell sets its value first and
 * its explanation second, with operand describing each side, so a cell can hold a value without a
 * derivation but not the reverse.
 */
#include "app/logic/pages/security/derivations.h"

#include <algorithm>

#include "core/fundamentals/comps.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"

namespace vek::app::security {

namespace {
core::DerivationInput operand(const std::string& name, const core::Decimal& value,
                              const core::FundamentalPeriod& period) {
  return {name, core::num_fmt::compact(value), core::comps::source_label(period),
          core::format_date(period.period_end)};
}
}  // namespace

RatioCell ratio_cell(const std::string& label, const std::string& numerator_name,
                     const std::optional<core::Decimal>& numerator,
                     const core::FundamentalPeriod* numerator_period, const std::string& denominator_name,
                     const std::optional<core::Decimal>& denominator,
                     const core::FundamentalPeriod* denominator_period) {
  RatioCell cell;
  if (!numerator || !denominator || denominator->is_zero()) return cell;
  cell.value = numerator->checked_div(*denominator);
  // The value is already set here, so a missing period costs only the derivation, which
  // dereferences both pointers.
  if (!cell.value || !numerator_period || !denominator_period) return cell;
  core::Derivation d;
  d.label = label;
  d.formula =
      numerator_name + " / " + denominator_name + " = " + core::money_fmt::signed_pct_2dp(*cell.value);
  d.inputs.push_back(operand(numerator_name, *numerator, *numerator_period));
  d.inputs.push_back(operand(denominator_name, *denominator, *denominator_period));
  cell.derivation = std::move(d);
  return cell;
}

core::Derivation mean_derivation(const std::string& label, size_t samples, const std::string& window) {
  core::Derivation d;
  d.label = label;
  d.formula = "mean of " + std::to_string(samples) + " annual values in " + window;
  d.inputs.push_back({"Sample size", std::to_string(samples), std::nullopt, std::nullopt});
  return d;
}

std::optional<double> position_in_range(const std::optional<core::Decimal>& low,
                                        const std::optional<core::Decimal>& high,
                                        const std::optional<core::Decimal>& value) {
  // High must be strictly above low, which also keeps the division below from a zero span.
  if (!low || !high || !value || !(*high > *low)) return std::nullopt;
  const std::optional<core::Decimal> span = high->checked_sub(*low);
  const std::optional<core::Decimal> offset = value->checked_sub(*low);
  if (!span || !offset) return std::nullopt;
  // With low 10 and high 20, a value of 25 gives 1.5 and clamps to 1.0, while 5 gives -0.5 and
  // clamps to 0.0.
  return std::clamp(offset->to_double() / span->to_double(), 0.0, 1.0);
}

}  // namespace vek::app::security
