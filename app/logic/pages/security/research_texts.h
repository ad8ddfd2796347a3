#pragma once
// How old fetched research data is, as the research views caption it.

#include <string>

#include "core/datetime.h"
#include "data/clock.h"

namespace vek::app::security {

// "as of {}m ago" below an hour (at least 1, so a fresh or future stamp reads 1m), then
// "as of {}h ago" below a day, then "as of {}d ago"; whole units, cut. Computed once per
// call: a label that shows it does not tick.
std::string as_of_age_text(const data::Clock& clock, core::Instant fetched_at);

}  // namespace vek::app::security
