#pragma once
// Paint-time helpers of the line chart: money labels of the value axis and read-out, and
// where a crosshair linked to other charts draws its horizontal guide.

#include <optional>
#include <string>

#include "core/currency.h"

namespace vek::core::line_chart {

// A chart value as compact money in the chart's currency. The double's exact binary
// value is kept (2.675 is just below 2.675, so $2.67). Empty for NaN, infinities and
// magnitudes the decimal cannot hold (about 7.9e28 and up).
std::string money_label(Currency currency, double amount);

struct CrosshairGuide {
  double x = 0;
  bool guide = false;
  double height = 0;
  friend bool operator==(const CrosshairGuide&, const CrosshairGuide&) = default;
};

// `shared_height` is none when the chart has no shared height signal, else the value
// the caller just read from it (itself none while no chart of the group is hovered).
// A held shared height always draws the guide there; otherwise the guide follows the
// chart's own pointer. `x`, read by the caller from the shared horizontal position,
// passes through.
CrosshairGuide linked_crosshair(bool own_pointer_present, double own_pointer_height,
                                const std::optional<std::optional<double>>& shared_height, double x);

}  // namespace vek::core::line_chart
