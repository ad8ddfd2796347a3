/*
 * Finds the latest time at which any series of a chart has stored data and words it as a caption
 * once it lies far enough back.
 */
#include "app/logic/kit/charts/data_end.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace vek::app::charts {

std::string data_end_caption(const ChartSpec& spec, core::Instant now) {
  using namespace std::chrono;
  // Stays infinite when no series has points, which the finite test below turns into an empty
  // caption.
  double last = -std::numeric_limits<double>::infinity();
  for (const ChartSeries& series : spec.series)
    if (series.points && !series.points->empty())
      last = std::max(last, series.data_end ? *series.data_end : series.points->back().x);
  const double now_seconds = duration<double>(now.time_since_epoch()).count();
  constexpr double kGap = 4 * 86400.0;
  if (!std::isfinite(last) || !(now_seconds - last > kGap)) return {};
  // Floored before the cast, which would round towards zero and put a time just before 1970 on the
  // wrong day.
  const year_month_day end{floor<days>(sys_seconds{seconds{static_cast<int64_t>(std::floor(last))}})};
  const year_month_day today{floor<days>(now)};
  return "Data to " +
         (end.year() == today.year() ? core::calendar_day_text(end) : core::calendar_date_text(end));
}

}  // namespace vek::app::charts
