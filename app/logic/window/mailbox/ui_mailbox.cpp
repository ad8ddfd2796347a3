#include "app/logic/window/mailbox/ui_mailbox.h"

namespace vek::app::window {

UiMailbox::UiMailbox() noexcept = default;
UiMailbox::UiMailbox(UiMailbox&&) noexcept = default;
UiMailbox& UiMailbox::operator=(UiMailbox&&) noexcept = default;
UiMailbox::~UiMailbox() = default;

MailboxHandle::MailboxHandle()
    : ui(std::make_shared<Locked<UiMailbox>>()),
      sync(std::make_shared<Locked<SyncMailbox>>()),
      snapshot_base(std::make_shared<LatestSnapshot::FollowedBase>(LatestSnapshot::kAnyBase)) {
  ui->value.snapshot.follow(snapshot_base);
}

void post(const MailboxHandle& mailbox, ActivityPost post) {
  mailbox.write([&](UiMailbox& m) { m.activity_posts.push_back(std::move(post)); });
}

}  // namespace vek::app::window
