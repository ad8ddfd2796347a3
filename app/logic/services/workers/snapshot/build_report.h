#pragma once
// What the window is told of the background snapshot builds: a failed one leaves the window
// with what it shows (nothing is posted) and says why in a toast that stays, once per
// reason; the next build that succeeds withdraws it.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/window/mailbox/snapshot_notice.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "data/history/return_series.h"

namespace vek::app::services::snapshot {

inline constexpr std::string_view kBuildFailedSubject = window::kSnapshotBuildFailedSubject;
inline constexpr std::string_view kBuildFailedTitle = "The portfolio could not be updated";

// The toast's body: the reason, and that the figures shown (if any) are older than the data.
std::string build_failed_body(std::string_view reason);

// One for the window: each of its rebuilds (a price refresh, a base currency change, an
// agent's write) tells through it, so a reason is told once whichever rebuild met it.
class BuildReport {
 public:
  // Logged with its detail each time the reason changes, and told to the window then.
  void failed(const window::MailboxHandle& mailbox, const data::history::SnapshotBuildError& error);
  void succeeded(const window::MailboxHandle& mailbox);

 private:
  std::mutex mu_;
  std::string told_;  // the reason the window holds, empty when none
};

// A rebuild (rebuild_portfolio_snapshot over the window's tag writes) whose failure is told
// through `report` and whose success withdraws one; none when it failed.
std::optional<state::PortfolioSnapshot> reported_rebuild(const data::SqliteRepository& repo,
                                                         data::history::SparklineCache& sparklines,
                                                         std::string_view benchmark, core::Currency base,
                                                         std::shared_ptr<const state::TagWrites> tag_writes,
                                                         BuildReport& report,
                                                         const window::MailboxHandle& mailbox);

}  // namespace vek::app::services::snapshot
