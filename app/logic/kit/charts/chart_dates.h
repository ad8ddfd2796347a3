#pragma once
// Charts' day arithmetic: a calendar date and its 00:00 UTC in Unix seconds (the core's
// and the data layer's, which the value history reads too).

#include "core/datetime.h"
#include "data/clock.h"

namespace vek::app::charts {

using core::utc_midnight;
using data::utc_date_of;

}  // namespace vek::app::charts
