#include "app/logic/kit/charts/value_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/chart/line_chart.h"
#include "core/money_fmt.h"

namespace vek::app::charts {

namespace {
namespace value_format_detail {

std::string printf_text(const char* format, double v) {
  char buf[400];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// A value that rounds to zero ("-0.00", "-$0.0", "+0.00%") is written without a sign: a
// tick a hair below zero is not a loss.
std::string unsigned_if_zero(std::string text) {
  const bool has_digit = std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool nonzero = std::any_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
  if (!has_digit || nonzero) return text;
  if (const auto at = text.find_first_of("+-"); at != std::string::npos) text.erase(at, 1);
  return text;
}

}  // namespace value_format_detail
}  // namespace

std::string format_value(const ChartValueKind& kind, double value) {
  using value_format_detail::printf_text;
  using value_format_detail::unsigned_if_zero;
  switch (kind.type) {
    case ChartValueKind::Type::Money:
      return unsigned_if_zero(core::line_chart::money_label(kind.currency, value));
    case ChartValueKind::Type::SignedPercent: {
      const double a = std::abs(value);
      return core::money_fmt::signed_percent(value, a >= 100 ? 0 : a >= 10 ? 1 : 2).text;
    }
    case ChartValueKind::Type::Compact: return format_compact(value);
    case ChartValueKind::Type::Plain: return unsigned_if_zero(printf_text("%.2f", value));
  }
  return {};
}

std::string format_compact(double value) {
  using value_format_detail::printf_text;
  const double a = std::abs(value);
  if (a >= 1e12) return printf_text("%.2fT", value / 1e12);
  if (a >= 1e9) return printf_text("%.1fB", value / 1e9);
  if (a >= 1e6) return printf_text("%.1fM", value / 1e6);
  if (a >= 1e3) return printf_text("%.1fK", value / 1e3);
  return value_format_detail::unsigned_if_zero(printf_text("%.0f", value));
}

std::string without_trailing_zeros(std::string text) {
  const size_t point = text.find('.');
  if (point == std::string::npos) return text;
  size_t end = point + 1;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  size_t keep = end;
  while (keep > point + 1 && text[keep - 1] == '0') --keep;
  if (keep == point + 1) keep = point;
  text.erase(keep, end - keep);
  return text;
}

std::string percent_text(double percent, int decimals) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f%%", decimals, percent);
  return buf;
}

}  // namespace vek::app::charts
