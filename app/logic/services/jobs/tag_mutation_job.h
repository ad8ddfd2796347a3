#pragma once
// Writes one tag edit the window has already applied to its own tag state. Success is not
// reported (the window shows it already); a failure is a warning and one shared throttled
// toast, "The change wasn't saved.". Another program's hold on the database is waited out
// for the env's `held_retry_for`, said while it lasts. A security that becomes a member asks
// for its last five years of daily prices.

#include <optional>

#include "app/logic/services/background/background_filters.h"
#include "app/logic/services/jobs/job_env.h"
#include "app/logic/window/state/tag_mutation.h"
#include "core/datetime.h"

namespace vek::app::jobs {

// `requested_at` is when the edit was made: a tag the job creates carries it. True when the
// stored tags are not what the window shows (a failed write, or a merge, which the window
// does not guess): they should be brought back, else the window keeps the unsaved edit
// until the next reload.
[[nodiscard]] bool tag_mutation_job(const JobEnv& env,
                                    const std::optional<services::HistoryRequestSender>& history,
                                    const state::TagMutation& mutation, core::Instant requested_at);

}  // namespace vek::app::jobs
