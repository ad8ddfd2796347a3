/*
 * Runs the stored-holdings check and, when it corrected something, hands the window the rebuilt
 * snapshot, an Activity line and a notice in one mailbox write. The database work and the rebuild
 * run on the calling thread, and only the closure left in finished_work waits for the window. An
 * error, a pass with no result and a pass that corrected nothing all give 0 and post nothing.
 */
#include "app/logic/startup/tasks/ledger_mend.h"

#include <utility>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/services/background/markers.h"
#include "data/repo/ledger_positions.h"
#include "log/log.h"

namespace vek::app::startup {

std::string ledger_mend_text(uint64_t corrected) {
  const bool one = corrected == 1;
  return std::to_string(corrected) + (one ? " holding" : " holdings") + " did not match " +
         (one ? "its" : "their") + " transactions and " + (one ? "was" : "were") + " recalculated from them";
}

uint64_t mend_ledger_positions(const data::SqliteRepository& repo, const window::MailboxHandle& mailbox,
                               const std::function<std::optional<state::PortfolioSnapshot>()>& rebuild,
                               const data::Clock& clock) {
  const auto started = clock.now();
  auto mended = data::repo::mend_ledger_positions_once(repo);
  if (!mended) {
    log::warn(kLogTarget, "holdings were not checked against their transactions: " + mended.error().fmt());
    return 0;
  }
  // Success without a value means this call has no pass to report, so nothing is logged either.
  if (!*mended) return 0;
  const uint64_t corrected = (*mended)->corrected;
  log::info(
      kLogTarget, "checked the holdings against their transactions",
      {{"corrected", std::to_string(corrected)},
       {"ms", std::to_string(
                  std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - started).count())}});
  if (corrected == 0) return 0;

  // Rebuilt after the mend, so it shows the corrected figures; without a snapshot the notice and
  // the Activity line still go out.
  std::optional<state::PortfolioSnapshot> snapshot = rebuild ? rebuild() : std::nullopt;
  std::string text = ledger_mend_text(corrected);
  auto entry = activity::activity_entry_with_outcome(activity::ActivityKind::Ui, activity::kSucceeded,
                                                     std::string(kLedgerMendTitle) + ": " + text, clock);
  // The queued closure owns its text, since the drain may run it after this function has returned.
  mailbox.write([&](window::UiMailbox& m) {
    if (snapshot) m.snapshot.put(std::move(*snapshot));
    m.activity.push_back(std::move(entry));
    // Raised from the window's drain: a toast raised before the window takes them is lost.
    m.finished_work.push_back([text = std::move(text)] {
      toast::push_until_dismissed(toast::ToastKind::Info, kLedgerMendTitle, text);
    });
  });
  return corrected;
}

}  // namespace vek::app::startup
