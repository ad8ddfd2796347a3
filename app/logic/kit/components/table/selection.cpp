#include "app/logic/kit/components/table/selection.h"

#include <cmath>

namespace vek::app::components::table {

Selection corrected_selection(Selection s, size_t n) {
  if (!s) return s;
  if (n == 0) return std::nullopt;
  if (*s >= n) return n - 1;
  return s;
}

Selection moved_selection(Selection s, ptrdiff_t step, size_t n) {
  if (n == 0) return std::nullopt;
  if (!s) return step >= 0 ? 0 : n - 1;
  // A stale index past the end wraps by the same rule; the sum is taken modulo n first so
  // neither side overflows.
  const auto count = static_cast<int64_t>(n);
  const int64_t from = static_cast<int64_t>(*s % n);
  const int64_t by = static_cast<int64_t>(step) % count;
  return static_cast<size_t>(((from + by) % count + count) % count);
}

Selection first_selection(size_t n) { return n > 0 ? Selection(0) : std::nullopt; }

Selection last_selection(size_t n) { return n > 0 ? Selection(n - 1) : std::nullopt; }

size_t rows_per_page(double viewport_height, double row_height) {
  if (!(viewport_height > 0) || !(row_height > 0)) return kDefaultPageRows;
  const double whole = std::floor(viewport_height / row_height);
  size_t q = 0;
  if (whole >= 18446744073709551615.0) {
    q = SIZE_MAX;
  } else if (whole > 0) {
    q = static_cast<size_t>(whole);
  }
  if (q > 0) --q;
  return q > 1 ? q : 1;
}

Selection paged_selection(Selection s, double fraction, size_t page, size_t n) {
  if (n == 0) return std::nullopt;
  const double raw = std::round(fraction * static_cast<double>(page));
  const auto limit = static_cast<double>(n);
  // Clamp in floating point first: a step past the rows in either direction ends there.
  const double step = std::fmax(-limit, std::fmin(limit, raw));
  if (!s) return step < 0 ? n - 1 : 0;
  const double target = static_cast<double>(*s) + step;
  if (target <= 0) return 0;
  if (target >= limit - 1) return n - 1;
  return static_cast<size_t>(target);
}

}  // namespace vek::app::components::table
