/*
 * Turns a commit event into a finished activity line, and can first swap a matched account's label
 * for the one in the plan.
 */
#include "app/logic/flows/import/progress.h"

#include <optional>
#include <string>
#include <variant>

namespace vek::app::import_flow {

data::import_commit::ImportProgress named_as_in_window(data::import_commit::ImportProgress event,
                                                       const core::import::ImportPlan& plan) {
  // The event is this function's own copy, so the label is rewritten in place; when the plan has
  // no account with that id, it stays as it came.
  if (auto* matched = std::get_if<data::import_commit::ImportProgress::AccountMatched>(&event.v)) {
    for (const core::import::KnownAccount& k : plan.known_accounts)
      if (k.id == matched->id) matched->label = k.label;
  }
  return event;
}

void report_progress(const window::MailboxHandle& mailbox, const data::import_commit::ImportProgress& event,
                     const data::Clock& clock) {
  std::optional<std::string> message = data::import_commit::progress_text(event);
  if (!message) return;
  // Must come before the post, which moves the text out of message.
  activity::log_activity(activity::ActivityKind::Import, false, *message);
  window::post(mailbox,
               activity::activity_entry_with_outcome(activity::ActivityKind::Import, activity::kSucceeded,
                                                     std::move(*message), clock));
}

}  // namespace vek::app::import_flow
