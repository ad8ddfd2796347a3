#pragma once
// One margin's trend row without a display: the sparkline points, the latest value, the
// change over the range in percentage points, the tooltip and the area's fill colours.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/kit/components/sparkline.h"
#include "core/fundamentals/growth.h"
#include "core/theme/color.h"

namespace vek::app::security::research {

struct MarginRow {
  components::AreaSparklineData sparkline;  // x: the period end's 00:00 UTC, y: the margin in %
  std::string value_text;                   // "{:.1}%" of the last value, empty without points
  std::string change_text;                  // "+1.2 pts", "0.0 pts"; empty below two points
  std::optional<double> change;             // last minus first, two points and up
  int change_sign = 0;                      // of the change as written: its tone goes by it
  std::string tooltip;
};

MarginRow margin_row(std::string_view label, std::span<const core::growth::DatedValue> points,
                     core::theme::Color colour);

// The colour with its alpha scaled (the single-precision product, halves away from zero).
core::theme::Color scaled_alpha(core::theme::Color colour, float factor);

inline constexpr float kMarginSparkHeight = 28;
inline constexpr float kMarginLabelWidth = 97;
inline constexpr int kMarginTooltipDelayMs = 220;

}  // namespace vek::app::security::research
