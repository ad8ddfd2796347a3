/*
 * Appends an activity post to the mailbox's list inside the handle's write call.
 */
#include "app/logic/main/ui_mailbox.h"

namespace vek::app::main {

void post(const MailboxHandle& mailbox, ActivityPost post) {
  mailbox.write([&](UiMailbox& m) { m.activity_posts.push_back(std::move(post)); });
}

}  // namespace vek::app::main
