#pragma once
// The import commit's progress callback: each event with a text becomes one finished
// import line of the activity log, mirrored into the log and posted to the window.

#include <memory>

#include "app/logic/window/mailbox/ui_mailbox.h"
#include "data/clock.h"
#include "data/import_commit/commit.h"

namespace vek::app::import_flow {

// The event with a matched account named as the plan's stored accounts are (the window's
// names); any other event as it is.
data::import_commit::ImportProgress named_as_in_window(data::import_commit::ImportProgress event,
                                                       const core::import::ImportPlan& plan);

void report_progress(const window::MailboxHandle& mailbox, const data::import_commit::ImportProgress& event,
                     const data::Clock& clock = *data::SystemClock::shared());

}  // namespace vek::app::import_flow
