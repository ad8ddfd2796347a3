#include "core/chart/range.h"

#include <algorithm>
#include <cmath>

#include "core/day_count.h"

namespace vek::core::range {

namespace range_detail {
namespace {

std::string whole(double v) { return std::to_string(static_cast<long long>(v)); }

}  // namespace
}  // namespace range_detail

std::string span_label(int64_t seconds) {
  using range_detail::whole;
  const double n = std::max(std::round(static_cast<double>(seconds) / 86400.0), 1.0);
  if (n <= 20) return whole(n) + "d";
  if (n <= 60) return whole(std::round(n / 7.0)) + "w";
  if (n < 365) {
    const double months = std::round(n / 30.44);
    return months == 12 ? "1y" : whole(months) + "m";
  }
  const double years = day_count::year_fraction(n);
  const double full = std::floor(years);
  const double rest = std::round((n - full * day_count::kDaysPerYear) / 30.44);
  if (rest == 12) return (full + 1 > 9 ? whole(std::round(years)) : whole(full + 1)) + "y";
  if (full > 9) return whole(std::round(years)) + "y";
  if (rest == 0) return whole(full) + "y";
  return whole(full) + "y " + whole(rest) + "m";
}

}  // namespace vek::core::range
