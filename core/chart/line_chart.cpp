/*
 * Provides text and crosshair values for a line chart, giving an empty label for amounts that are
 * not finite or have no decimal form.
 */
#include "core/chart/line_chart.h"

#include <cmath>

#include "core/money_fmt_compact.h"

namespace vek::core::line_chart {

std::string money_label(Currency currency, double amount) {
  if (!std::isfinite(amount)) return "";
  Decimal value;
  if (amount != 0.0) {  // both zeros stay the plain zero
    auto exact = Decimal::from_double_exact(amount);
    if (!exact) return "";
    value = *exact;
  }
  return money_fmt::format_money_compact(value, currency);
}

CrosshairGuide linked_crosshair(bool own_pointer_present, double own_pointer_height,
                                const std::optional<std::optional<double>>& shared_height, double x) {
  // A shared height wins over the chart's own pointer. If either optional level is empty, the own
  // pointer decides.
  if (shared_height && *shared_height) return {x, true, **shared_height};
  return {x, own_pointer_present, own_pointer_height};
}

}  // namespace vek::core::line_chart
