#include "core/money_fmt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vek::core::money_fmt {

std::string group_digits(std::string_view digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string group_thousands(const Decimal& value) {
  const std::string text = value.abs().to_string();
  const size_t point = std::min(text.find('.'), text.size());
  return (value.is_negative() ? "-" : "") + group_digits(std::string_view(text).substr(0, point)) + text.substr(point);
}

std::string group_thousands_whole(const Decimal& value) {
  return (value.is_negative() ? "-" : "") + group_digits(value.abs().trunc().to_string());
}

std::string compact_value(const std::optional<Decimal>& value) {
  if (!value) return "\u2014";
  const double x = value->to_double();
  const double a = std::fabs(x);
  struct Step {
    double divisor;
    const char* suffix;
  };
  static constexpr Step kSteps[] = {{1e12, "T"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
  for (const Step& s : kSteps) {
    if (a >= s.divisor) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.2f%s", x / s.divisor, s.suffix);
      return buf;
    }
  }
  return group_thousands(value->round_dp(0));
}

}  // namespace vek::core::money_fmt
