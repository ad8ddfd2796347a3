#pragma once
// Saved views of the holdings table and notes, written for the window. Saved-view failures
// are only logged; a note save failure also raises a toast, once per spell of failures of
// that note (its retries fail quietly), and a note written or deleted sends the window its
// notes afresh. A note's file that cannot be written fails its save as the database does.

#include <string>

#include "app/logic/services/jobs/job_env.h"
#include "core/note.h"
#include "data/views/saved_views.h"

namespace vek::app::jobs {

inline constexpr std::string_view kHoldingsScope = "holdings";

void saved_view_upsert_job(const JobEnv& env, const data::views::SavedView& view);
void saved_view_delete_job(const JobEnv& env, const std::string& id);
// Makes the view the only starred one of the holdings views.
void saved_view_star_job(const JobEnv& env, const std::string& id);

// `checked`: the save stores nothing over a row that holds text this window never knew
// (FailedNoteSaves::known), keeps the person's text beside the note's file and sends the
// window the stored note, for its editor to ask.
void note_save_job(const JobEnv& env, const core::UserEvent& note, bool checked = false);
// What the window is told about the note's saves (their failures, a change made outside)
// is withdrawn under this subject.
std::string note_save_subject(const core::UserEventId& id);
// The note's unsaved text was given up for the stored one ("Take theirs"): no failed save of
// it is tried again, the copy kept while it waited goes, and what was told of it is withdrawn.
void note_save_given_up_job(const JobEnv& env, const core::UserEventId& id);
// Deletes the note, then its attachment folder in the notes vault (skipped when no vault
// folder resolves; a folder that is not there is no failure).
void note_delete_job(const JobEnv& env, const core::UserEventId& id);

}  // namespace vek::app::jobs
