#pragma once
// How many days old a dated figure reads, one rule for every age shown: the calendar days
// between the local date it is of and today's, so a rate dated Monday and a quote taken
// Monday evening read the same age on Friday morning.

#include <cstdint>

#include "core/datetime.h"

namespace vek::core {

// Whole days from `of` to `today`; 0 for today or a date ahead.
int64_t days_old(Date of, Date today);
// The same between the local dates of two moments.
int64_t days_old(Instant at, Instant now);

}  // namespace vek::core
