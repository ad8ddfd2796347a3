/*
 * Makes the mailbox's records and posts to them: a snapshot that would change nothing is dropped
 * before the lock, anything else is written under it and wakes the window.
 */
#include "app/logic/window/mailbox/ui_mailbox.h"

#include "app/logic/window/mailbox/snapshot_apply.h"
#include "core/siphash.h"

namespace vek::app::window {

UiMailbox::UiMailbox() noexcept = default;
UiMailbox::UiMailbox(UiMailbox&&) noexcept = default;
UiMailbox& UiMailbox::operator=(UiMailbox&&) noexcept = default;
UiMailbox::~UiMailbox() = default;

MailboxHandle::MailboxHandle()
    : ui(std::make_shared<Locked<UiMailbox>>()),
      sync(std::make_shared<Locked<SyncMailbox>>()),
      snapshot_base(std::make_shared<LatestSnapshot::FollowedBase>(LatestSnapshot::kAnyBase)) {
  // The slot reads the same atomic that follow_base stores to, so a new base takes effect without
  // the lock.
  ui->value.snapshot.follow(snapshot_base);
}

uint64_t LatestSnapshot::shown_key(const state::PortfolioSnapshot& value) {
  if (value.digests.whole == 0) return 0;
  core::SipHash13 h;
  h.feed_u64(value.digests.whole);
  // Shifted by one: no count feeds 0, a count of 0 feeds 1, so the two get different keys.
  h.feed_u64(value.tag_writes_stored ? *value.tag_writes_stored + 1 : 0);
  const uint64_t key = h.finish();
  return key == 0 ? 1 : key;
}

void MailboxHandle::post_snapshot(state::PortfolioSnapshot snapshot) const {
  LatestSnapshot& slot = ui->value.snapshot;
  if (slot.unchanged(snapshot)) {
    // Still counted for take_arrival, though nothing is written and the window is not woken.
    slot.arrived();
    return;
  }
  // A new base currency's build comes this way: its rows and their wants are made here, on
  // the poster's thread, not in the window's turn that takes it.
  make_holding_rows_ahead(snapshot);
  // put compares again under the lock, since the window may have taken another build meanwhile.
  write([&](UiMailbox& m) { m.snapshot.put(std::move(snapshot)); });
}

void MailboxHandle::drop_unchanged(std::optional<state::PortfolioSnapshot>& snapshot) const {
  if (!snapshot || !ui->value.snapshot.unchanged(*snapshot)) return;
  ui->value.snapshot.arrived();
  snapshot.reset();
}

void post(const MailboxHandle& mailbox, ActivityPost post) {
  mailbox.write([&](UiMailbox& m) { m.activity_posts.push_back(std::move(post)); });
}

}  // namespace vek::app::window
