#pragma once
// Charts' day arithmetic: a calendar date and its 00:00 UTC in Unix seconds.

#include <cstdint>

#include "core/datetime.h"

namespace vek::app::charts {

// Seconds from 1970-01-01 00:00 UTC to the date's midnight.
int64_t utc_midnight(core::Date date);
// The UTC date of a second, negative seconds before midnight counting to the day before;
// the local today for a second whose date an instant cannot hold.
core::Date utc_date_of(int64_t seconds);

}  // namespace vek::app::charts
