/*
 * Turns one margin's dated ratios into the texts, sparkline data and colours of its trend row.
 * Ratios are converted to percent once, and the value, change and tooltip are all read from those
 * converted points.
 */
#include "app/logic/pages/security/research/margin_row.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "core/money_fmt.h"

namespace vek::app::security::research {

namespace {
// The format must take exactly one double. Output longer than 63 characters is cut to fit the
// buffer.
std::string printf_text(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// A margin that rounds to zero reads "0.0%", never "-0.0%".
std::string one_decimal_pct(double value) {
  std::string text = printf_text("%.1f%%", value);
  if (text.starts_with('-') && core::money_fmt::reads_zero(text)) text.erase(0, 1);
  return text;
}
}  // namespace

// At full alpha 255 a factor of 0.26 gives 66.3, stored as 66. Factors above 1 stop at 255; the
// factor must not be negative, as the cast has no lower bound.
core::theme::Color scaled_alpha(core::theme::Color colour, float factor) {
  const float product = static_cast<float>(colour.a) * factor;
  colour.a = static_cast<uint8_t>(std::min(255.0f, std::round(product)));
  return colour;
}

MarginRow margin_row(std::string_view label, std::span<const core::growth::DatedValue> points,
                     core::theme::Color colour) {
  auto converted = std::make_shared<components::SparkSeries>();
  converted->reserve(points.size());
  for (const core::growth::DatedValue& p : points) {
    const std::optional<core::Decimal> pct = p.value.checked_mul(core::Decimal(100));
    // A point that overflows is dropped, so the counts below are of the points drawn, not of those
    // passed in.
    if (!pct) continue;
    converted->push_back({static_cast<double>(charts::utc_midnight(p.date)), pct->to_double()});
  }
  MarginRow row;
  row.sparkline = {converted, colour, scaled_alpha(colour, 0.26f), scaled_alpha(colour, 0.02f)};
  const std::string name(label);
  if (converted->empty()) {
    row.tooltip = name + ": no data in the selected range";
    return row;
  }
  const double first = converted->front().y, last = converted->back().y;
  row.value_text = one_decimal_pct(last);
  if (converted->size() == 1) {
    row.tooltip = name + ": " + one_decimal_pct(last) + ", one period in the selected range";
    return row;
  }
  const core::money_fmt::SignedPercent shown = core::money_fmt::signed_change(last - first, 1, " pts");
  // The change is taken from the unrounded ends, so it may differ from the printed ones: 10.04 to
  // 11.06 reads "10.0%" and "11.1%" but "+1.0 pts".
  row.change = last - first;
  row.change_sign = shown.sign;
  row.change_text = shown.text;
  row.tooltip = name + ": " + one_decimal_pct(first) + " → " + one_decimal_pct(last) + " (" + shown.text +
                ") over the selected range";
  return row;
}

}  // namespace vek::app::security::research
