#include "app/logic/pages/security/research/margin_row.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"

namespace vek::app::security::research {

namespace {
std::string printf_text(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string one_decimal_pct(double value) { return printf_text("%.1f%%", value); }
std::string signed_points(double value) { return printf_text("%+.1f pts", value); }
}  // namespace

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
  row.change = last - first;
  row.change_text = signed_points(*row.change);
  row.tooltip = name + ": " + one_decimal_pct(first) + " → " + one_decimal_pct(last) + " (" +
                printf_text("%+.1f", *row.change) + " pts) over the selected range";
  return row;
}

}  // namespace vek::app::security::research
