/*
 * Words the age of a fetch time against the wall clock, in minutes, hours or days.
 */
#include "app/logic/pages/security/research_texts.h"

#include <algorithm>
#include <chrono>

#include "core/data_age.h"

namespace vek::app::security {

std::string as_of_age_text(const data::Clock& clock, core::Instant fetched_at) {
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  const auto now = std::chrono::time_point_cast<core::Instant::duration>(clock.wall());
  int64_t elapsed = duration_cast<seconds>(now - fetched_at).count();
  // A stamp ahead of the clock counts as just fetched.
  if (elapsed < 0) elapsed = 0;
  if (elapsed < 3600) {
    const int64_t minutes = elapsed / 60;
    return "as of " + std::to_string(minutes == 0 ? 1 : minutes) + "m ago";
  }
  // Division cuts: 7199 seconds read 1h.
  if (elapsed < 86400) return "as of " + std::to_string(elapsed / 3600) + "h ago";
  // Days come from core::days_old, and a zero is raised to 1.
  return "as of " + std::to_string(std::max<int64_t>(core::days_old(fetched_at, now), 1)) + "d ago";
}

}  // namespace vek::app::security
