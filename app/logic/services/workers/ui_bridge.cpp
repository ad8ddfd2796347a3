/*
 * One loop sleeps on a shared bell and, each time it wakes, either runs a round, waits again or
 * ends. A round reads the four watched values first, then gathers the texts, the activity and a
 * rebuilt snapshot, and posts the lot in a single mailbox write. The busy ticker stands apart: it
 * runs on the runtime's timer and meets the loop only in the mailbox.
 */
#include "app/logic/services/workers/ui_bridge.h"

#include <utility>

#include "app/logic/window/display/display_text.h"
#include "app/logic/window/mailbox/flow_notices.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "data/clock.h"

namespace vek::app::services {

namespace {
// Waits until one input moved (true) or every input is closed (false).
bool wait_for_change(UiBridgeInputs& in, const data::ChangeBell& bell) {
  for (;;) {
    // The count is read before the inputs are checked, so a ring that lands between the checks and
    // the wait has already moved it past `seen` and the wait ends at once. Read after the checks,
    // that change could be slept through.
    const uint64_t seen = bell.rings();
    if (in.stop && in.stop->requested) return false;
    // Changes are tested before closure, so a last value sent just before the inputs close still
    // gets its round.
    if (in.last_sync_at.has_changed() || in.prices_refreshing.has_changed() || in.online.has_changed() ||
        in.sync_flag.has_changed())
      return true;
    if (in.last_sync_at.closed() && in.prices_refreshing.closed() && in.online.closed() &&
        in.sync_flag.closed())
      return false;
    bell.wait_past(seen);
  }
}

template <class T>
T read_locked(const std::shared_ptr<window::Locked<T>>& cell, T fallback) {
  if (!cell) return fallback;
  std::lock_guard lock(cell->mu);
  return cell->value;
}

void run_round(UiBridgeInputs& in) {
  // A change of the sync flag to true holds back this round's rebuild.
  const bool flag_moved = in.sync_flag.has_changed();
  // Borrowing marks an input as seen, which is why flag_moved had to be taken first.
  const std::optional<core::Instant> last_sync_at = in.last_sync_at.borrow_and_update();
  const bool refreshing = in.prices_refreshing.borrow_and_update();
  const auto online = static_cast<uint8_t>(in.online.borrow_and_update());
  const uint8_t flag = in.sync_flag.borrow_and_update();
  // A flag that merely stays true does not hold: when only prices_refreshing moves while the flag
  // is still 1, flag_moved is false and the snapshot is rebuilt.
  const bool hold = flag_moved && flag == kSyncFlagTrue;

  std::vector<activity::ActivityEntry> entries;
  if (in.activity) entries = in.activity->take_unread();
  BridgeTexts texts = last_sync_texts(last_sync_at, data::local_today());
  const std::string benchmark = read_locked(in.benchmark_symbol, std::string());
  const core::Currency base = read_locked(in.base_currency, core::Currency::USD);

  std::optional<state::PortfolioSnapshot> snapshot;
  if (!hold && in.rebuild) snapshot = in.rebuild(benchmark, base);
  in.mailbox.drop_unchanged(snapshot);
  // At the largest portfolio making the rows was a fifth of the window's turn that takes a
  // changed snapshot.
  if (snapshot) window::make_holding_rows_ahead(*snapshot);

  in.mailbox.write([&](window::UiMailbox& m) {
    if (snapshot) m.snapshot.put(std::move(*snapshot));
    if (flag != kSyncFlagNone) m.sync_flag.put(flag == kSyncFlagTrue);
    // Before this run's first sync the label read at start-up stays.
    if (texts.label) m.last_sync_label = std::move(texts.label);
    if (texts.utc) m.last_sync_at.put(std::move(*texts.utc));
    // Appended, not replaced: take_unread has already handed these over, and the mailbox may still
    // hold entries from an earlier round.
    for (auto& e : entries) m.activity.push_back(std::move(e));
    m.prices_refreshing = refreshing;
    m.online = online;
  });
}
}  // namespace

BridgeTexts last_sync_texts(std::optional<core::Instant> last_sync_at, core::Date today) {
  if (!last_sync_at) return {};
  return {window::last_sync_label_text(*last_sync_at, today), core::format_rfc3339_offset(*last_sync_at)};
}

void run_ui_bridge(UiBridgeInputs in) {
  if (in.start_workers) in.start_workers();
  // The loop must wait on the stop's own bell, or request() would ring where nobody listens.
  auto bell = in.stop ? in.stop->bell : std::make_shared<data::ChangeBell>();
  in.last_sync_at.watch_with(bell);
  in.prices_refreshing.watch_with(bell);
  in.online.watch_with(bell);
  in.sync_flag.watch_with(bell);
  while (wait_for_change(in, *bell)) run_round(in);
}

void start_busy_ticker(const data::RuntimeHandle& runtime, std::shared_ptr<std::atomic<uint32_t>> in_flight,
                       window::MailboxHandle mailbox) {
  runtime.run_every(kBusyTickPeriod, [in_flight = std::move(in_flight), mailbox = std::move(mailbox)] {
    if (in_flight->load(std::memory_order_relaxed) == 0) return;
    mailbox.write([](window::UiMailbox& m) { ++m.tick; });
  });
}

}  // namespace vek::app::services
